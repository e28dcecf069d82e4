/*
 * Turns keyword panel clicks and typed text into keyword lists and evaluates them against a
 * TIndex. ParseQuery asks the index whether the whole text is one keyword before splitting it at
 * "+", and QueryReferences intersects the document numbers that each keyword's reference chain
 * yields.
 */
#include "KeywordQuery.h"

#include <algorithm>
#include <unordered_set>

namespace velmora {

TKeywordQuery ClickQuery(const TKeywordQuery& query, const std::string& keyword, bool add) {
    // A plain click, or any click on an empty query, starts over with the keyword alone.
    if (!add || query.empty()) return {keyword};
    TKeywordQuery next = query;
    const auto it = std::find(next.begin(), next.end(), keyword);
    if (it == next.end()) next.push_back(keyword);
    else if (next.size() > 1) next.erase(it);
    return next;
}

std::string QueryText(const TKeywordQuery& query) {
    std::string text;
    for (const std::string& k : query) text += (text.empty() ? "" : "+") + k;
    return text;
}

TKeywordQuery ParseQuery(TIndex& index, std::string_view text) {
    if (index.FindKeyword(text)) return {std::string(text)};
    TKeywordQuery query;
    size_t from = 0;
    for (size_t at; (at = text.find('+', from)) != std::string_view::npos; from = at + 1)
        query.emplace_back(text.substr(from, at - from));
    query.emplace_back(text.substr(from));
    // Empty parts from "++" or a trailing "+" are dropped: "Wien++Dom" gives Wien and Dom.
    std::erase_if(query, [](const std::string& k) { return k.empty(); });
    return query;
}

std::vector<TReference> QueryReferences(TIndex& index, const TKeywordQuery& query) {
    if (query.empty()) return {};
    // Document names are unique, so record numbers stand for them here.
    std::vector<int32_t> rows;
    std::unordered_set<int32_t> listed;
    for (const int32_t d : index.DocumentNumbers(query.front()))
        if (listed.insert(d).second) rows.push_back(d);
    // Stops early once no document is left.
    for (size_t k = 1; k < query.size() && !rows.empty(); ++k) {
        std::vector<int32_t> carried = index.DocumentNumbers(query[k]);
        // Documents are made in order, so the lists mostly come sorted.
        if (!std::is_sorted(carried.begin(), carried.end())) std::sort(carried.begin(), carried.end());
        std::erase_if(rows, [&](int32_t d) { return !std::binary_search(carried.begin(), carried.end(), d); });
    }
    std::vector<TReference> out;
    out.reserve(rows.size());
    for (const int32_t d : rows) {
        TDocumentRecord r = index.DocumentRecord(d);
        out.push_back({std::move(r.Name), std::move(r.Description), 0});
    }
    return out;
}

}  // namespace velmora
