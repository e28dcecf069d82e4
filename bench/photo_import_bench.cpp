// photo_import_bench: imports N generated photos as scaled copies of 1000
// pixels with their originals, then makes the thumbnails and saves their
// index, all into a fresh database, and prints photos per second and the peak
// memory. In the same run it times peers doing the same imaging work on the
// same files, when they are on PATH (each is skipped with a note otherwise):
//
//   vipsthumbnail  1000-pixel copy, then the 120-pixel thumbnail from it;
//                  many files per process, two processes (two cores)
//   convert        ImageMagick, -define jpeg:size= twice the target, the
//                  1000-pixel copy at quality 85 and the 120-pixel thumbnail
//   djpeg          -scale 1/4 to /dev/null: decoding alone, the practical limit
//
// Peers run as two parallel processes, as the import uses two workers on the
// two cores. The peers for a developer machine (not installed by the project):
//
//   apt-get install -y libvips-tools imagemagick libjpeg-turbo-progs
//
// The photos are generated once into --dir and reused when present; their
// generation runs in a child process so that it stays out of the peak memory.
// Prints figures only; asserts nothing about time.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "Imaging.h"
#include "KVL_GeoDB.h"
#include "PhotoImport.h"
#include "PhotoImportList.h"
#include "ThumbnailIndex.h"

namespace {

namespace fs = std::filesystem;
using namespace velmora::bench;

constexpr const char* kUsage =
    "usage: photo_import_bench [--photos N] [--megapixels M] [--dir DIR] [--no-peers]\n"
    "  --photos N      photos to import (default 200)\n"
    "  --megapixels M  size of the generated photos, 4:3 (default 12: 4000 x 3000)\n"
    "  --dir DIR       where photos are generated once and reused, and where the\n"
    "                  database and the peers' output go (default /tmp/velmora-photo-bench)\n"
    "  --no-peers      time the import only\n"
    "A database's data file holds at most 2 GiB: originals of 12 megapixels fill it\n"
    "after about 400 photos, so larger counts need a smaller --megapixels.\n"
    "Peers timed when on PATH (skipped with a note otherwise):\n"
    "  apt-get install -y libvips-tools imagemagick libjpeg-turbo-progs\n";

// A photo-like picture: broad gradients and shading, some texture and sensor
// noise, so that it compresses as a camera file does (a few MB at 12 MP).
velmora::TBitmap MakePhoto(int w, int h, unsigned seed) {
    velmora::TBitmap b(w, h, 3);
    std::mt19937 rng(seed);
    const double fx = 0.002 + (seed % 7) * 0.0007, fy = 0.003 + (seed % 5) * 0.0006;
    std::vector<double> cx(static_cast<size_t>(w)), cy(static_cast<size_t>(h));
    for (int x = 0; x < w; ++x) cx[static_cast<size_t>(x)] = std::sin(x * fx + seed);
    for (int y = 0; y < h; ++y) cy[static_cast<size_t>(y)] = std::cos(y * fy + seed * 0.5);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = b.Row(y);
        for (int x = 0; x < w; ++x) {
            const double s = cx[static_cast<size_t>(x)] * cy[static_cast<size_t>(y)];
            const uint32_t r = rng();
            const int noise = static_cast<int>(r % 29) - 14;
            const int texture = static_cast<int>((x ^ y) >> 3 & 15) - 8;
            row[x * 3] = static_cast<uint8_t>(std::clamp(int(128 + 100 * s) + noise + texture, 0, 255));
            row[x * 3 + 1] =
                static_cast<uint8_t>(std::clamp(x * 220 / w + 20 + noise + static_cast<int>(r >> 27), 0, 255));
            row[x * 3 + 2] = static_cast<uint8_t>(std::clamp(y * 200 / h + 30 + noise - texture, 0, 255));
        }
    }
    return b;
}

std::string PhotoPath(const std::string& dir, int i) {
    char name[32];
    std::snprintf(name, sizeof name, "photo_%05d.jpg", i + 1);
    return dir + name;
}

