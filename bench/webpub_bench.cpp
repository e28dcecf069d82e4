// Publishing a web album of many photos: a page, a 1000-pixel image with
// the notice band, a thumbnail and a map picture per photo, from a database
// made of the demo database plus generated photos placed on its map.
// Beside it, vipsthumbnail makes the same two pictures per photo (1000-pixel
// copy and thumbnail) from the same photos in the same run, when on PATH.
//
//   webpub_bench [--photos N] [--megapixels M] [--dir DIR]
#include <QGuiApplication>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchPhoto.h"
#include "BenchSupport.h"
#include "BlobHeaderFields.h"
#include "DemoDatabase.h"
#include "DocumentKinds.h"
#include "KVL_GeoDB.h"
#include "PublishWebAlbum.h"
#include "QtAlbumArtist.h"
#include "ShellFiles.h"
#include "TBabelfish2000.h"

namespace fs = std::filesystem;
using namespace velmora;
using namespace velmora::bench;

int main(int argc, char** argv) {
    // `_IOLBF` makes stdout line-buffered, so each figure appears as soon as its line is printed,
    // even when output goes to a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int photos = 1000;
    double megapixels = 6;
    std::string dir = "/tmp/velmora-webpub-bench";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Every option needs a value after it; an unknown option or a missing value prints the
        // usage and exits with 2. A non-numeric count gives 0 from atoi and is raised to 1, and
        // megapixels are held within 0.1 to 50.
        if (a == "--photos" && i + 1 < argc) photos = std::max(1, std::atoi(argv[++i]));
        else if (a == "--megapixels" && i + 1 < argc) megapixels = std::clamp(std::atof(argv[++i]), 0.1, 50.0);
        else if (a == "--dir" && i + 1 < argc) dir = argv[++i];
        else {
            std::fputs("usage: webpub_bench [--photos N] [--megapixels M] [--dir DIR]\n", stderr);
            return 2;
        }
    }
    // The last argument 0 keeps a QT_QPA_PLATFORM the caller has already set. The variable has to
    // be set before QGuiApplication is constructed on the next line.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    // The folder is emptied first so that the database, photos and output hold only this run's
    // files.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string data = VELMORA_SOURCE_DIR "/data/";
    TBabelfish2000 bf("Velmora");
    bf.LoadTranslations(ReadWholeFile(data + "velmora.language.english"));
    const TDemoResult demo = MakeDemoDatabase(dir + "/db", data, bf);
    TGeoDB db;
    // LazyWrite is switched on before the database is opened and stays on while the generated
    // photos are added. It is switched off again only after the last one.
    db.SetLazyWrite(true);
    // The database is opened under the demo's path minus its last seven characters.
    db.SetDBName(demo.Database.substr(0, demo.Database.size() - 7));
    // Positions of the demo's photos, reused round the album.
    std::vector<TGeoDBEntry> placed;
    // Entry numbers run from 1 to NumEntries. Only photo entries with a nonzero LowLat are kept as
    // positions.
    for (int n = 1; n <= db.NumEntries(); ++n)
        if (const TGeoDBEntry e = db.GetEntry(n); e.Tag == btPhoto && e.LowLat != 0) placed.push_back(e);
    // At 4:3, width times height is width squared times 3/4, so width = sqrt(pixels × 4/3). For 6
    // MP this gives sqrt(8e6) ≈ 2828.4, so 2828 × 2121 ≈ 6.0 million pixels.
    const int width = static_cast<int>(std::lround(std::sqrt(megapixels * 1e6 * 4 / 3))), height = width * 3 / 4;
    const std::string photoDir = dir + "/photos/";
    fs::create_directories(photoDir);
    TMemoryStream jpeg;
    // One JPEG is encoded once, at quality 90, and the same bytes are written under every photo
    // name. Encoding therefore stays outside the timed publish.
    jpeg.Data = EncodeJpeg(MakePhoto(width, height), 90);
    TWebPubSettings settings = DefaultWebPubSettings(db.DBName());
    for (int i = 0; i < photos; ++i) {
        const std::string name = "bench_" + std::to_string(i) + ".jpg";
        std::ofstream(photoDir + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.Data.data()), std::streamsize(jpeg.Data.size()));
        TEntryFields f;
        f.Tag = btPhoto;
        // Photo i takes position i modulo the number of demo positions, so with 5 positions photo
        // 7 lands on the third one.
        const TGeoDBEntry& at = placed[static_cast<size_t>(i) % placed.size()];
        f.LowLat = f.HighLat = at.LowLat;
        f.LowLong = f.HighLong = at.LowLong;
        TBlobHeader header;
        SetCaption(header, "Photo " + std::to_string(i));
        const int n = db.AddBlobFromStream(name, jpeg, f, header);
        char id[16];
        // The ItemId is padded with zeros to eight digits, so 42 becomes "00000042"; this is the
        // identifier given to settings.Photos.
        std::snprintf(id, sizeof id, "%08d", db.GetEntry(n).ItemId);
        settings.Photos.push_back({id, name, ""});
    }
    // Ends the lazy-write batch opened before the photos were added, before publishing reads the
    // database.
    db.SetLazyWrite(false);
    const std::string source = dir + "/templates/";
    fs::create_directories(source);
    // The templates are written fresh on each run, so pages depend only on these two files. With
    // SameTemplate set, every photo page uses this one template.
    std::ofstream(source + "template_photo_ls.html")
        << "<!DOCTYPE html>\n<title>[#title#]</title>\n<h1>[#title#]</h1>\n[#image:1000:0#]\n"
           "<img src=\"[#map:Demo lake map.xml:1:360:280:6:FFFFFF:0000FF#]\" alt=\"map\">\n"
           "[#linkprev:prev.gif:prev_gray.gif#] [#linknext:next.gif:next_gray.gif#]\n";
    std::ofstream(source + "template_toc.html") << "<!DOCTYPE html>\n<title>Album</title>\n<p>[#toclist:<br>#]\n";
    settings.SourceDir = source;
    settings.DestDir = dir + "/www";
    settings.SameTemplate = true;
    settings.PublishAll = false;
    settings.WebEditMeta = false;
    settings.AuxFiles.clear();
    std::printf("%d photos of %dx%d (%.1f MP, %zu KB each)\n", photos, width, height, megapixels, jpeg.Data.size() / 1024);

    TQtAlbumArtist artist;
    TPublishOptions options;
    // Wall time and this process's CPU time are taken just around PublishWebAlbum. CPU per photo
    // is 1000 × cpuUsed / photos milliseconds.
    const auto start = Clock::now();
    const double cpu = CpuSeconds(RUSAGE_SELF);
    const TPublishResult r = PublishWebAlbum(db, settings, artist, options);
    const double seconds = Seconds(start), cpuUsed = CpuSeconds(RUSAGE_SELF) - cpu;
    std::printf("velmora publish: %.1f s, %.1f photos/s, %.1f ms CPU per photo (pages %d, images %d, thumbnails %d, "
                "map pictures %d)%s\n",
                seconds, photos / seconds, 1000 * cpuUsed / photos, r.Pages, r.Images, r.Thumbnails, r.MapPictures,
                r.Failed ? " FAILED" : "");
    std::printf("peak memory: %.0f MB\n", PeakMb());
    // An empty name closes the database before the comparison run.
    db.SetDBName("");

    // Without vipsthumbnail the run ends successfully after the velmora figures.
    if (!OnPath("vipsthumbnail")) {
        std::printf("vipsthumbnail: not on PATH, comparison skipped (Debian package libvips-tools)\n");
        return 0;
    }
    const std::string out = dir + "/vips/";
    fs::create_directories(out);
    const auto peerStart = Clock::now();
    // RUSAGE_CHILDREN counts the CPU of finished, waited-for children, which includes the shell
    // and both vipsthumbnail runs started by system(). The difference from this starting value is
    // therefore this comparison's share.
    const double peerCpu = CpuSeconds(RUSAGE_CHILDREN);
    // The command changes into the photo folder so the *.jpg globs match bare names. It makes two
    // passes over the same files: a 1000-pixel copy, then a 210x150 centre-cropped thumbnail, both
    // at Q=90.
    const std::string cmd = "cd " + Quoted(photoDir) + " && vipsthumbnail -s 1000 -o " + Quoted(out + "%s.jpg[Q=90]") +
                            " *.jpg && vipsthumbnail -s 210x150 --smartcrop centre -o " +
                            Quoted(out + "%s_210x150.jpg[Q=90]") + " *.jpg";
    const int rc = std::system(cmd.c_str());
    const double peerSeconds = Seconds(peerStart);
    std::printf("vipsthumbnail (same two pictures): %.1f s, %.1f photos/s, %.1f ms CPU per photo%s\n", peerSeconds,
                photos / peerSeconds, 1000 * (CpuSeconds(RUSAGE_CHILDREN) - peerCpu) / photos, rc ? " FAILED" : "");
    // Both sides handle the same number of photos, so the ratio of rates equals peerSeconds /
    // seconds. For example, 20 s for velmora against 10 s for vipsthumbnail gives 0.50.
    std::printf("ratio (velmora / vipsthumbnail photos per second): %.2f\n", peerSeconds / seconds);
    return 0;
}
