/*
 * Checks a database's files on disk and collects one message per problem instead of stopping at
 * the first. It reads the entry and data files and checks each decoded entry against the data
 * file's header and size. It then loads the five index files into a TGeoDBIndexes and compares
 * them with the entries. A missing entry, data or index file, or a data file shorter than its
 * header, ends the check early, because the later steps need that file.
 */
#include "GeoDBCheck.h"

#include <unordered_set>

#include "GeoDBIndexes.h"
#include "GeoDBInternal.h"
#include "KVL_GeoDB.h"

namespace velmora {
namespace {

// Copies the TBytes buffer into a vector that the check can index freely.
std::vector<uint8_t> ReadAll(TFileSystem& fs, const std::string& path) {
    auto bytes = geodb_detail::ReadWhole(fs, path);
    return {bytes.data(), bytes.data() + bytes.size()};
}

}  // namespace

std::vector<std::string> CheckGeoDBFiles(const std::string& dbName, TFileSystem& fs) {
    std::vector<std::string> problems;
    auto report = [&](std::string text) { problems.push_back(std::move(text)); };
    const std::string base = GeoDBBaseName(dbName);
    const std::string entryName = base + ".kvlgds", dataName = base + ".kvlgdd";
    if (!fs.Exists(entryName)) {
        report("entry file " + entryName + " is missing");
        return problems;
    }
    if (!fs.Exists(dataName)) {
        report("data file " + dataName + " is missing");
        return problems;
    }
    // Leftover temporary files are reported but don't stop the check.
    for (const char* suffix : {".kvlgds_$aux", ".kvlgdd_$aux", ".kvlgds_$new"})
        if (fs.Exists(base + suffix)) report("unfinished rewrite left " + base + suffix);

    const auto raw = ReadAll(fs, entryName);
    if (raw.size() % kEntrySize)
        report("entry file size " + std::to_string(raw.size()) + " is not a multiple of 120");
    std::vector<TGeoDBEntry> entries;
    // The loop bound skips a trailing partial record, so an entry file of 250 bytes yields two
    // entries beside the size message.
    for (size_t i = 0; i + kEntrySize <= raw.size(); i += kEntrySize) entries.push_back(DecodeEntry(&raw[i]));

    const auto data = ReadAll(fs, dataName);
    if (data.size() < kHeaderSize) {
        report("data file is shorter than its 260-byte header");
        return problems;
    }
    const TDBHeader header = DecodeHeader(data.data());
    std::unordered_set<int32_t> ids;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        const std::string what = "entry " + std::to_string(i + 1) + " (ItemId " + std::to_string(e.ItemId) + ")";
        // insert's second member is false when the ItemId was already in the set, so each later
        // duplicate gets its own message.
        if (!ids.insert(e.ItemId).second) report(what + ": ItemId occurs twice");
        if (e.ItemId > header.ItemCounter) report(what + ": ItemId above the item counter");
        const uint64_t len = PayloadBytes(e);
        // An empty polygon reads nothing, wherever its offset points.
        if ((e.ItemType == itBLOB || IsPolygonType(e.ItemType)) &&
            (e.Size < 0 || (len > 0 && (e.BlobOffs < static_cast<int32_t>(kHeaderSize) ||
                                        static_cast<uint64_t>(e.BlobOffs) + len > data.size()))))
            report(what + ": payload outside the data file");
    }

    TGeoDBIndexes stored;
    for (int i = 0; i < 5; ++i) {
        const std::string file = base + ".kvlgi" + std::to_string(i);
        if (!fs.Exists(file)) {
            report("index file " + file + " is missing");
            return problems;
        }
        const auto bytes = ReadAll(fs, file);
        if (bytes.size() % kIndexElementSize) report("index file " + file + " has a partial element");
        for (size_t k = 0; k + kIndexElementSize <= bytes.size(); k += kIndexElementSize) {
            // Each element is read as a 4-byte key at k and a 4-byte entry position at k + 4. The
            // key is an int32 ItemId in file 0 and a float coordinate in files 1 to 4, stored in
            // Coord[i - 1].
            if (i == 0) stored.ItemId.push_back({GetI32(&bytes[k]), GetI32(&bytes[k + 4])});
            else stored.Coord[i - 1].push_back({GetF32(&bytes[k]), GetI32(&bytes[k + 4])});
        }
    }
    // The loop above only flagged trailing bytes. ConsistentWith also rejects indexes whose
    // length, positions, keys or order don't match the entries.
    if (!stored.ConsistentWith(entries)) report("the index files do not match the entry file");
    return problems;
}

}  // namespace velmora
