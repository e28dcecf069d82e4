/*
 * Builds the demo database and its material files: an NMEA track, generated photos with EXIF
 * capture times along that track, and a calibrated map picture. MakeDemoDatabase writes these
 * files and imports the photos. It dates them from EXIF, captions some, positions them from the
 * track, and saves the landmarks and the track. It then stores the time-zone map and the demo map,
 * makes thumbnails and a slide show, and removes its work folder. PrepareFirstRunDemo runs this
 * only when there is no last database and no DemoDatabase setting, and then records the result.
 * Progress goes through one callback with a percentage and a label.
 */
#include "DemoDatabase.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "BlobHeaderFields.h"
#include "CalibrationFile.h"
#include "DatabaseAdmin.h"
#include "DemoMaterial.h"
#include "DocumentKinds.h"
#include "KVL_GeoDB.h"
#include "LanguageFiles.h"
#include "NmeaImport.h"
#include "PhotoDates.h"
#include "PhotoImport.h"
#include "PhotoRename.h"
#include "LandmarkSets.h"
#include "PosDataEntry.h"
#include "ProgramSettings.h"
#include "SettingsStore.h"
#include "ShellFiles.h"
#include "StoredMaps.h"
#include "TBabelfish2000.h"
#include "SlideList.h"
#include "ThumbnailIndex.h"
#include "TrackPositioning.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;

// The presence of this setting alone keeps PrepareFirstRunDemo from running again, even when the
// demo database has been deleted since.
constexpr std::string_view kDemoSetting = "DemoDatabase";
constexpr const char* kTrackStartUtc = "2026-06-14 07:00:00";
constexpr const char* kTrackFile = "lake_tour.nmea";
// Numbers in the shipped vlm_symbols.cfg.
constexpr uint8_t kDemoTrackSymbol = 2, kDemoStartSymbol = 10, kDemoFinishSymbol = 11;
constexpr const char* kMapImageFile = "demo_lake_map.jpg";
constexpr const char* kMapCalFile = "demo_lake_map.xml";
constexpr const char* kMapName = "Demo lake map";

struct TDemoCaption {
    // Photo is an index into the photo entry list, not an entry number.
    int Photo;  // 0-based
    const char* Caption;
    const char* Keywords;  // separated by ";" as the keyword index's default configuration cuts them
};
// clang-format off
constexpr TDemoCaption kCaptions[] = {
    {0, "Dawn at the north shore", "lake; dawn; shore"},
    {3, "Mist over the water", "lake; mist; morning"},
    {7, "Pines on the east bay", "forest; pines; bay"},
    {11, "The long bridge", "bridge; lake"},
    {15, "Halfway round", "lake; tour"},
    {19, "South beach", "beach; sand; lake"},
    {24, "Boats at the west jetty", "boats; jetty"},
    {29, "Back at the start", "lake; tour; shore"},
};
// clang-format on

void WriteFile(const fs::path& path, const void* data, size_t size) {
    // A file that fails to open leaves the stream failed as well, so the flush check also covers
    // open errors.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// "yyyy:MM:dd HH:mm:ss" of the track's start plus `seconds` (same day).
std::string CaptureTime(int seconds) {
    // t counts seconds from midnight. For example, photo i = 2 gets 180 + 230 * 2 = 640 seconds,
    // which is 10 min 40 s after the track start.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::sscanf(kTrackStartUtc, "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second);
    const int t = hour * 3600 + minute * 60 + second + seconds;
    char text[32];
    std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", year, month, day, t / 3600, t / 60 % 60,
                  t % 60);
    return text;
}

// The photo files: taken along the track, one every 230 seconds.
std::vector<std::string> MakePhotos(const fs::path& material, const TDemoProgress& step) {
    std::vector<std::string> files;
    for (int i = 0; i < kDemoPhotoCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "lake_tour_%02d.jpg", i + 1);
        const std::vector<uint8_t> jpeg = WithExifCaptureTime(DemoPhoto(i, kDemoPhotoCount), CaptureTime(180 + 230 * i));
        WriteFile(material / name, jpeg.data(), jpeg.size());
        files.push_back((material / name).string());
        // Photo writing reports 0 to 39 percent. With 30 photos, for example, photo i = 15 reports
        // 15 * 40 / 30 = 20.
        if (step) step(i * 40 / kDemoPhotoCount, name);
    }
    return files;
}

