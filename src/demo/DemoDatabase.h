#pragma once
// The demo database a newcomer starts on: about thirty photos with capture
// times, a GPS track that passes the places they were taken, the photos
// placed on it, the time-zone map and a map of the track's area, captions
// and keywords on some photos. Made from generated material through the
// same operations the commands use.
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

class TBabelfish2000;

inline constexpr std::string_view kDemoDatabaseName = "Velmora demo";
inline constexpr int kDemoPhotoCount = 30;
// The demo's track as a landmark set, shown when the demo opens.
inline constexpr std::string_view kDemoLandmarkSetName = "Lake tour landmarks";
// The demo's slide show of all its photos.
inline constexpr std::string_view kDemoSlideShowName = "Lake tour slide show";

struct TDemoResult {
    std::string Database;     // the entry file (".kvlgds")
    std::string MaterialDir;  // the generated files, with a trailing separator
    int Photos = 0;
    int Thumbnails = 0;
    int Positioned = 0;
    int TrackRows = 0;
    int Maps = 0;
    int SlideShows = 0;
};

// Where the demo database goes when no folder is named: the folder "demo"
// of the home directory (HomeDirectory()).
std::string DefaultDemoDir();

using TDemoProgress = std::function<void(int percent, const std::string& step)>;

// Makes the database kDemoDatabaseName in `dir` (created when missing) and
// leaves its material (photos, the NMEA log, the map and its calibration) in
// the folder kDemoDatabaseName + " files" beside it, for trying the imports.
// `homeDir` (with a trailing separator) gives the import filters and the
// time-zone map. Raises std::runtime_error when a database of that name is
// there already, and what the store raises when it cannot be written.
TDemoResult MakeDemoDatabase(const std::string& dir, const std::string& homeDir, TBabelfish2000& bf,
                             const TDemoProgress& progress = {});

class ISettingsStore;

// The desktop program's first run: when the settings name no last database
// and no demo was made before, makes the demo database in DefaultDemoDir()
// (or takes the one found there) and makes it the last database, so that the
// program opens on it. The setting "DemoDatabase" remembers it: a user who
// closed or deleted the demo is not given a new one. Returns the database's
// base name, empty when nothing was done. Texts come from the English
// language file of `homeDir`.
std::string PrepareFirstRunDemo(ISettingsStore& store, const std::string& homeDir,
                                const TDemoProgress& progress = {});

}  // namespace velmora
