// Photo positions from real NMEA logs beside exiftool's -geotag on the same
// photos, track and time shift. Where both give a position they agree
// within 1e-6 degrees. Skipped when exiftool is not installed (the project's
// install script installs it) or the sample folder is absent.
//
// The differences that remain are of rule, not of arithmetic, and are
// counted rather than compared:
//  - Velmora pairs a photo only when a point lies within the tolerance
//    (600 s here, the largest the window offers) on each side; exiftool
//    interpolates across gaps of up to 30 minutes and extrapolates up to 30
//    minutes beyond the ends.
//  - Velmora reads NMEA times to the whole second ("HHmmss"); a log with
//    fractions (".379") gives exiftool points up to a second later. At the
//    walking speed of that log it moves the position by far less than 1e-6°.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "Geotagging.h"
#include "Imaging.h"
#include "NmeaImport.h"
#include "OleDate.h"
#include "TBabelfish2000.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

fs::path NmeaFolder() {
    if (const char* env = std::getenv("VELMORA_SHARED_DATA"); env && *env) return fs::path(env) / "nmea";
    return fs::path(VELMORA_SHARED_DATA) / "nmea";
}

bool HaveExiftool() {
    return std::system("exiftool -ver >/dev/null 2>&1") == 0;
}

std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// "YYYY:MM:DD HH:NN:SS" as EXIF writes it.
std::string ExifTime(double day) {
    TDateParts p;
    DecodeOleDate(day, p);
    char text[32];
    std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                  p.Second);
    return text;
}

struct TPeerPosition {
    double Lat = NAN, Long = NAN;
};

// exiftool's positions by file name (NaN where it gave none).
// `zone` is the camera's ("+02:00"), `extra` further options (-geosync).
std::map<std::string, TPeerPosition> ExiftoolGeotag(const fs::path& dir, const fs::path& log,
                                                    const std::string& zone = "+00:00",
                                                    const std::string& extra = "") {
    const std::string tag = "TZ=UTC exiftool -q -q -geotag " + Quoted(log.string()) + " '-geotime<${DateTimeOriginal}" +
                            zone + "' " + extra + " -overwrite_original " + Quoted(dir.string()) +
                            " >/dev/null 2>&1";
    std::system(tag.c_str());
    const fs::path csv = dir / "positions.csv";
    const std::string read = "exiftool -q -n -csv -GPSLatitude -GPSLongitude -ext jpg " + Quoted(dir.string()) +
                             " > " + Quoted(csv.string()) + " 2>/dev/null";
    std::system(read.c_str());
    std::map<std::string, TPeerPosition> result;
    std::istringstream lines(ReadAll(csv));
    std::string line;
    std::getline(lines, line);  // SourceFile,GPSLatitude,GPSLongitude
    while (std::getline(lines, line)) {
        std::vector<std::string> f;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) f.push_back(cell);
        TPeerPosition p;
        if (f.size() >= 3 && !f[1].empty() && !f[2].empty()) {
            p.Lat = std::atof(f[1].c_str());
            p.Long = std::atof(f[2].c_str());
        }
        if (!f.empty()) result[fs::path(f[0]).filename().string()] = p;
    }
    return result;
}

// Photos with these capture times (EXIF DateTimeOriginal, camera clock),
// written by exiftool; false when it fails.
bool WritePhotos(const fs::path& dir, const std::map<std::string, double>& times) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(TBitmap(16, 16, 3), 85);
    std::string args;
    for (const auto& [name, time] : times) {
        std::ofstream((dir / name).string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
        args += "-DateTimeOriginal=" + ExifTime(time) + "\n-overwrite_original\n" + (dir / name).string() +
                "\n-execute\n";
    }
    std::ofstream(dir / "args.txt") << args;
    return std::system(("exiftool -q -q -@ " + Quoted((dir / "args.txt").string()) + " >/dev/null 2>&1").c_str()) ==
           0;
}

struct TAgreement {
    int Both = 0, OnlyPeer = 0, OnlyUs = 0;
};

// Our positions (each photo's time made UTC by `utc`, tolerance 600 s)
// beside the peer's: within 1e-6 degrees where both assign.
TAgreement Compare(const std::vector<TTrackPoint>& track, const std::map<std::string, double>& photos,
                   const std::map<std::string, TPeerPosition>& peer, const std::function<double(double)>& utc) {
    TAgreement a;
    for (const auto& [name, camera] : photos) {
        const double time = utc(camera);
        TTrackPoint ours;
        const int row = PairPhotoWithTrack(track, time, 0, 600);
        const bool weAssign = row > 0 && InterpolateTrack(track, row, time, 0, ours);
        const auto it = peer.find(name);
        const bool theyAssign = it != peer.end() && !std::isnan(it->second.Lat);
        if (weAssign && theyAssign) {
            ++a.Both;
            EXPECT_NEAR(ours.Lat, it->second.Lat, 1e-6) << name << " at " << ExifTime(time);
            EXPECT_NEAR(ours.Long, it->second.Long, 1e-6) << name << " at " << ExifTime(time);
        } else if (theyAssign) {
            ++a.OnlyPeer;
        } else if (weAssign) {
            ++a.OnlyUs;
        }
    }
    return a;
}