void DescribePhotos(TGeoDB& db, const std::vector<int>& photos) {
    for (const TDemoCaption& c : kCaptions) {
        // Captions whose index lies past the imported photos are skipped, as are photos whose
        // header can't be read.
        if (c.Photo >= static_cast<int>(photos.size())) continue;
        TBlobHeader header;
        if (!db.ReadBlobHeader(photos[static_cast<size_t>(c.Photo)], header)) continue;
        SetCaption(header, c.Caption);
        SetKeywords(header, c.Keywords);
        db.WriteBlobHeader(photos[static_cast<size_t>(c.Photo)], header);
    }
}

// Writes the calibration file beside the map image and parses it for the corners; a parse failure
// throws. It returns 1 when a calibration entry was stored, else 0, and the caller adds that to
// the map count.
int StoreDemoMap(TGeoDB& db, const fs::path& material) {
    const std::string text = DemoMapCalibration(kMapImageFile, kMapName);
    WriteFile(material / kMapCalFile, text.data(), text.size());
    TCalibData data;
    int model = 0;
    if (!ParseCalibData(text, kCalibIdStored, data, model)) throw std::runtime_error("demo map: no calibration");
    const TStoredMapResult stored = StoreMap(db, std::string(kMapName) + ".xml", text,
                                             (material / kMapImageFile).string(), data.Corners, MapNow());
    return stored.CalEntry > 0 ? 1 : 0;
}

}  // namespace

std::string DefaultDemoDir() {
    return HomeDirectory() + "demo/";
}

// Returns an empty string when this is not a first run. Otherwise it builds the database only if
// its file is missing, records both settings, and returns the base path without its extension.
std::string PrepareFirstRunDemo(ISettingsStore& store, const std::string& homeDir, const TDemoProgress& progress) {
    TShellSettings settings(store, homeDir);
    if (!settings.LastDB().empty() || store.Find(kMainGroup, kDemoSetting)) return {};
    const std::string dir = DefaultDemoDir();
    const std::string base = dir + std::string(kDemoDatabaseName);
    if (!fs::exists(base + ".kvlgds")) {
        TBabelfish2000 bf("Velmora");
        try {
            bf.LoadTranslations(ReadWholeFile(homeDir + LanguageFileName(TBabelfish2000::lcEnglish)));
        } catch (const std::exception&) {
            // Without the file the keys stand for themselves, consistently.
        }
        MakeDemoDatabase(dir, homeDir, bf, progress);
    }
    store.Write(kDemoSetting, base);
    settings.SetLastDB(base);
    return base;
}

