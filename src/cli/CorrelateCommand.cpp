/*
 * Runs "correlate DB --track NAME". It checks the options, opens the database and loads the timed
 * track as track points. It collects each chosen photo's name, capture time and UTC time from the
 * camera clock, then asks CorrelateTimes for the lag and each photo's matching track row. One line
 * per photo follows a lag (and score) header. With --assign the matched positions are written
 * after previewing how many would be replaced. The command group is built once and shared.
 */
#include "CorrelateCommand.h"

#include "CliDatabase.h"
#include "CliHome.h"
#include "CliTrack.h"
#include "Geotagging.h"
#include "KVL_GeoDB.h"
#include "OleDate.h"
#include "TBabelfish2000.h"

namespace velmora {
namespace {

// A missing --shift gives 0 minutes, which leaves the times as they are. Text that does not parse
// as a number is a usage error.
double MinutesOption(const TCliArgs& a) {
    const std::optional<std::string> text = a.Option("shift");
    if (!text) return 0;
    double minutes = 0;
    if (!ParseDouble(*text, minutes)) throw ECliUsage("--shift must be a number of minutes, not " + Quoted(*text));
    return minutes;
}

// Every option check comes before OpenExisting, so a usage error stops the command before the
// database is touched.
int Run(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::optional<std::string> trackName = a.Option("track");
    if (!trackName) throw ECliUsage("--track NAME is required");
    const bool search = a.Flag("search");
    // Only the presence of --shift is tested here; even "--shift 0" is refused together with
    // --search.
    if (search && a.Option("shift")) throw ECliUsage("--search and --shift exclude each other");
    const double shiftMinutes = MinutesOption(a);
    const TCameraClock clock = CameraClockFromOptions(a);
    TCliHome home;
    TGeoDB geo;
    OpenExisting(db, geo);
    // The same translation object serves both for finding the time column and for building the
    // points.
    const std::vector<TTrackPoint> track = TrackFromTable(LoadTimedTrack(geo, *trackName, home.Bf()), home.Bf());
    std::vector<std::string> names;
    std::vector<double> times, utc;
    const std::vector<int> photos = ChosenPhotos(geo, a.Option("photos").value_or(""));
    const std::vector<std::optional<int>> zones = PhotoZonesFromOptions(a, geo, photos);
    // names, times and utc are filled in lockstep with photos, so index k refers to one photo in
    // all four.
    for (size_t k = 0; k < photos.size(); ++k) {
        const TGeoDBEntry e = geo.GetEntry(photos[k]);
        names.push_back(e.Name);
        times.push_back(e.DateTime);
        // The clock turns camera time into UTC, using the photo's EXIF zone when --exif-zone gave
        // one and the --zone value otherwise.
        utc.push_back(clock.ToUtc(e.DateTime, zones[k]));
    }
    std::vector<double> pointTimes;
    for (const TTrackPoint& p : track) pointTimes.push_back(p.Time);
    // The shift is applied to the UTC times, after the clock correction, as the help text
    // promises.
    const TTimeCorrelation r = CorrelateTimes(pointTimes, ShiftPhotoTimes(utc, shiftMinutes), search);
    // The failure text is the application's translated message for time slots that do not match.
    if (!r.SlotsMatch) throw ECliFailure(home.Bf().Translate("MSG_TIMESLOTS_DONOTMATCH"));

    // The lag and score first, then one line a photo: the point's row, as
    // the window's list shows it, name and capture time, then the point's
    // time and position.
    out << "lag: " << r.Lag << " s\n";
    if (search) out << "score: " << FormatNumber("%.2f", r.Score) << "\n";
    int matched = 0;
    for (size_t k = 0; k < names.size(); ++k) {
        // Match holds a 1-based track row per photo, with 0 for none. Row 3, for example, prints
        // track[2].
        const int row = r.Match[k];
        out << row << "\t" << names[k] << "\t" << FormatOleDate(times[k]) << "\t";
        // The matched count feeds the summary line.
        if (row > 0) {
            ++matched;
            const TTrackPoint& p = track[static_cast<size_t>(row) - 1];
            out << FormatOleDate(p.Time) << "\t" << Fixed6(p.Lat) << "\t" << Fixed6(p.Long) << "\n";
        } else {
            out << "cannot assign\n";
        }
    }
    out << "photos: " << names.size() << "\n"
        << "matched: " << matched << "\n";
    if (a.Flag("assign")) {
        // Fixes are built from the same Match rows that were printed.
        const std::vector<TPhotoFix> fixes = CorrelationFixes(names, r.Match, track);
        // The preview runs before WritePhotoFixes, so Replacing counts positions the photos held
        // before this write.
        const TAssignPreview preview = PreviewPhotoFixes(geo, fixes);
        out << "written: " << WritePhotoFixes(geo, fixes) << "\n"
            << "positions replaced: " << preview.Replacing << "\n";
    }
    geo.SetDBName("");
    return kExitOk;
}

TCliGroup MakeGroup() {
    TCliGroup group{
        "correlate",
        "Find the camera's clock offset from the time stamps and match photos to track points.",
        "",
        {{"",
          {"DB"},
          {{"track", "NAME"}, {"photos", "PATTERN"}, {"search", ""}, {"shift", "MINUTES"}, {"assign", ""}},
          "find the camera's clock offset from the time stamps and match photos to track points",
          "--search looks for the lag between the photos' times and the track's, from\n"
          "-5000 to 5000 seconds, that lines them up best, and prints it with its score;\n"
          "--shift takes a known offset in minutes off the photo times instead (the lag\n"
          "is then 0). Each photo (all photos, or those whose name matches PATTERN as the\n"
          "entry chooser matches) is matched to the track point nearest its moved time\n"
          "when that lies within 60 seconds. One line a photo: the point's row (0 for\n"
          "none), name, capture time, and the point's time, latitude and longitude, or\n"
          "\"cannot assign\". Nothing is written without --assign, which\n"
          "gives the matched photos the point's latitude and longitude (their altitude\n"
          "stays) and says how many positions it replaced. The clock options below make\n"
          "the photo times UTC before --shift or the search moves them.\n" +
              std::string(kCameraClockHelp),
          Run}}};
    // The clock options are appended to the group's single command, after its own options.
    for (TCliOption& o : CameraClockOptions()) group.Commands[0].Options.push_back(std::move(o));
    return group;
}

}  // namespace

const TCliGroup& CorrelateCommandGroup() {
    // Built on the first call and reused by every later call.
    static const TCliGroup group = MakeGroup();
    return group;
}

}  // namespace velmora
