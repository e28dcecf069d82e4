#pragma once
// Queries of the keyword panel: one keyword or several that must all refer
// to a document. The panel shows a query joined by "+" (Wien+Stephansdom);
// it is kept as a list so that a keyword holding "+" stays whole.
#include <string>
#include <string_view>
#include <vector>

#include "TIndex.h"

namespace velmora {

using TKeywordQuery = std::vector<std::string>;

// The query after a click on `keyword`: the keyword alone; with `add` (Ctrl
// held) the query with the keyword appended, or without it when the query
// holds it beside others.
TKeywordQuery ClickQuery(const TKeywordQuery& query, const std::string& keyword, bool add);
// "Wien+Stephansdom".
std::string QueryText(const TKeywordQuery& query);
// A query typed as text: keywords joined by "+"; a text that the index holds
// as one keyword is that keyword.
TKeywordQuery ParseQuery(TIndex& index, std::string_view text);

// The documents (name and description) that every keyword of the query
// refers to, in the first keyword's reference order, each once.
std::vector<TReference> QueryReferences(TIndex& index, const TKeywordQuery& query);

}  // namespace velmora