// Writes the photos that are missing, on all cores, in a child process.
bool GeneratePhotos(const std::string& dir, int count, int w, int h) {
    std::vector<int> missing;
    for (int i = 0; i < count; ++i) {
        std::error_code ec;
        if (fs::file_size(PhotoPath(dir, i), ec) == 0 || ec) missing.push_back(i);
    }
    if (missing.empty()) return true;
    std::printf("generating %zu photos of %d x %d in %s ...\n", missing.size(), w, h, dir.c_str());
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        std::atomic<size_t> next{0};
        std::atomic<bool> failed{false};
        const auto work = [&] {
            for (size_t k; (k = next++) < missing.size();) {
                try {
                    const int i = missing[k];
                    const std::vector<uint8_t> jpeg = velmora::EncodeJpeg(MakePhoto(w, h, unsigned(i) + 1), 90);
                    const std::string path = PhotoPath(dir, i);
                    std::ofstream(path + ".part", std::ios::binary)
                        .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
                    fs::rename(path + ".part", path);
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "generate: %s\n", e.what());
                    failed = true;
                }
            }
        };
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) threads.emplace_back(work);
        for (auto& t : threads) t.join();
        std::_Exit(failed ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs the per-half scripts side by side; returns the seconds or -1.
double RunHalves(const std::string& workDir, const std::string& name, const std::vector<std::string>& halves,
                 double& cpuSeconds) {
    const std::string failed = workDir + name + ".failed";
    fs::remove(failed);
    std::string all;
    for (size_t k = 0; k < halves.size(); ++k) {
        const std::string script = workDir + name + "_" + std::to_string(k) + ".sh";
        std::ofstream(script) << "set -e\n" << halves[k];
        all += "{ sh " + Quoted(script) + " || echo failed >" + Quoted(failed) + "; } & ";
    }
    const std::string command = "{ " + all + "wait; } 2>" + Quoted(workDir + name + ".log");
    const double cpu = CpuSeconds(RUSAGE_CHILDREN);
    const auto start = Clock::now();
    const int rc = std::system(command.c_str());
    const double seconds = Seconds(start);
    cpuSeconds = CpuSeconds(RUSAGE_CHILDREN) - cpu;
    // `wait` drops the children's status, hence the marker file.
    return rc != 0 || fs::exists(failed) ? -1 : seconds;
}

struct TPeer {
    std::string Name;
    double PhotosPerSecond = 0;
    double CpuMsPerPhoto = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // progress shows when piped
    int photos = 200;
    double megapixels = 12;
    std::string dir = "/tmp/velmora-photo-bench";
    bool peers = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--photos" && i + 1 < argc) {
            photos = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--megapixels" && i + 1 < argc) {
            megapixels = std::clamp(std::atof(argv[++i]), 0.1, 50.0);
        } else if (a == "--dir" && i + 1 < argc) {
            dir = argv[++i];
        } else if (a == "--no-peers") {
            peers = false;
        } else {
            std::fputs(kUsage, a == "--help" || a == "-h" ? stdout : stderr);
            return a == "--help" || a == "-h" ? 0 : 2;
        }
    }
    if (dir.empty() || dir.back() != '/') dir += '/';
    const int width = static_cast<int>(std::lround(std::sqrt(megapixels * 1e6 * 4 / 3)));
    const int height = width * 3 / 4;
    const std::string photoDir = dir + "photos_" + std::to_string(width) + "x" + std::to_string(height) + "/";
    const std::string runDir = dir + "run/";
    try {
        fs::create_directories(photoDir);
        if (!GeneratePhotos(photoDir, photos, width, height)) {
            std::fprintf(stderr, "photo_import_bench: generating the photos failed\n");
            return 1;
        }
        std::vector<std::string> files;
        uintmax_t bytes = 0;
        for (int i = 0; i < photos; ++i) {
            files.push_back(PhotoPath(photoDir, i));
            bytes += fs::file_size(files.back());
        }
        std::printf("%d photos of %d x %d, %.2f MB each on average; %u cores\n", photos, width, height,
                    double(bytes) / photos / 1e6, std::thread::hardware_concurrency());

        // The import into a fresh database.
        fs::remove_all(runDir);
        fs::create_directories(runDir + "work");
        const std::string workDir = runDir + "work/";
        double importSeconds = 0, thumbSeconds = 0, saveSeconds = 0;
        const double cpuBefore = CpuSeconds(RUSAGE_SELF);
        int imported = 0;
        size_t thumbnails = 0;
        {
            velmora::TGeoDB db("GeoDB1");
            db.SetDBName(runDir + "bench");
            velmora::TImportOptions options;
            options.Scaling = velmora::isScaledAndOriginals;
            options.PixelSize = 1000;
            std::vector<velmora::TImportRow> rows;
            velmora::AddImportFiles(rows, files, options);

            auto start = Clock::now();
            const velmora::TImportResult result = velmora::ImportPhotos(db, rows, options, workDir);
            importSeconds = Seconds(start);
            imported = result.Imported;
            if (!result.Error.empty())
                std::fprintf(stderr, "import stopped at %s: %s\n", result.StoppedAt.c_str(), result.Error.c_str());

            start = Clock::now();
            std::vector<velmora::TThumbRecord> records = velmora::LoadThumbnailIndex(db);
            velmora::RefreshThumbnails(db, records, workDir);
            thumbSeconds = Seconds(start);
            thumbnails = records.size();
            start = Clock::now();
            velmora::SaveThumbnailIndex(db, records);
            db.SetDBName("");
            saveSeconds = Seconds(start);
        }
        // The import reads each photo's own metadata on its workers; this is
        // that reading alone, one photo after another.
        {
            const auto start = Clock::now();
            int placed = 0;
            for (const std::string& file : files) placed += velmora::ReadPhotoOwnMetadata(file).Position ? 1 : 0;
            std::printf("metadata of their own (capture time, GPS, IPTC/XMP): %.2f ms per photo, serially; "
                        "%d with a position\n",
                        Seconds(start) * 1000 / photos, placed);
        }
        const double total = importSeconds + thumbSeconds + saveSeconds;
        const double ours = photos / total;
        const double ourCpuMs = (CpuSeconds(RUSAGE_SELF) - cpuBefore) * 1000 / photos;
        std::printf("\nvelmora: %d imported, %zu thumbnails, %.2f s: import %.2f s, thumbnails %.2f s, "
                    "index and close %.2f s\n",
                    imported, thumbnails, total, importSeconds, thumbSeconds, saveSeconds);
        std::printf("velmora:       %8.2f photos/s, %6.1f CPU ms per photo; peak memory (VmHWM) %.1f MB\n", ours,
                    ourCpuMs, PeakMb());
        if (!peers) return 0;

        // The peers on the same files, two processes each.
        const std::string peerDir = runDir + "peers/";
        std::vector<TPeer> results;
        const auto halves = [&](const std::function<std::string(size_t first, size_t last)>& part) {
            const size_t mid = files.size() / 2;
            std::vector<std::string> out{part(0, mid), part(mid, files.size())};
            if (mid == 0) out.erase(out.begin());
            return out;
        };
        double cpu = 0;
        const auto report = [&](const std::string& name, double seconds) {
            if (seconds <= 0) {
                std::printf("%-14s failed (see %s%s.log)\n", name.c_str(), peerDir.c_str(), name.c_str());
                return;
            }
            results.push_back({name, photos / seconds, cpu * 1000 / photos});
            std::printf("%-14s %8.2f photos/s, %6.1f CPU ms per photo (%.2f s)\n", (name + ":").c_str(),
                        photos / seconds, cpu * 1000 / photos, seconds);
        };

        if (OnPath("vipsthumbnail")) {
            const std::string out = peerDir + "vips/";
            fs::create_directories(out);
            report("vipsthumbnail", RunHalves(peerDir, "vipsthumbnail", halves([&](size_t a, size_t b) {
                std::string big = "vipsthumbnail -s 1000 -o " + Quoted(out + "%s.jpg[Q=85]");
                std::string small = "vipsthumbnail -s 120 -o " + Quoted(out + "thumb_%s.jpg[Q=85]");
                for (size_t k = a; k < b; ++k) {
                    big += ' ';
                    big += Quoted(files[k]);
                    small += ' ';
                    small += Quoted(out + fs::path(files[k]).filename().string());
                }
                return big + "\n" + small + "\n";
            }), cpu));
        } else {
            std::printf("vipsthumbnail: not on PATH, skipped\n");
        }

        if (OnPath("convert")) {
            const std::string out = peerDir + "magick/";
            fs::create_directories(out);
            report("convert", RunHalves(peerDir, "convert", halves([&](size_t a, size_t b) {
                std::string s;
                for (size_t k = a; k < b; ++k) {
                    const std::string copy = out + fs::path(files[k]).filename().string();
                    const std::string thumb = out + "thumb_" + fs::path(files[k]).filename().string();
                    s += "convert -define jpeg:size=2000x2000 " + Quoted(files[k]) +
                         " -resize 1000x1000 -quality 85 " + Quoted(copy) + "\n";
                    s += "convert -define jpeg:size=240x240 " + Quoted(copy) + " -resize 120x120 -quality 85 " +
                         Quoted(thumb) + "\n";
                }
                return s;
            }), cpu));
        } else {
            std::printf("convert: not on PATH, skipped\n");
        }

        double limit = 0, limitCpu = 0;
        if (OnPath("djpeg")) {
            report("djpeg 1/4", RunHalves(peerDir, "djpeg", halves([&](size_t a, size_t b) {
                std::string s;
                for (size_t k = a; k < b; ++k) s += "djpeg -scale 1/4 -outfile /dev/null " + Quoted(files[k]) + "\n";
                return s;
            }), cpu));
            if (!results.empty() && results.back().Name == "djpeg 1/4") {
                limit = results.back().PhotosPerSecond;
                limitCpu = results.back().CpuMsPerPhoto;
            }
        } else {
            std::printf("djpeg: not on PATH, skipped\n");
        }

        // By wall time, and by CPU time (what a machine shared with other
        // work still measures fairly).
        std::printf("\n%-24s %10s %10s\n", "", "wall", "CPU");
        for (const TPeer& p : results) {
            if (p.Name == "vipsthumbnail" || p.Name == "convert")
                std::printf("%-24s %9.2fx %9.2fx%s\n", ("velmora / " + p.Name + ":").c_str(),
                            ours / p.PhotosPerSecond, p.CpuMsPerPhoto / ourCpuMs,
                            p.Name == "vipsthumbnail" ? "  (target >= 1.2x)" : "");
        }
        if (limit > 0)
            std::printf("%-24s %9.0f%% %9.0f%%  (target >= 70%%)\n", "velmora / decode limit:", 100 * ours / limit,
                        100 * limitCpu / ourCpuMs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "photo_import_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
