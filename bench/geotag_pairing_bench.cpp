// geotag_pairing_bench: pairs 10,000 photos with a 200,000-point track as
// the track-data window does, once through the sorted time index and once
// through the plain scan over every point, in the same run, and then writes
// the 10,000 positions into a database (the assign command). Prints figures
// only; asserts nothing.
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "DocumentKinds.h"
#include "Geotagging.h"
#include "KVL_GeoDB.h"
#include "ScriptedPrompt.h"
#include "TBabelfish2000.h"

namespace {

namespace fs = std::filesystem;
using namespace velmora;
using namespace velmora::bench;

constexpr double kSecond = 1.0 / 86400;
constexpr int kPoints = 200000;
constexpr int kPhotos = 10000;
constexpr double kStart = 46000.0;

// A point a second, with a pause of a few minutes now and then.
std::vector<TTrackPoint> MakeTrack(std::mt19937& random) {
    std::vector<TTrackPoint> track(kPoints);
    std::uniform_int_distribution<int> pause(0, 999);
    double t = kStart;
    for (int i = 0; i < kPoints; ++i) {
        t += (pause(random) == 0 ? 300 : 1) * kSecond;
        track[static_cast<size_t>(i)] = {t, 60 + i * 1e-6, 24 + i * 1e-6, 20};
    }
    return track;
}

}  // namespace

int main() {
    std::mt19937 random(7);
    const std::vector<TTrackPoint> track = MakeTrack(random);
    std::uniform_real_distribution<double> when(kStart - 600 * kSecond, track.back().Time + 600 * kSecond);
    std::vector<double> photos(kPhotos);
    for (double& p : photos) p = when(random);

    auto start = Clock::now();
    const TTrackTimeIndex index(track);
    std::vector<int> fast(kPhotos);
    for (int i = 0; i < kPhotos; ++i) fast[static_cast<size_t>(i)] = index.Pair(photos[static_cast<size_t>(i)], 0, 120);
    const double indexed = Seconds(start);

    start = Clock::now();
    int differ = 0;
    for (int i = 0; i < kPhotos; ++i)
        if (PairPhotoWithTrack(track, photos[static_cast<size_t>(i)], 0, 120) != fast[static_cast<size_t>(i)]) ++differ;
    const double scanned = Seconds(start);

    // The positions written by the command the windows use.
    const fs::path dir = fs::temp_directory_path() / "velmora-geotag-bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    TGeoDB db;
    db.SetDBName((dir / "photos").string());
    std::vector<TPhotoFix> fixes;
    {
        TMemoryStream bytes;
        bytes.Data.assign(16, 0);
        db.SetLazyWrite(true);
        for (int i = 0; i < kPhotos; ++i) {
            TEntryFields fields;
            fields.Tag = btPhoto;
            const std::string name = "photo_" + std::to_string(i) + ".jpg";
            db.AddBlobFromStream(name, bytes, fields, TBlobHeader{});
            const int row = fast[static_cast<size_t>(i)];
            if (row > 0) fixes.push_back({name, track[static_cast<size_t>(row) - 1].Lat,
                                          track[static_cast<size_t>(row) - 1].Long, std::nullopt});
        }
        db.SetLazyWrite(false);
    }
    TScriptedPrompt prompt;
    TBabelfish2000 bf("Velmora");
    start = Clock::now();
    const int written = AssignPhotoFixes(db, fixes, prompt, bf);
    const double assigned = Seconds(start);
    db.SetDBName("");
    fs::remove_all(dir);

    std::printf("pairing %d photos over %d points\n", kPhotos, kPoints);
    std::printf("  sorted time index : %8.3f s (index built and every photo paired)\n", indexed);
    std::printf("  plain scan        : %8.3f s (%.0f times slower; %d answers differ)\n", scanned,
                indexed > 0 ? scanned / indexed : 0.0, differ);
    std::printf("assigning %d positions: %.3f s\n", written, assigned);
    std::printf("pairing and assigning with the index: %.3f s (target: under 1 s)\n", indexed + assigned);
    return 0;
}