TEST(GeotagPeer, PositionsAgreeWithExiftoolWhereBothAssign) {
    if (!fs::exists(NmeaFolder())) GTEST_SKIP() << "sample folder absent: " << NmeaFolder();
    if (!HaveExiftool()) GTEST_SKIP() << "exiftool is not installed (libimage-exiftool-perl)";
    TBabelfish2000 bf("velmora");
    bf.LoadTranslations(ReadAll(fs::path(VELMORA_SOURCE_DIR) / "data" / "velmora.language.english"));

    for (const char* logName : {"gpsbabel__track_nmea.nmea", "nmeaparser__NmeaSampleData_head3121.txt"}) {
        SCOPED_TRACE(logName);
        const fs::path log = NmeaFolder() / logName;
        const std::vector<TTrackPoint> track = TrackFromTable(ImportNmeaFile(log.string()), bf);
        ASSERT_GT(track.size(), 10u);

        // Sixty photos spread over the track and 10 s beyond its ends, at all
        // kinds of fractions between points.
        const fs::path dir = fs::temp_directory_path() / ("velmora-geotag-peer-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const double margin = 10.0 / 86400, first = track.front().Time - margin, last = track.back().Time + margin;
        std::map<std::string, double> photos;
        for (int k = 0; k < 60; ++k) {
            const double t = first + (last - first) * k / 59;
            char name[32];
            std::snprintf(name, sizeof name, "p%03d.jpg", k);
            photos[name] = std::round(t * 86400) / 86400;  // EXIF holds whole seconds
        }
        ASSERT_TRUE(WritePhotos(dir, photos));
        const auto peer = ExiftoolGeotag(dir, log);
        const TAgreement a = Compare(track, photos, peer, [](double t) { return t; });
        const int both = a.Both, onlyPeer = a.OnlyPeer, onlyUs = a.OnlyUs;
        std::printf("%s: %d photos positioned by both, %d by exiftool only, %d by Velmora only\n", logName, both,
                    onlyPeer, onlyUs);
        EXPECT_GE(both, 40);
        EXPECT_EQ(onlyUs, 0);
        fs::remove_all(dir);
    }
}

// A camera two hours east of UTC whose clock gains 90 seconds over the log,
// synchronised at two photos of the GPS display: Velmora's clock and
// exiftool's -geosync give the same positions.
TEST(GeotagPeer, ZoneAndClockDriftAgreeWithExiftoolGeosync) {
    const fs::path log = NmeaFolder() / "nmeaparser__NmeaSampleData_head3121.txt";
    if (!fs::exists(log)) GTEST_SKIP() << "sample folder absent: " << NmeaFolder();
    if (!HaveExiftool()) GTEST_SKIP() << "exiftool is not installed (libimage-exiftool-perl)";
    TBabelfish2000 bf("velmora");
    bf.LoadTranslations(ReadAll(fs::path(VELMORA_SOURCE_DIR) / "data" / "velmora.language.english"));
    const std::vector<TTrackPoint> track = TrackFromTable(ImportNmeaFile(log.string()), bf);
    ASSERT_GT(track.size(), 10u);

    constexpr double kSec = 1.0 / 86400;
    const double start = track.front().Time, end = track.back().Time;
    // The camera's reading of UTC time t: local, and 90 s fast by the end.
    auto camera = [&](double t) { return t + 7200 * kSec + 90 * kSec * (t - start) / (end - start); };
    TCameraClock clock;
    clock.ZoneSeconds = 7200;
    clock.Syncs = {{std::round(camera(start) * 86400) / 86400, start}, {std::round(camera(end) * 86400) / 86400, end}};

    const fs::path dir = fs::temp_directory_path() / ("velmora-geosync-peer-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::map<std::string, double> photos;  // camera times
    for (int k = 0; k < 40; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "s%03d.jpg", k);
        photos[name] = std::round(camera(start + (end - start) * k / 39) * 86400) / 86400;
    }
    ASSERT_TRUE(WritePhotos(dir, photos));
    std::string sync;
    for (const TClockSync& s : clock.Syncs)
        sync += " " + Quoted("-geosync=" + ExifTime(s.Utc) + "Z@" + ExifTime(s.Camera) + "+02:00");
    const auto peer = ExiftoolGeotag(dir, log, "+02:00", sync);
    const TAgreement a = Compare(track, photos, peer, [&clock](double t) { return clock.ToUtc(t); });
    const int both = a.Both, onlyUs = a.OnlyUs;
    std::printf("zone and drift: %d photos positioned by both, %d by Velmora only\n", both, onlyUs);
    EXPECT_GE(both, 38);
    EXPECT_EQ(onlyUs, 0);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace velmora
