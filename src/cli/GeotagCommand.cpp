#include "GeotagCommand.h"

#include <cstdio>

#include "CliDatabase.h"
#include "CliHome.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "EntrySelection.h"
#include "Geotagging.h"
#include "ImportProcessor.h"
#include "KVL_Error.h"
#include "KVL_GeoDB.h"
#include "OleDate.h"
#include "PhotoPositions.h"
#include "TrackPositioning.h"

namespace velmora {
namespace {

int SecondsOption(const TCliArgs& a, const std::string& name, int fallback) {
    const std::optional<std::string> text = a.Option(name);
    if (!text) return fallback;
    int32_t value = 0;
    if (!ParseInt32(*text, value))
        throw ECliUsage("--" + name + " must be a whole number of seconds, not " + Quoted(*text));
    return value;
}

// The photo entries the pattern finds (all photos without one), in entry
// order; a pattern that does not compile stops with the matcher's message.
std::vector<int> ChosenPhotos(TGeoDB& geo, const std::string& pattern) {
    TSelectorRequest request = FixedKindRequest(geo, "", btPhoto, true);
    std::vector<TSelectorRow> rows;
    try {
        rows = SelectorRows(request, pattern, {});
    } catch (const EKVLError& e) {
        throw ECliFailure("--photos " + Quoted(pattern) + ": " + e.what());
    }
    std::vector<int> entries;
    for (const TSelectorRow& row : rows) entries.push_back(row.Entry);
    return entries;
}

std::string Fixed6(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

int Run(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::optional<std::string> track = a.Option("track");
    if (!track) throw ECliUsage("--track NAME is required");
    const std::string& trackName = *track;
    const int shift = SecondsOption(a, "shift", 0);
    const int tolerance = SecondsOption(a, "tolerance", TTrackPositioning::kDefaultTolerance);
    TCliHome home;
    TGeoDB geo;
    OpenExisting(db, geo);
    const int trackEntry = FindDocument(geo, trackName, btPositionData);
    if (trackEntry <= 0) throw ECliFailure("no position data named " + Quoted(trackName));
    std::string error;
    std::optional<TPosDataTable> table = LoadPosDataEntry(geo, trackEntry, &error);
    if (!table) throw ECliFailure(Quoted(trackName) + ": " + error);
    if (FindPosDataColumns(*table, home.Bf()).Date < 0)
        throw ECliFailure(Quoted(trackName) + " has no time column: photos can't be paired with it");
    const std::vector<int> photos = ChosenPhotos(geo, a.Option("photos").value_or(""));
    if (photos.empty()) throw ECliFailure("no photos to position");

    TTrackPositioning session;
    session.SetPhotos(geo, photos);
    session.SetTrack(std::move(*table), home.Bf());
    session.SetShift(shift);
    session.SetTolerance(tolerance);
    session.Recalculate();

    // One line a photo, then what was (or would be) written.
    std::vector<TPhotoFix> fixes;
    for (size_t k = 0; k < session.Photos().size(); ++k) {
        const TPositionedPhoto& p = session.Photos()[k];
        out << p.Name << "\t" << FormatOleDate(p.Time) << "\t";
        const std::optional<TTrackPoint> at = session.Position(k);
        if (!at) {
            out << "no track point within " << session.Tolerance() << " s on both sides\n";
            continue;
        }
        out << Fixed6(at->Lat) << "\t" << Fixed6(at->Long) << "\n";
        const bool altitude = a.Flag("altitude") && session.HasHeight();
        fixes.push_back({p.Name, at->Lat, at->Long, altitude ? std::optional<double>(at->Height) : std::nullopt});
    }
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

}  // namespace

const TCliGroup& GeotagCommandGroup() {
    static const TCliGroup group{
        "geotag",
        "give photos the positions of a stored track (velmora-cli geotag DB --track NAME)",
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
          "replaced; the summary says how many.\n",
          Run}}};
    return group;
}

}  // namespace velmora
