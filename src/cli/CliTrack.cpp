/*
 * Gathers what geotag and correlate need from a database and their options. It covers the photo
 * entries a pattern chooses, a position-data track that has a time column, the camera clock built
 * from --zone and --sync, and the per-photo zones --exif-zone takes from EXIF. Problems with the
 * stored data become ECliFailure. Options that do not parse become ECliUsage, so the caller can
 * tell the two apart.
 */
#include "CliTrack.h"

#include "CliCommand.h"
#include "CliDatabase.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "EntrySelection.h"
#include "KVL_Error.h"
#include "KVL_GeoDB.h"
#include "ImportProcessor.h"
#include "PhotoZone.h"

namespace velmora {

// Rows come from the same SelectorRows used by the entry chooser, so a pattern picks here what it
// would pick there.
std::vector<int> ChosenPhotos(TGeoDB& geo, const std::string& pattern, const std::string& option) {
    TSelectorRequest request = FixedKindRequest(geo, "", btPhoto, true);
    std::vector<TSelectorRow> rows;
    try {
        rows = SelectorRows(request, pattern, {});
    } catch (const EKVLError& e) {
        // Matcher errors are rethrown with the option and the quoted pattern in front, so the
        // message says which argument was wrong.
        throw ECliFailure(option + " " + Quoted(pattern) + ": " + e.what());
    }
    std::vector<int> entries;
    for (const TSelectorRow& row : rows) entries.push_back(row.Entry);
    // An empty pattern means all photos, so an empty result then means the database has none.
    if (entries.empty())
        throw ECliFailure(pattern.empty() ? "the database holds no photos" : "no photo matches " + Quoted(pattern));
    return entries;
}

TPosDataTable LoadTimedTrack(TGeoDB& geo, const std::string& name, TBabelfish2000& bf) {
    const int entry = FindDocument(geo, name, btPositionData);
    // A result of 0 or below means no entry of that name and kind.
    if (entry <= 0) throw ECliFailure("no position data named " + Quoted(name));
    std::string error;
    std::optional<TPosDataTable> table = LoadPosDataEntry(geo, entry, &error);
    if (!table) throw ECliFailure(Quoted(name) + ": " + error);
    // A Date column index below 0 means none was found. The track loaded, but without times photos
    // cannot be paired with it.
    if (FindPosDataColumns(*table, bf).Date < 0)
        throw ECliFailure(Quoted(name) + " has no time column: photos can't be paired with it");
    // Moves the table out of the optional instead of copying it.
    return std::move(*table);
}

std::vector<TCliOption> CameraClockOptions() {
    TCliOption sync{"sync", "CAMERA@GPS"};
    // Each --sync is gathered into TCliArgs::Repeated, while --zone keeps a single value.
    sync.Repeatable = true;
    return {{"zone", "ZONE"}, {"exif-zone", ""}, sync};
}

const char* const kCameraClockHelp =
    "Track times are UTC, photo times the camera's clock: --zone gives the camera's\n"
    "zone (+02:00, -0530, Z; default UTC), and --exif-zone lets each photo whose EXIF\n"
    "data names its zone (OffsetTimeOriginal) use that instead. --sync CAMERA@GPS\n"
    "(\"2024-05-01 14:03:10@2024-05-01 12:02:55Z\", the camera's time of a photo of\n"
    "the GPS display and the time it shows) corrects the camera's clock: one sync\n"
    "point shifts every photo alike, two or more correct a clock that drifts at a\n"
    "steady rate, linearly between them and beyond, as exiftool's -geosync does.\n";

TCameraClock CameraClockFromOptions(const TCliArgs& a) {
    TCameraClock clock;
    // Without --zone, ZoneSeconds keeps TCameraClock's default.
    if (const std::optional<std::string> zone = a.Option("zone")) {
        const std::optional<int> seconds = ParseZoneOffset(*zone);
        if (!seconds) throw ECliUsage("--zone must be like +02:00, -0530 or Z, not " + Quoted(*zone));
        clock.ZoneSeconds = *seconds;
    }
    // Walks every repeated option in command-line order and keeps only the sync ones, so Syncs
    // keeps that order.
    for (const auto& [option, text] : a.Repeated) {
        if (option != "sync") continue;
        const std::optional<TClockSync> sync = ParseClockSync(text);
        if (!sync)
            throw ECliUsage("--sync must be CAMERA@GPS, two times \"yyyy-MM-dd HH:mm:ss\", not " + Quoted(text));
        clock.Syncs.push_back(*sync);
    }
    return clock;
}

std::vector<std::optional<int>> PhotoZonesFromOptions(const TCliArgs& a, TGeoDB& geo, const std::vector<int>& photos) {
    // Without the flag the result holds one empty zone per photo, so zones[k] still lines up with
    // photos[k] for callers.
    if (!a.Flag("exif-zone")) return std::vector<std::optional<int>>(photos.size());
    return ZoneSeconds(StoredPhotoZoneTexts(geo, photos));
}

}  // namespace velmora
