// slideshow_bench: advancing by key through a slide show of 100 slides of
// 24-megapixel photos (6000 x 4000, ten different photos) on a 1920 x 1080
// screen, fitted to the screen and at scale 1. Each key press is timed until
// the new slide has been painted; between presses the "viewer" looks at the
// slide for --pause milliseconds (default 400), during which the player
// decodes the next slide ahead. A pass with no pause shows the case of keys
// pressed faster than photos decode. The database is made by a child
// process, so the peak memory printed is the player's alone.
//
//   QT_QPA_PLATFORM=offscreen slideshow_bench [--pause MS] [--keep DIR]
//
// Prints figures only; asserts nothing about time.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "BenchPhoto.h"
#include "BenchSupport.h"
#include "DocumentKinds.h"
#include "Imaging.h"
#include "KVL_GeoDB.h"
#include "ScriptedPrompt.h"
#include "SlideDecoder.h"
#include "SlideShowScript.h"
#include "TBabelfish2000.h"
#include "TFrmSlideSHow.h"

namespace {

namespace fs = std::filesystem;
using namespace velmora;

constexpr int kPhotos = 10;
constexpr int kSlides = 100;
constexpr int kWidth = 6000, kHeight = 4000;

// The database of ten photos, made in a child so that its encoders' memory
// stays out of the figures.
bool MakeDatabase(const fs::path& base) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        TGeoDB db;
        db.SetDBName(base.string());
        TBitmap photo = bench::MakePhoto(kWidth, kHeight);
        for (int i = 0; i < kPhotos; ++i) {
            // Each photo a little different, so no decoder result is reused.
            for (int y = 0; y < kHeight; y += 97) std::memset(photo.Row(y), 20 * i, photo.RowBytes() / 3);
            TMemoryStream s;
            s.Data = EncodeJpeg(photo, 90);
            TEntryFields f;
            f.Tag = btPhoto;
            db.AddBlobFromStream("photo_" + std::to_string(i) + ".jpg", s, f, TBlobHeader{});
            std::fprintf(stderr, "\rphoto %d of %d (%zu bytes)", i + 1, kPhotos, s.Data.size());
        }
        std::fprintf(stderr, "\n");
        db.SetDBName("");
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// CPU milliseconds of the calling thread: on a shared machine the work a key
// press costs shows here even when the wall clock waits for other programs.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

struct TPass {
    std::vector<double> Ms;
    std::vector<double> CpuMs;  // of the interface thread
    int Ahead = 0;  // key presses whose slide the worker had decoded ahead
    void Print(const char* what, int pause) const {
        std::vector<double> sorted = Ms;
        std::sort(sorted.begin(), sorted.end());
        const auto at = [&](double q) { return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * sorted.size()))]; };
        std::printf("%-22s pause %4d ms: slowest %6.1f ms, 95th percentile %6.1f ms, median %6.1f ms (%zu key presses, %d decoded ahead)\n",
                    what, pause, sorted.back(), at(0.95), at(0.5), sorted.size(), Ahead);
        std::printf("%-22s   interface thread CPU per key press: slowest %6.1f ms, 95th percentile %6.1f ms\n", "",
                    Percentile(CpuMs, 1.0), Percentile(CpuMs, 0.95));
    }
};

TPass Run(TFrmSlideSHow& player, TSlideShow& show, bool adjust, int pause) {
    show.Settings.AdjustSize = adjust;
    player.Play(show, 1);
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    TPass pass;
    const int ahead = player.DecodedAhead();
    for (int k = 1; k < kSlides; ++k) {
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < pause) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        const int painted = player.Picture().PaintCount();
        QElapsedTimer t;
        const double cpu = ThreadCpuMs();
        t.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
        QApplication::sendEvent(&player, &press);
        while (player.Picture().PaintCount() == painted) QApplication::processEvents();
        pass.Ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        pass.CpuMs.push_back(ThreadCpuMs() - cpu);
    }
    pass.Ahead = player.DecodedAhead() - ahead;
    player.close();
    return pass;
}

std::string LoadAverage() {
    FILE* f = std::fopen("/proc/loadavg", "r");
    char line[128] = "?\n";
    if (f != nullptr) {
        if (std::fgets(line, sizeof line, f) == nullptr) std::strcpy(line, "?\n");
        std::fclose(f);
    }
    return line;
}

}  // namespace

int main(int argc, char* argv[]) {
    int pause = 400;
    fs::path keep;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--pause") == 0) pause = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--keep") == 0) keep = argv[i + 1];
    }
    const fs::path dir = keep.empty() ? fs::temp_directory_path() / ("slideshow_bench." + std::to_string(getpid())) : keep;
    fs::create_directories(dir);
    const fs::path base = dir / "slides";
    if (!fs::exists(base.string() + ".kvlgds") && !MakeDatabase(base)) {
        std::fprintf(stderr, "slideshow_bench: the database could not be made\n");
        return 1;
    }
    QApplication app(argc, argv);
    TGeoDB db;
    db.SetDBName(base.string());
    TBabelfish2000 bf("Velmora");
    TScriptedPrompt prompt;
    TSlideShow show;
    show.Settings.Automatic = false;
    show.Settings.Loop = false;
    for (int k = 0; k < kSlides; ++k) show.Rows.push_back(SlideRowOf(db, 1 + k % kPhotos));
    TFrmSlideSHow player(bf, db, prompt, dir.string() + "/");
    player.SetDisplaySize(QSize(1920, 1080));

    std::printf("%d slides of %d photos of %d x %d pixels (%.1f MB of JPEG each), screen 1920 x 1080\n", kSlides,
                kPhotos, kWidth, kHeight, static_cast<double>(fs::file_size(base.string() + ".kvlgdd")) / kPhotos / 1e6);
    {
        TMemoryStream stream;
        TBlobHeader header;
        db.RetrieveBLOB(1, stream, header);
        for (const bool adjust : {true, false}) {
            const double cpu = ThreadCpuMs();
            const auto start = bench::Clock::now();
            DecodeSlide(stream.Data.data(), stream.Data.size(), "photo_0.jpg", 1920, 1080, adjust);
            std::printf("one slide decoded %-15s %6.1f ms CPU, %6.1f ms wall\n", adjust ? "to fit:" : "at scale 1:",
                        ThreadCpuMs() - cpu, bench::Seconds(start) * 1e3);
        }
    }
    Run(player, show, true, pause).Print("fitted to the screen", pause);
    Run(player, show, false, pause).Print("at scale 1", pause);
    Run(player, show, true, 0).Print("fitted to the screen", 0);
    std::printf("peak memory of the player: %.0f MB\n", bench::PeakMb());
    std::printf("CPU seconds of the player (both threads): %.1f; load average of the machine: %s", bench::CpuSeconds(RUSAGE_SELF),
                LoadAverage().c_str());
    db.SetDBName("");
    if (keep.empty()) fs::remove_all(dir);
    return 0;
}
