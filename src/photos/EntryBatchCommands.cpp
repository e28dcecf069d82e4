/*
 * Applies edits to a list of database entries given by number: it sets the author in BLOB headers,
 * replaces entry payloads from files (one entry or a batch), pairs entries with files in a folder,
 * and writes a list of names. Every function checks each number against 1..NumEntries and skips or
 * reports the ones outside that range instead of failing. The batch update wraps its per-entry
 * calls in one TLazyWriteBatch and commits it before it drops the thumbnail records of updated
 * photos from `thumbs`, rebuilds them and saves the index. FilesInFolder returns pairs in the form
 * that UpdateEntriesFromFiles takes.
 */
#include "EntryBatchCommands.h"

#include <algorithm>
#include <filesystem>
#include <unordered_set>

#include "BlobHeaderFields.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "KVL_GeoDB.h"
#include "LazyWriteBatch.h"
#include "PhotoImport.h"
#include "ShellFiles.h"

namespace velmora {

namespace fs = std::filesystem;

int SetAuthorOfEntries(TGeoDB& db, const std::vector<int>& entries, const std::string& author) {
    TLazyWriteBatch batch(db);
    int changed = 0;
    for (int n : entries) {
        // An entry is skipped silently, and not counted, when its number is out of range, its item
        // type is not itBLOB or its header can't be read. The count covers only headers that were
        // written, all committed together after the loop.
        TBlobHeader header;
        if (n < 1 || n > db.NumEntries() || db.GetEntry(n).ItemType != itBLOB ||
            !db.ReadBlobHeader(n, header))
            continue;
        SetAuthor(header, author);
        db.WriteBlobHeader(n, header);
        ++changed;
    }
    batch.Commit();
    return changed;
}

TUpdateResult UpdateEntryFromFile(TGeoDB& db, int n, const std::string& file, bool takeFileName) {
    TUpdateResult result;
    result.File = file;
    // An out-of-range number returns the default result: Outcome uoFailed and an empty Entry.
    if (n < 1 || n > db.NumEntries()) return result;
    // The record is copied before the update, so its old name is still at hand for restoring
    // below.
    const TGeoDBEntry e = db.GetEntry(n);
    result.Entry = e.Name;
    TBlobHeader header;
    if (e.ItemType != itBLOB || !db.ReadBlobHeader(n, header)) {
        result.Outcome = uoNoHeader;
        return result;
    }
    // The error_code overload keeps is_regular_file from throwing, so a path that can't be checked
    // counts as no file and gives uoNoFile.
    std::error_code ec;
    if (file.empty() || !fs::is_regular_file(file, ec)) {
        result.Outcome = uoNoFile;
        return result;
    }
    // UpdateBlobFromFile names the entry after the file and dates it by the
    // file's modification time.
    db.UpdateBlobFromFile(n, file, FieldsOf(e), header);
    // When the old name should stay, the name that UpdateBlobFromFile gave is put back by
    // rewriting the record. Nothing is rewritten when the names already match.
    if (!takeFileName && db.GetEntry(n).Name != e.Name) {
        TGeoDBEntry renamed = db.GetEntry(n);
        renamed.Name = e.Name;
        db.UpdateEntryRecord(n, renamed);
    }
    result.Entry = db.GetEntry(n).Name;
    result.Outcome = uoUpdated;
    return result;
}

std::vector<TUpdateResult> UpdateEntriesFromFiles(TGeoDB& db,
                                                  const std::vector<std::pair<int, std::string>>& jobs,
                                                  bool takeFileName, std::vector<TThumbRecord>& thumbs,
                                                  const std::string& workDir,
                                                  const std::function<void(int)>& progress) {
    std::vector<TUpdateResult> results;
    std::unordered_set<int32_t> photos;
    {
        // The batch has its own scope and is committed before the thumbnails are refreshed, so the
        // refresh works on the committed entries.
        TLazyWriteBatch batch(db);
        for (size_t i = 0; i < jobs.size(); ++i) {
            // Progress is reported before each job, so with 4 jobs the callback gets 0, 25, 50 and
            // 75, then 100 at the end.
            if (progress) progress(static_cast<int>(i * 100 / jobs.size()));
            const auto& [n, file] = jobs[i];
            try {
                results.push_back(UpdateEntryFromFile(db, n, file, takeFileName));
            } catch (const std::exception& ex) {
                TUpdateResult failed;
                failed.Entry = n >= 1 && n <= db.NumEntries() ? db.GetEntry(n).Name : std::string();
                failed.File = file;
                failed.Problem = ex.what();
                results.push_back(failed);
            }
            // results.back() is the result just pushed in either branch. Only updated entries
            // tagged btPhoto have their ItemId collected.
            if (results.back().Outcome == uoUpdated && db.GetEntry(n).Tag == btPhoto)
                photos.insert(db.GetEntry(n).ItemId);
        }
        batch.Commit();
    }
    // Their records go, so the refresh makes their thumbnails from the new files.
    std::erase_if(thumbs, [&](const TThumbRecord& r) { return photos.count(r.ItemId) != 0; });
    if (!photos.empty()) {
        RefreshThumbnails(db, thumbs, workDir);
        SaveThumbnailIndex(db, thumbs);
    }
    if (progress) progress(100);
    return results;
}

std::vector<std::pair<int, std::string>> FilesInFolder(TGeoDB& db, const std::vector<int>& entries,
                                                       const std::string& folder) {
    std::vector<std::pair<int, std::string>> jobs;
    for (int n : entries) {
        // Out-of-range numbers are dropped, but every other entry yields a pair. An empty path
        // later gives uoNoFile in UpdateEntryFromFile.
        if (n < 1 || n > db.NumEntries()) continue;
        const std::string name = db.GetEntry(n).Name;
        // For example, "img.jpg" gives folder/img.jpg, while "a/b.jpg", "a\b.jpg" or ".." gives an
        // empty path.
        const bool safe = !name.empty() && name != "." && name != ".." &&
                          name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
        jobs.emplace_back(n, safe ? (fs::path(folder) / name).string() : std::string());
    }
    return jobs;
}

int WriteNameList(TGeoDB& db, const std::vector<int>& entries, const std::string& file) {
    std::string text;
    int count = 0;
    // The walk runs backwards, so [3, 7] writes the name of entry 7 first. Out-of-range numbers
    // are neither written nor counted, and the text may be empty when no number qualifies.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (*it < 1 || *it > db.NumEntries()) continue;
        text += db.GetEntry(*it).Name + "\n";
        ++count;
    }
    WriteFileReplacing(file, text);
    return count;
}

}  // namespace velmora
