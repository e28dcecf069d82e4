/*
 * Implements the "geotag" command. Run checks the options, loads the named track and the chosen
 * photos, and feeds them into one TTrackPositioning session with the camera clock, photo zones,
 * shift and tolerance. It then prints one line per photo and writes the collected fixes unless
 * --dry-run is given. MakeGroup builds the single command and appends the shared camera-clock
 * options to it. GeotagCommandGroup keeps the group in a function-local static, so it is built
 * once on first use.
 */
#include "GeotagCommand.h"

#include "CliDatabase.h"
#include "CliHome.h"
#include "CliTrack.h"
#include "Geotagging.h"
#include "KVL_GeoDB.h"
#include "OleDate.h"
#include "PhotoPositions.h"
#include "TrackPositioning.h"

namespace velmora {
namespace {

// Returns the fallback when the option is absent. Text that ParseInt32 rejects becomes a usage
// error naming the option, e.g. "--shift must be a whole number of seconds, not ...". The value is
// not range-checked here.
int SecondsOption(const TCliArgs& a, const std::string& name, int fallback) {
    const std::optional<std::string> text = a.Option(name);
    if (!text) return fallback;
    int32_t value = 0;
    if (!ParseInt32(*text, value))
        throw ECliUsage("--" + name + " must be a whole number of seconds, not " + Quoted(*text));
    return value;
}

int Run(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::optional<std::string> track = a.Option("track");
    if (!track) throw ECliUsage("--track NAME is required");
    const std::string& trackName = *track;
    const int shift = SecondsOption(a, "shift", 0);
    CameraClockFromOptions(a);  // bad options stop before the database opens
    const int tolerance = SecondsOption(a, "tolerance", TTrackPositioning::kDefaultTolerance);
    TCliHome home;
    TGeoDB geo;
    OpenExisting(db, geo);
    TPosDataTable table = LoadTimedTrack(geo, trackName, home.Bf());
    const std::vector<int> photos = ChosenPhotos(geo, a.Option("photos").value_or(""));

    TTrackPositioning session;
    session.SetPhotos(geo, photos);
    session.SetClock(CameraClockFromOptions(a));
    session.SetPhotoZones(PhotoZonesFromOptions(a, geo, photos));
    // The table is moved into the session and must not be used afterwards.
    session.SetTrack(std::move(table), home.Bf());
    session.SetShift(shift);
    session.SetTolerance(tolerance);
    // Positions are read from the session only after this call, once every input above has been
    // set.
    session.Recalculate();

    // One line a photo, then what was (or would be) written.
    std::vector<TPhotoFix> fixes;
    for (size_t k = 0; k < session.Photos().size(); ++k) {
        const TPositionedPhoto& p = session.Photos()[k];
        out << p.Name << "\t" << FormatOleDate(p.Time) << "\t";
        // An empty result skips the photo. So fixes holds only paired photos, and the "paired"
        // count below is fixes.size(), not the photo count.
        const std::optional<TTrackPoint> at = session.Position(k);
        if (!at) {
            out << "no track point within " << session.Tolerance() << " s on both sides\n";
            continue;
        }
        out << Fixed6(at->Lat) << "\t" << Fixed6(at->Long) << "\n";
        // A height goes into the fix only when --altitude is given and the session reports
        // heights; otherwise nullopt leaves the height out.
        const bool altitude = a.Flag("altitude") && session.HasHeight();
        fixes.push_back({p.Name, at->Lat, at->Long, altitude ? std::optional<double>(at->Height) : std::nullopt});
    }
    // The preview is taken before writing, so Replacing counts positions that existed beforehand.
    // In a dry run its Positioned count stands in for the written count.
    const TAssignPreview preview = PreviewPhotoFixes(geo, fixes);
    const bool dryRun = a.Flag("dry-run");
    const int written = dryRun ? 0 : WritePhotoFixes(geo, fixes);
    geo.SetDBName("");
    out << "photos: " << session.Photos().size() << "\n"
        << "paired: " << fixes.size() << "\n"
        << (dryRun ? "would be written: " : "written: ") << (dryRun ? preview.Positioned : written) << "\n"
        << (dryRun ? "positions that would be replaced: " : "positions replaced: ") << preview.Replacing << "\n";
    return kExitOk;
}

TCliGroup MakeGroup() {
    TCliGroup group{
        "geotag",
        "Give photos the positions of a stored track (velmora-cli geotag DB --track NAME).",
        "",
        {{"",
          {"DB"},
          {{"track", "NAME"},
           {"shift", "SECONDS"},
           {"tolerance", "SECONDS"},
           {"photos", "PATTERN"},
           {"altitude", ""},
           {"dry-run", ""}},
          "give photos the positions of a stored track",
          "Each photo (all photos, or those whose name matches PATTERN as the entry\n"
          "chooser matches) is paired with the last track point before its capture\n"
          "time moved by --shift and the first point at or after it, both within\n"
          "--tolerance seconds (15 to 600, default 120), and gets the position between\n"
          "them. --altitude writes the track's height too when it has one. One line a\n"
          "photo: name, capture time, latitude and longitude or why it got none; then a\n"
          "summary. --dry-run writes nothing. Positions photos already have are\n"
          "replaced; the summary says how many. --shift is added after the clock\n"
          "options below have made the photo times UTC.\n" +
              std::string(kCameraClockHelp),
          Run}}};
    // Moves the camera-clock options out of the returned vector onto the only command, after its
    // own six options.
    for (TCliOption& o : CameraClockOptions()) group.Commands[0].Options.push_back(std::move(o));
    return group;
}

}  // namespace

// Built on the first call and shared by every later one.
const TCliGroup& GeotagCommandGroup() {
    static const TCliGroup group = MakeGroup();
    return group;
}

}  // namespace velmora
