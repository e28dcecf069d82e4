#pragma once
// Bringing photo files into the open database (as they are, as scaled copies,
// or as scaled copies with their originals) and keeping the thumbnails and
// their index up to date. Decoding and resampling run on worker threads;
// the database is written in list order from the calling thread.
#include <functional>
#include <string>
#include <vector>

#include "Imaging.h"
#include "PhotoImportList.h"
#include "PhotoOwnMetadata.h"
#include "ThumbnailIndex.h"

namespace velmora {

class TGeoDB;

struct TPhotoProgress {
    // Percent done and the name being worked on.
    std::function<void(int percent, const std::string& name)> OnStep;
    // Polled between photos; true ends the loop after the current photo.
    std::function<bool()> Cancelled;
};

// What one imported photo brought of its own metadata.
struct TPhotoBrought {
    std::string Name;  // the imported name
    TPhotoOwnMetadata Metadata;
};

struct TImportResult {
    int Imported = 0;
    // One per imported photo, in order, when the options read metadata.
    std::vector<TPhotoBrought> Brought;
    bool Cancelled = false;
    // The row the import stopped at and why (empty when it ran to the end).
    std::string StoppedAt;
    std::string Error;
};

// The import of the rows, in order. With ReadMetadata each photo's own
// capture time, position, keywords and caption go into its entry (a scaled
// copy's original keeps none). A photo that can't be scaled or a
// database that can't be written ends the import at that row; the rows
// before stay imported. Scaled copies are left in `workDir` (with a trailing
// separator).
TImportResult ImportPhotos(TGeoDB& db, const std::vector<TImportRow>& rows, const TImportOptions& options,
                           const std::string& workDir, const TPhotoProgress& progress = {});

// Brings `records` up to date with the photos of the database: records of
// photos that are gone (or named twice) are dropped, photos ending in ".jpg"
// without a record get a thumbnail entry "thumbnail_" + ItemId + ".jpg" and a
// record. Files that can't be decoded get no thumbnail; their names are
// added to `failed` when given. Returns whether anything changed (the caller
// then saves the index).
bool RefreshThumbnails(TGeoDB& db, std::vector<TThumbRecord>& records, const std::string& workDir,
                       const TPhotoProgress& progress = {}, std::vector<std::string>* failed = nullptr);

// Stores `image` as the thumbnail entry of photo `photoItemId` (replacing
// the one it had), through a file in `workDir` (with a trailing separator),
// and returns the photo's index record for it.
TThumbRecord StoreThumbnail(TGeoDB& db, int32_t photoItemId, const std::string& photoName,
                            const TScaledImage& image, const std::string& workDir);

// What bringing the thumbnail index up to date did.
struct TThumbnailRefresh {
    size_t Kept = 0;     // records of photos still there
    size_t Made = 0;     // thumbnails made
    size_t Dropped = 0;  // records of photos gone
    bool Saved = false;  // the index changed and was saved
    // Photos whose thumbnail could not be made (not decodable), by name.
    std::vector<std::string> Failed;
};

// RefreshThumbnails over `records`, and the index saved when it changed.
TThumbnailRefresh UpdateThumbnailIndex(TGeoDB& db, std::vector<TThumbRecord>& records, const std::string& workDir,
                                       const TPhotoProgress& progress = {});

struct TPhotoImportReport {
    TImportResult Import;
    TThumbnailRefresh Thumbnails;
};

// The photo import command: ImportPhotos, then the thumbnails of the new
// photos with the index saved. The photos imported before a bad file stay
// and get their thumbnails too.
TPhotoImportReport ImportPhotosWithThumbnails(TGeoDB& db, const std::vector<TImportRow>& rows,
                                              const TImportOptions& options, const std::string& workDir,
                                              std::vector<TThumbRecord>& records,
                                              const TPhotoProgress& importing = {},
                                              const TPhotoProgress& thumbnails = {});

// The number of photos decoded at the same time.
int ImagingThreads();

}  // namespace velmora
