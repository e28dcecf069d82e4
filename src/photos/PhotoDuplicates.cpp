/*
 * Recognises photo files already imported by the SHA-256 of their bytes, kept in a system
 * catalogue entry of "hash<TAB>ItemId" lines. CheckDuplicateImports looks each row's hash up in
 * the catalogue and among earlier rows. ImportPhotosCheckingDuplicates lets `skip` drop the
 * duplicates and imports the rest; RecordImportedHashes then ties the new hashes to the new
 * entries' ItemIds and saves. A catalogue hash only counts while its ItemId still names a photo
 * entry.
 */
#include "PhotoDuplicates.h"

#include <nettle/sha2.h>

#include <algorithm>
#include <array>
#include <ctime>

#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "FileSystem.h"
#include "GeoDBTypes.h"
#include "KVL_GeoDB.h"
#include "OleDate.h"

namespace velmora {
namespace {

// Photo entries by ItemId (those that exist now).
std::map<int32_t, std::string> PhotosByItemId(TGeoDB& db) {
    std::map<int32_t, std::string> photos;
    // Entries are numbered from 1 to NumEntries; only btPhoto entries go in, so a catalogued
    // ItemId whose entry is gone finds nothing here.
    for (int n = 1; n <= db.NumEntries(); ++n) {
        const TGeoDBEntry e = db.GetEntry(n);
        if (e.Tag == btPhoto) photos[e.ItemId] = e.Name;
    }
    return photos;
}

}  // namespace

std::string FileContentHash(const std::string& path) {
    auto file = DefaultFileSystem().Open(path, TOpenMode::omRead);
    sha256_ctx ctx;
    sha256_init(&ctx);
    // The file is read in 1 MiB pieces at growing offsets until Read returns 0, so memory stays
    // bounded whatever the file's size.
    std::vector<uint8_t> buffer(size_t(1) << 20);
    uint64_t offset = 0;
    for (;;) {
        const size_t got = file->Read(offset, buffer.data(), buffer.size());
        if (got == 0) break;
        sha256_update(&ctx, got, buffer.data());
        offset += got;
    }
    std::array<uint8_t, SHA256_DIGEST_SIZE> digest;
    sha256_digest(&ctx, digest.size(), digest.data());
    // Each byte becomes two digits, high nibble first (0xA7 gives "a7"), so the text is always 64
    // characters, the length the loader checks for.
    static const char* const kHex = "0123456789abcdef";
    std::string hex;
    for (const uint8_t b : digest) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}

std::map<std::string, int32_t> LoadPhotoHashes(TGeoDB& db) {
    std::map<std::string, int32_t> hashes;
    if (!db.IsOpen()) return hashes;
    const int n = FindDocument(db, kPhotoHashesName, btSystem);
    TMemoryStream stream;
    TBlobHeader header;
    // No catalogue entry, or one that can't be read, gives an empty map, so every file then counts
    // as new.
    if (n <= 0 || !db.RetrieveBLOB(n, stream, header)) return hashes;
    const std::string_view text(reinterpret_cast<const char*>(stream.Data.data()), stream.Data.size());
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // Lines are saved ending in CR LF; the CR is dropped before the ItemId is parsed.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t tab = line.find('\t');
        // A 64-digit hash puts the tab at index 64; any other line is skipped.
        if (tab != 64) continue;  // not a line of ours
        // A line whose ItemId stoi rejects is skipped; a hash listed twice keeps the later line's
        // ItemId.
        try {
            hashes[std::string(line.substr(0, tab))] = std::stoi(std::string(line.substr(tab + 1)));
        } catch (const std::exception&) {
        }
    }
    return hashes;
}

void SavePhotoHashes(TGeoDB& db, const std::map<std::string, int32_t>& hashes) {
    std::string text;
    for (const auto& [hash, itemId] : hashes) text += hash + "\t" + std::to_string(itemId) + "\r\n";
    TMemoryStream stream;
    stream.Data.assign(text.begin(), text.end());
    TEntryFields fields;
    fields.Tag = btSystem;
    fields.DateTime = UnixToOleLocal(std::time(nullptr));
    TBlobHeader header;
    header.Clear();
    const int n = FindDocument(db, kPhotoHashesName, btSystem);
    if (n > 0)
        db.UpdateBlobFromStream(n, kPhotoHashesName, stream, fields, header);
    else
        db.AddBlobFromStream(kPhotoHashesName, stream, fields, header);
}

