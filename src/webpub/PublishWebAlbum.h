#pragma once
// Publishing a web album: pages from templates, scaled photos, thumbnails,
// map pictures, auxiliary files, the data and layer files and the web-edit
// meta files, written into the settings' destination folder.
#include <functional>
#include <string>
#include <vector>

#include "WebPubSettings.h"

namespace velmora {

class TGeoDB;
class IAlbumArtist;

struct TPublishOptions {
    std::string HomeDir;        // with a trailing separator: "templates" and "webedit_phpengine" live there
    std::string DefaultAuthor;  // for photos that name none
    // Percent done (0..100); returning false cancels the run.
    std::function<bool(int percent)> Progress;
};

// A message for the user: a key with its parameters, and whether it tells
// of an error.
struct TPublishMessage {
    std::string Key;
    std::vector<std::string> Params;
    bool Error = false;
    bool operator==(const TPublishMessage&) const = default;
};

struct TPublishResult {
    bool Failed = false;
    bool Cancelled = false;
    // In order: the problems met, then MSG_WEBPUB_ERROR or MSG_WEBPUB_DONE
    // (MSG_WEBPUB_CANCELLED), then MSG_WEBPUB_FILES_KEPT and
    // MSG_WEBPUB_NAMES_REFUSED when files were left or names refused.
    std::vector<TPublishMessage> Messages;
    std::vector<std::string> Kept;     // destination files no publication wrote, left as they were
    std::vector<std::string> Refused;  // names that would have left their folder
    int Pages = 0, Images = 0, Thumbnails = 0, MapPictures = 0, MetaFiles = 0;
};

// The whole run. Missing template or auxiliary files and invalid picture
// tags end it as failed (see the messages); ETVError passes for a random
// insert without file and a map tag naming a map the database does not hold,
// EInOutError for files that cannot be written and for an empty destination.
// What was written is recorded in the destination's manifest in every case.
TPublishResult PublishWebAlbum(TGeoDB& db, const TWebPubSettings& settings, IAlbumArtist& artist,
                               const TPublishOptions& options);

}  // namespace velmora
