/*
 * Fills an open TGeoDB with the track-data fixture. Each requested photo second becomes a
 * generated 320x240 JPEG photo entry, dated that many seconds after WalkStart(), followed at once
 * by a 120x90 thumbnail named from the photo's ItemId. Next come the six-point walk, stored as
 * position data, and optionally a map picture written into `dir` with a Miller-cylindrical
 * calibration stored as a map. Photo entry numbers collect in Photos, the walk's entry goes to
 * Track and the calibration entry to MapCal.
 */
#include "TrackDataFixture.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "CalibrationFile.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "Imaging.h"
#include "KVL_GeoDB.h"
#include "OleDate.h"
#include "PosDataEntry.h"
#include "StoredMaps.h"

namespace velmora::test {

namespace {

// One second as a fraction of a day, since OLE dates count days: WalkStart() + 30 * kSecond is
// 12:00:30.
constexpr double kSecond = 1.0 / 86400;

// A picture with some structure, so that scaled previews show something.
std::vector<uint8_t> Picture(int width, int height, int hue) {
    TBitmap b(width, height, 3);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = b.Row(y);
        for (int x = 0; x < width; ++x) {
            // Gray lines every 40 pixels; elsewhere red ramps with x and hue, green with y and
            // blue with hue only, each kept within a byte by % 256.
            const bool line = (x % 40 == 0) || (y % 40 == 0);
            row[3 * x + 0] = static_cast<uint8_t>(line ? 90 : (hue * 60 + x * 100 / width) % 256);
            row[3 * x + 1] = static_cast<uint8_t>(line ? 90 : 120 + y * 100 / height);
            row[3 * x + 2] = static_cast<uint8_t>(line ? 90 : (hue * 90) % 256);
        }
    }
    return EncodeJpeg(b, 85);
}

// A map-like image: pale ground, a river, contour rings.
std::vector<uint8_t> MapPicture(int width, int height) {
    TBitmap b(width, height, 3);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = b.Row(y);
        for (int x = 0; x < width; ++x) {
            uint8_t r = 236, g = 232, bl = 214;
            // Distance from a centre at (0.7 width, 0.35 height); pixels whose distance mod 30 is
            // 0 or 1 form 2-pixel rings every 30 pixels.
            const double d = std::hypot(x - width * 0.7, y - height * 0.35);
            if (static_cast<int>(d) % 30 < 2) r = 190, g = 150, bl = 110;
            // The river is an 8-pixel band around a line falling 0.3 pixels per column with a
            // 12-pixel sine wobble; it is tested after the rings, so it paints over them.
            if (std::abs(y - (height * 0.8 - x * 0.3 + 12 * std::sin(x / 25.0))) < 4)
                r = 120, g = 170, bl = 230;
            row[3 * x + 0] = r;
            row[3 * x + 1] = g;
            row[3 * x + 2] = bl;
        }
    }
    return EncodeJpeg(b, 90);
}

TMemoryStream Stream(const std::vector<uint8_t>& bytes) {
    TMemoryStream s;
    s.Data = bytes;
    return s;
}

}  // namespace

double TTrackDataFixture::WalkStart() {
    return EncodeOleDate({2024, 6, 1, 12, 0, 0});
}

void TTrackDataFixture::Build(TGeoDB& db, TBabelfish2000& bf, const std::string& dir,
                              const std::vector<int>& photoSeconds, bool withMap) {
    Photos.clear();
    for (size_t k = 0; k < photoSeconds.size(); ++k) {
        char name[32];
        // Names count from 1 in the order of photoSeconds: k = 0 gives IMG_0001.jpg.
        std::snprintf(name, sizeof name, "IMG_%04d.jpg", static_cast<int>(k) + 1);
        TEntryFields f;
        f.Tag = btPhoto;
        f.DateTime = WalkStart() + photoSeconds[k] * kSecond;
        const int photo =
            db.AddBlobFromStream(name, Stream(Picture(320, 240, static_cast<int>(k))), f, TBlobHeader{});
        Photos.push_back(photo);
        TEntryFields t;
        t.Tag = btThumbnail;
        // The thumbnail uses the same hue k as its photo, so both previews look alike.
        db.AddBlobFromStream(ThumbnailName(db.GetEntry(photo).ItemId),
                             Stream(Picture(120, 90, static_cast<int>(k))), t, TBlobHeader{});
    }
    // Thumbnails moved no photo: entries are only appended.
    TPosDataTable walk;
    for (const char* h : {"###", "Latitude", "Longitude", "Height", "Time"}) walk.AddColumn(h);
    for (int i = 0; i < kWalkPoints; ++i) {
        const int row = walk.AddRow();
        char cell[32];
        walk.SetCell(1, row, std::to_string(i + 1));
        // Each row holds the point's number from 1, latitude and longitude to six decimals, height
        // to one decimal and its time; i = 2 gives 2, 48.005000, 11.008000, 510.0 and WalkStart()
        // + 120 s.
        std::snprintf(cell, sizeof cell, "%.6f", PointLat(i));
        walk.SetCell(2, row, cell);
        std::snprintf(cell, sizeof cell, "%.6f", PointLong(i));
        walk.SetCell(3, row, cell);
        std::snprintf(cell, sizeof cell, "%.1f", PointHeight(i));
        walk.SetCell(4, row, cell);
        walk.SetCell(5, row, FormatOleDate(WalkStart() + i * kWalkStep * kSecond));
    }
    // The walk is stored under the name "walk", dated WalkStart(), and only its entry number is
    // kept.
    Track = SavePosDataEntry(db, "walk", walk, bf, WalkStart()).Entry;
    // Without a map, MapCal keeps whatever value it had.
    if (!withMap) return;

    const int width = 480, height = 360;
    const std::vector<uint8_t> jpeg = MapPicture(width, height);
    const std::string image = dir + "Hills.jpg";
    // The image goes to disk because StoreMap is given a file path; `dir` must end in a separator,
    // or the name runs into it.
    std::ofstream(image, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    TCalibData d;
    d.MapName = "Hills.jpg";
    // These bounds hold every walk point, latitude 48.0 to 48.0125 and longitude 11.0 to 11.02;
    // corners run top-left, bottom-left, bottom-right, top-right.
    const double top = 48.018, bottom = 47.995, left = 10.992, right = 11.032;
    d.Corners = {{{top, left}, {bottom, left}, {bottom, right}, {top, right}}};
    d.NumCalPoints = 3;
    // Three calibration points tie three corners to the image's pixel corners: top-left at (0, 0),
    // bottom-left at (0, height), bottom-right at (width, height).
    d.CalPoints[0] = {top, left, 0, 0};
    d.CalPoints[1] = {bottom, left, 0, height};
    d.CalPoints[2] = {bottom, right, width, height};
    std::string text;
    WriteCalibData(text, true, kCalibIdStored, cmMillerCylindrical, d);
    MapCal = StoreMap(db, "Hills.xml", text, image, d.Corners, WalkStart()).CalEntry;
}

}  // namespace velmora::test
