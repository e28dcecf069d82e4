#pragma once
// Deleting documents so that related documents go with them:
// - a photo (kind 3) takes its thumbnail and its original along;
// - a map calibration (kind 1) takes the map image it names along, after
//   asking when the caller wants that;
// - a thumbnail (kind 6) or an original (kind 17) is never deleted on its own:
//   the user is told why and it stays;
// - entries that are not BLOB entries are skipped;
// - every other document is deleted alone.
// Documents are identified by ItemId and looked up just before each deletion:
// deleting an entry moves the last entry into its place, so entry numbers
// taken before a deletion may name another entry afterwards.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Prompt.h"

namespace velmora {

class TGeoDB;
class TBabelfish2000;

inline constexpr const char* kMsgDeleteMapImageAsWell = "MSG_DELETE_MAPIMG_ASWELL";
inline constexpr const char* kMsgMustNotDeleteThumbnail = "MSG_MUSTNOT_DEL_THUMBNAIL";
inline constexpr const char* kMsgMustNotDeleteOriginal = "MSG_MUSTNOT_DEL_ORIGPHOT";

struct TDeleteOptions {
    // true: ask MSG_DELETE_MAPIMG_ASWELL (Yes/No, parameter: the image's entry
    // name) before a calibration's map image goes (the database view's
    // command); false: delete it without asking (the document selection's).
    bool AskBeforeMapImage = false;
    // Called with the image's entry name before a calibration's map image is
    // asked about or deleted, so that a map view showing it can let it go.
    std::function<void(const std::string& imageEntryName)> ReleaseMapImage;
    // Reads the map image name from a calibration's content; empty: none.
    // Unset: CalibrationMapImageName (DocumentNames.h).
    std::function<std::string(std::string_view calibrationText)> MapImageNameOf;
    // Called after each chosen document with the number done and the total.
    std::function<void(int done, int total)> Progress;
};

struct TDeletedDocument {
    int32_t ItemId = 0;
    std::string Name;
    int32_t Tag = 0;
    bool Cascaded = false;  // went along with a chosen document
};

struct TDeleteResult {
    std::vector<TDeletedDocument> Deleted;  // in the order of deletion
    std::vector<int32_t> Refused;           // thumbnails and originals chosen on their own
    // Whether a photo, thumbnail or original went, so that the thumbnail
    // index must be refreshed.
    bool PhotosChanged() const;
};

// Deletes the documents with these ItemIds, in this order. ItemIds that no
// longer exist (a cascade took them) are skipped. Messages go through
// `prompt`, translated by `bf`. The index files are written once, at the end.
TDeleteResult DeleteDocuments(TGeoDB& db, const std::vector<int32_t>& itemIds, IPrompt& prompt,
                              TBabelfish2000& bf, const TDeleteOptions& options = {});

// What DeleteDocuments would delete, asking nothing and changing nothing: a
// calibration's map image is counted as going along, refused documents are
// listed in Refused, and each document is listed once.
TDeleteResult PlanDeletion(TGeoDB& db, const std::vector<int32_t>& itemIds);

// The ItemIds of these entry numbers in descending entry order; numbers
// outside the database and repeated numbers are left out.
std::vector<int32_t> ItemIdsOfEntries(const TGeoDB& db, std::vector<int> entryNumbers);

// One line per kind with its translated name and how many of it go, in
// kind order: "Photo: 3".
std::string DeletionSummary(const TDeleteResult& plan, TBabelfish2000& bf);

// The same for entry numbers as they are now (the rows chosen in a view):
// processed in descending entry order; numbers outside the database and
// repeated numbers are ignored.
TDeleteResult DeleteEntries(TGeoDB& db, std::vector<int> entryNumbers, IPrompt& prompt, TBabelfish2000& bf,
                            const TDeleteOptions& options = {});

}  // namespace velmora
