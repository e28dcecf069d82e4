// geotag_peer_bench: geotags 1,000 photos end to end from a recorded track,
// once with velmora-cli (the photos stored in a database, the track imported,
// then their capture times read and "velmora-cli geotag" run, as processes)
// and once with exiftool's
// -geotag on the same photo files and the same NMEA log, in the same run.
// Prints both times, their ratio and how far the two programs' positions lie
// apart. Prints figures only; asserts nothing. Without exiftool on PATH only
// Velmora's side runs.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "DemoMaterial.h"
#include "DocumentKinds.h"
#include "KVL_GeoDB.h"
#include "NeighbourList.h"

namespace {

namespace fs = std::filesystem;
using namespace velmora;
using namespace velmora::bench;

constexpr int kPhotos = 1000;
constexpr int kTrackSeconds = 4 * 3600;  // a fix a second
constexpr const char* kStart = "2026-06-14 07:00:00";

int Run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string CaptureTime(int seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "2026:06:14 %02d:%02d:%02d", 7 + seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

// A winding track, a fix a second.
std::vector<TDemoFix> Track() {
    std::vector<TDemoFix> track;
    for (int s = 0; s <= kTrackSeconds; ++s)
        track.push_back({s, 60.2 + 0.03 * std::sin(s / 900.0), 24.6 + s * 4e-5, 20 + 10 * std::cos(s / 600.0)});
    return track;
}

// "name -> (lat, lon)" from exiftool's CSV of the files.
std::map<std::string, std::pair<double, double>> ExiftoolPositions(const fs::path& dir) {
    const fs::path csv = dir / "positions.csv";
    Run("exiftool -q -n -csv -GPSLatitude -GPSLongitude " + Quoted((dir / "photos").string()) + " > " +
        Quoted(csv.string()));
    std::map<std::string, std::pair<double, double>> positions;
    std::ifstream in(csv);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::stringstream cells(line);
        std::string file, lat, lon;
        std::getline(cells, file, ',');
        std::getline(cells, lat, ',');
        std::getline(cells, lon, ',');
        if (!lat.empty() && !lon.empty())
            positions[fs::path(file).filename().string()] = {std::atof(lat.c_str()), std::atof(lon.c_str())};
    }
    return positions;
}

}  // namespace

int main() {
    setenv("TZ", "UTC", 1);  // camera clock and receiver in the same zone for both programs
    const fs::path dir = fs::temp_directory_path() / "velmora-geotag-peer-bench";
    fs::remove_all(dir);
    fs::create_directories(dir / "photos");
    setenv("VELMORA_HOME", (dir / "home").c_str(), 1);

    const std::vector<TDemoFix> track = Track();
    {
        std::ofstream((dir / "track.nmea").string(), std::ios::binary) << DemoNmea(track, kStart);
    }
    const std::vector<uint8_t> picture = DemoPhoto(0, 1, 320, 240);
    std::vector<std::string> files;
    for (int i = 0; i < kPhotos; ++i) {
        // Spread over the track, a few before its start and after its end.
        const int at = -300 + static_cast<int>((kTrackSeconds + 600.0) * i / kPhotos) + i % 7;
        char name[32];
        std::snprintf(name, sizeof name, "photo_%04d.jpg", i);
        const std::vector<uint8_t> jpeg = WithExifCaptureTime(picture, CaptureTime(std::max(0, at)));
        const fs::path file = dir / "photos" / name;
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()),
                                                    static_cast<std::streamsize>(jpeg.size()));
        files.push_back(file.string());
    }

    const std::string cli = Quoted(VELMORA_CLI);
    const std::string db = Quoted((dir / "trip").string());
    auto start = Clock::now();
    Run(cli + " db create " + db + " > /dev/null");
    Run(cli + " posdata import-nmea " + db + " " + Quoted((dir / "track.nmea").string()) +
        " --name Track > /dev/null");
    Run(cli + " photos import " + db + " " + Quoted((dir / "photos").string()) + "/*.jpg > /dev/null 2>&1");
    const double stored = Seconds(start);

    // Reading the capture times is part of exiftool's work, so it is timed
    // here too.
    start = Clock::now();
    Run(cli + " photos dates-from-exif " + db + " " + Quoted((dir / "photos").string()) + "/*.jpg > /dev/null");
    Run(cli + " geotag " + db + " --track Track > " + Quoted((dir / "geotag.txt").string()));
    const double velmora = Seconds(start);

    std::printf("geotagging %d photos over a %d-point track (NMEA log)\n", kPhotos, kTrackSeconds + 1);
    std::printf("  velmora-cli: storing photos and track          : %7.3f s (not compared)\n", stored);
    std::printf("  velmora-cli photos dates-from-exif, then geotag : %7.3f s\n", velmora);
    if (!OnPath("exiftool")) {
        std::printf("  exiftool: not installed, skipped\n");
        fs::remove_all(dir);
        return 0;
    }
    start = Clock::now();
    Run("exiftool -q -q -overwrite_original -geotag " + Quoted((dir / "track.nmea").string()) + " " +
        Quoted((dir / "photos").string()));
    const double exiftool = Seconds(start);
    std::printf("  exiftool -geotag                                : %7.3f s (%.1f times Velmora's time)\n", exiftool,
                velmora > 0 ? exiftool / velmora : 0.0);

    // How far apart the two programs put each photo that both placed.
    const auto theirs = ExiftoolPositions(dir);
    TGeoDB geo;
    geo.SetDBName((dir / "trip").string());
    int both = 0, oursOnly = 0;
    double worst = 0;
    for (int n = 1; n <= geo.NumEntries(); ++n) {
        const TGeoDBEntry e = geo.GetEntry(n);
        if (e.ItemType != itBLOB || e.Tag != btPhoto || (e.LowLat == 0 && e.LowLong == 0)) continue;
        const auto it = theirs.find(e.Name);
        if (it == theirs.end()) {
            ++oursOnly;
            continue;
        }
        ++both;
        worst = std::max(worst, NeighbourDistanceKm(e.LowLat, e.LowLong, it->second.first, it->second.second) * 1000);
    }
    geo.SetDBName("");
    std::printf("  placed by both: %d, by Velmora alone: %d, by exiftool alone: %d; largest difference %.2f m\n",
                both, oursOnly, static_cast<int>(theirs.size()) - both, worst);
    std::printf("  (exiftool also places photos taken up to 30 minutes after the track ends; Velmora wants\n"
                "   a point on both sides within its tolerance. Positions are stored as 4-byte floats.)\n");
    if (!std::getenv("VELMORA_BENCH_KEEP")) fs::remove_all(dir);
    return 0;
}
