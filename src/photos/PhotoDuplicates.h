#pragma once
// Photo files already in the database, recognised by their content: the
// SHA-256 of each imported file's bytes is kept in the catalogue entry
// "photohashes.ctn" (kind 7; one line "HASH<TAB>ItemId" per photo), not in
// the photo's own record. Photos imported before the catalogue existed have
// no hash and are not recognised.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <functional>

#include "DocumentNames.h"
#include "PhotoImport.h"
#include "PhotoImportList.h"

namespace velmora {

class TGeoDB;

// The SHA-256 of a file's bytes as 64 lower-case hex digits; raises
// EInOutError when it cannot be read.
std::string FileContentHash(const std::string& path);

// The catalogue: hash -> ItemId of the photo entry (empty without one).
std::map<std::string, int32_t> LoadPhotoHashes(TGeoDB& db);
void SavePhotoHashes(TGeoDB& db, const std::map<std::string, int32_t>& hashes);

// The rows split into files to import and files already there, by content:
// a file whose hash names a photo entry that still exists, or that an
// earlier row of the list has too.
struct TDuplicateCheck {
    std::vector<TImportRow> Fresh;
    std::vector<std::string> FreshHashes;  // one per Fresh row
    std::vector<TImportRow> Duplicates;
    std::vector<std::string> DuplicateOf;  // the entry's name, or the earlier file
};
TDuplicateCheck CheckDuplicateImports(TGeoDB& db, const std::vector<TImportRow>& rows);

// Records the hashes of imported rows under the entries named like their
// imported names (rows not found are left out), dropping hashes of photo
// entries that are gone; saves the catalogue. Returns the hashes recorded.
int RecordImportedHashes(TGeoDB& db, const std::vector<TImportRow>& rows, const std::vector<std::string>& hashes);

// The photo import command as the window and velmora-cli run it: the rows
// are checked by content, `skip` decides (seeing the check) whether the
// duplicates stay out, ImportPhotosWithThumbnails imports, and the hashes of
// the imported photos go into the catalogue. Skipped is empty when nothing
// was skipped.
struct TPhotoImportWithHashes {
    TPhotoImportReport Report;
    std::vector<TImportRow> Skipped;
    std::vector<std::string> SkippedAs;  // the entry or earlier file each duplicates
    int HashesRecorded = 0;
};
TPhotoImportWithHashes ImportPhotosCheckingDuplicates(TGeoDB& db, std::vector<TImportRow> rows,
                                                      const TImportOptions& options, const std::string& workDir,
                                                      std::vector<TThumbRecord>& records,
                                                      const std::function<bool(const TDuplicateCheck&)>& skip,
                                                      const TPhotoProgress& importing = {},
                                                      const TPhotoProgress& thumbnails = {});

}  // namespace velmora