TDuplicateCheck CheckDuplicateImports(TGeoDB& db, const std::vector<TImportRow>& rows) {
    const std::map<std::string, int32_t> known = LoadPhotoHashes(db);
    const std::map<int32_t, std::string> photos = PhotosByItemId(db);
    std::map<std::string, std::string> inList;  // hash -> file of an earlier row
    TDuplicateCheck check;
    for (const TImportRow& row : rows) {
        std::string hash = FileContentHash(row.Path());
        // A catalogued hash whose ItemId no longer names a photo entry is treated as unknown, so
        // the file counts as fresh.
        const auto entry = known.find(hash);
        const auto photo = entry == known.end() ? photos.end() : photos.find(entry->second);
        if (photo != photos.end()) {
            check.Duplicates.push_back(row);
            check.DuplicateOf.push_back(photo->second);
        } else if (const auto earlier = inList.find(hash); earlier != inList.end()) {
            check.Duplicates.push_back(row);
            check.DuplicateOf.push_back(earlier->second);
        } else {
            // Only fresh rows are remembered, so a repeated file names the first file of the list
            // that has its content.
            inList[hash] = row.Path();
            check.Fresh.push_back(row);
            check.FreshHashes.push_back(std::move(hash));
        }
    }
    return check;
}

int RecordImportedHashes(TGeoDB& db, const std::vector<TImportRow>& rows, const std::vector<std::string>& hashes) {
    std::map<std::string, int32_t> known = LoadPhotoHashes(db);
    const std::map<int32_t, std::string> photos = PhotosByItemId(db);
    // Pairs whose photo entry is gone are dropped before saving, so the catalogue shrinks as
    // photos are deleted.
    std::erase_if(known, [&](const auto& item) { return photos.count(item.second) == 0; });
    int recorded = 0;
    for (size_t k = 0; k < rows.size() && k < hashes.size(); ++k) {
        // rows[k] and hashes[k] must belong together; a row whose imported name finds no photo
        // entry records nothing.
        const int n = FindDocument(db, rows[k].ImportedName, btPhoto);
        if (n <= 0) continue;
        known[hashes[k]] = db.GetEntry(n).ItemId;
        ++recorded;
    }
    SavePhotoHashes(db, known);
    return recorded;
}

TPhotoImportWithHashes ImportPhotosCheckingDuplicates(TGeoDB& db, std::vector<TImportRow> rows,
                                                      const TImportOptions& options, const std::string& workDir,
                                                      std::vector<TThumbRecord>& records,
                                                      const std::function<bool(const TDuplicateCheck&)>& skip,
                                                      const TPhotoProgress& importing,
                                                      const TPhotoProgress& thumbnails) {
    TPhotoImportWithHashes result;
    TDuplicateCheck check = CheckDuplicateImports(db, rows);
    std::vector<std::string> hashes;
    // `skip` is asked only when there are duplicates; declining it imports every row.
    if (!check.Duplicates.empty() && skip && skip(check)) {
        rows = std::move(check.Fresh);
        // The names follow the rule over the rows that are left.
        ComputeImportedNames(rows, options);
        hashes = std::move(check.FreshHashes);
        result.Skipped = std::move(check.Duplicates);
        result.SkippedAs = std::move(check.DuplicateOf);
    } else {
        // Without skipping, each file is hashed again here in row order, so hashes[k] belongs to
        // rows[k].
        for (const TImportRow& row : rows) hashes.push_back(FileContentHash(row.Path()));
    }
    result.Report = ImportPhotosWithThumbnails(db, rows, options, workDir, records, importing, thumbnails);
    // Only the rows imported: the import stops at a bad file.
    const size_t imported = std::min(rows.size(), static_cast<size_t>(std::max(0, result.Report.Import.Imported)));
    // With 10 rows and a failure at the fourth, Imported is 3, so rows and hashes are both cut to
    // their first 3.
    rows.resize(imported);
    hashes.resize(imported);
    // The catalogue is saved even when nothing was imported, which still drops hashes of deleted
    // photos.
    result.HashesRecorded = RecordImportedHashes(db, rows, hashes);
    return result;
}

}  // namespace velmora