TDemoResult MakeDemoDatabase(const std::string& dir, const std::string& homeDir, TBabelfish2000& bf,
                             const TDemoProgress& progress) {
    const fs::path folder(dir);
    fs::create_directories(folder);
    const fs::path base = folder / std::string(kDemoDatabaseName);
    TDemoResult result;
    result.Database = base.string() + ".kvlgds";
    // An existing database is never overwritten.
    if (fs::exists(result.Database)) throw std::runtime_error("the database " + result.Database + " exists already");
    const fs::path material = folder / (std::string(kDemoDatabaseName) + " files");
    const fs::path work = material / ".work";
    // The work folder inside the material folder receives the import and thumbnail temporaries and
    // is removed at the end.
    fs::create_directories(work);
    result.MaterialDir = material.string() + "/";
    // Lets the steps report progress even when no callback was given.
    const auto step = [&](int percent, const std::string& what) {
        if (progress) progress(percent, what);
    };

    const std::vector<TDemoFix> track = DemoTrack();
    const std::string nmea = DemoNmea(track, kTrackStartUtc);
    WriteFile(material / kTrackFile, nmea.data(), nmea.size());
    const std::vector<std::string> files = MakePhotos(material, step);
    step(45, kMapImageFile);
    const std::vector<uint8_t> mapImage = DemoMapImage(track);
    WriteFile(material / kMapImageFile, mapImage.data(), mapImage.size());

    TGeoDB db;
    db.SetDBName(base.string());
    db.SetRevision(2);
    db.SetDescription("");
    AddImportFilters(db, homeDir, PosDataNow());

    step(55, "photos");
    TImportOptions options;
    std::vector<TImportRow> rows;
    AddImportFiles(rows, files, options);
    const TImportResult imported = ImportPhotos(db, rows, options, work.string() + "/");
    // An import error stops the build and names the file where the import stopped.
    if (!imported.Error.empty()) throw std::runtime_error(imported.StoppedAt + ": " + imported.Error);
    // The dates come from the capture times MakePhotos wrote, and they are set before the photos
    // are handed to the positioning.
    DatesFromExif(db, files);
    const std::vector<int> photos = PhotoEntries(db);
    DescribePhotos(db, photos);
    result.Photos = static_cast<int>(photos.size());

    step(70, kTrackFile);
    TPosDataTable table = ImportNmea(nmea);
    table.CommonHeader = bf.Translate("Converted Position Data");
    // The table is read by SetTrack and LandmarksFromTable before it is moved into
    // SavePosDataEntry, so that order must stay.
    TTrackPositioning positioning;
    positioning.SetPhotos(db, photos);
    positioning.SetTrack(table, bf);
    positioning.Recalculate();
    // Track points with the small square of the shipped symbols, the
    // first and last with the start and finish flags.
    std::vector<TLandMark> landmarks = LandmarksFromTable(table, bf, TSymbolRepository());
    for (TLandMark& m : landmarks) m.SymbolNr = kDemoTrackSymbol;
    // The comma sets both ends. A single landmark ends up with the finish symbol, because the back
    // assignment comes last.
    if (!landmarks.empty()) landmarks.front().SymbolNr = kDemoStartSymbol, landmarks.back().SymbolNr = kDemoFinishSymbol;
    SaveLandmarkSet(db, kDemoLandmarkSetName, landmarks, bf, PosDataNow());
    const TPosDataSaved saved = SavePosDataEntry(db, "Lake tour", std::move(table), bf, PosDataNow());
    result.TrackRows = saved.Rows;
    result.Positioned = positioning.Assign(db);

    step(80, kMapName);
    // Counts the time-zone map when its import returns a positive number, plus 1 when the demo map
    // was stored.
    result.Maps = (ImportTimeZoneMap(db, homeDir) > 0 ? 1 : 0) + StoreDemoMap(db, material);

    step(90, "thumbnails");
    std::vector<TThumbRecord> thumbs;
    // The index is saved only when the refresh succeeds, but the thumbnail count is reported
    // either way.
    if (RefreshThumbnails(db, thumbs, work.string() + "/")) SaveThumbnailIndex(db, thumbs);
    result.Thumbnails = static_cast<int>(thumbs.size());

    // A slide show of the photos in the order they were taken, so that the
    // player has something to show from the first start.
    TSlideShow show;
    show.Settings.Delay = 4;
    show.Settings.ShowTitles = true;
    show.Settings.AdjustSize = true;
    show.Settings.GeoMap = true;
    for (const TAvailablePhoto& photo : AvailablePhotos(db, thumbs)) show.Rows.push_back(SlideRowOf(db, photo.Entry));
    // A slide show is saved only when at least one photo is available.
    if (!show.Rows.empty()) {
        SaveSlideShowScript(db, show, kDemoSlideShowName, PosDataNow());
        result.SlideShows = 1;
    }
    db.SetDBName("");
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing once the database is complete.
    fs::remove_all(work, ec);
    step(100, "");
    return result;
}

}  // namespace velmora
