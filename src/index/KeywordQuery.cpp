#include "KeywordQuery.h"

#include <algorithm>
#include <unordered_set>

namespace velmora {

TKeywordQuery ClickQuery(const TKeywordQuery& query, const std::string& keyword, bool add) {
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
    std::erase_if(query, [](const std::string& k) { return k.empty(); });
    return query;
}

std::vector<TReference> QueryReferences(TIndex& index, const TKeywordQuery& query) {
    std::vector<TReference> rows;
    if (query.empty()) return rows;
    std::unordered_set<std::string> listed;
    TReference r;
    for (bool more = index.NextReference(query.front(), r); more; more = index.NextReference("", r))
        if (listed.insert(r.Document).second) rows.push_back({r.Document, r.Description, 0});
    for (size_t k = 1; k < query.size() && !rows.empty(); ++k) {
        std::unordered_set<std::string> carried;
        for (bool more = index.NextReference(query[k], r); more; more = index.NextReference("", r))
            carried.insert(r.Document);
        std::erase_if(rows, [&](const TReference& row) { return !carried.count(row.Document); });
    }
    return rows;
}

}  // namespace velmora
