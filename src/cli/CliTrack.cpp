#include "CliTrack.h"

#include "CliCommand.h"
#include "CliDatabase.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "EntrySelection.h"
#include "KVL_Error.h"
#include "KVL_GeoDB.h"
#include "ImportProcessor.h"

namespace velmora {

std::vector<int> ChosenPhotos(TGeoDB& geo, const std::string& pattern, const std::string& option) {
    TSelectorRequest request = FixedKindRequest(geo, "", btPhoto, true);
    std::vector<TSelectorRow> rows;
    try {
        rows = SelectorRows(request, pattern, {});
    } catch (const EKVLError& e) {
        throw ECliFailure(option + " " + Quoted(pattern) + ": " + e.what());
    }
    std::vector<int> entries;
    for (const TSelectorRow& row : rows) entries.push_back(row.Entry);
    if (entries.empty())
        throw ECliFailure(pattern.empty() ? "the database holds no photos" : "no photo matches " + Quoted(pattern));
    return entries;
}

TPosDataTable LoadTimedTrack(TGeoDB& geo, const std::string& name, TBabelfish2000& bf) {
    const int entry = FindDocument(geo, name, btPositionData);
    if (entry <= 0) throw ECliFailure("no position data named " + Quoted(name));
    std::string error;
    std::optional<TPosDataTable> table = LoadPosDataEntry(geo, entry, &error);
    if (!table) throw ECliFailure(Quoted(name) + ": " + error);
    if (FindPosDataColumns(*table, bf).Date < 0)
        throw ECliFailure(Quoted(name) + " has no time column: photos can't be paired with it");
    return std::move(*table);
}

}  // namespace velmora
