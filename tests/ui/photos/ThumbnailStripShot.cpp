// Pictures of the photo album page and of the map page's photo strip with a
// few dozen generated photos: thumbnail_strip_shot DATA-FOLDER WORK-FOLDER
// OUT-PREFIX writes OUT-PREFIX-album.png and OUT-PREFIX-map.png. The work
// folder becomes the home directory (filled from DATA-FOLDER), the settings
// file and the working directory of the run.
#include <stdlib.h>

#include <QApplication>
#include <QTabWidget>
#include <cmath>
#include <filesystem>
#include <string>

#include "AlbumController.h"
#include "MapController.h"
#include "ShotHome.h"
#include "BlobHeaderFields.h"
#include "DocumentKinds.h"
#include "Imaging.h"
#include "KVL_GeoDB.h"
#include "ScriptedPrompt.h"
#include "TFrmMain.h"
#include "TMapPage.h"
#include "TPhotoAlbumPage.h"
#include "TQSettingsStore.h"
#include "TThumbnails.h"

namespace {

// A landscape of sky, hills and a sun in the colours of photo i.
velmora::TBitmap Landscape(int i, bool portrait) {
    const int w = portrait ? 480 : 640, h = portrait ? 640 : 480;
    velmora::TBitmap b(w, h, 3);
    const double hue = i * 0.61;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b.Row(y) + 3 * x;
            const double hill = h * (0.55 + 0.12 * std::sin(x * 0.013 + hue) + 0.05 * std::sin(x * 0.041 + i));
            const double sun = std::hypot(x - w * (0.2 + 0.06 * (i % 10)), y - h * 0.22);
            if (sun < h * 0.08) {
                p[0] = 255, p[1] = 230, p[2] = 120;
            } else if (y < hill) {
                const double t = double(y) / hill;
                p[0] = uint8_t(90 + 100 * t + 40 * std::sin(hue));
                p[1] = uint8_t(140 + 80 * t);
                p[2] = uint8_t(230 - 30 * t);
            } else {
                const double t = double(y - hill) / (h - hill + 1);
                p[0] = uint8_t(60 + 70 * std::sin(hue + 1) * std::sin(hue + 1) - 40 * t);
                p[1] = uint8_t(120 + 60 * std::cos(hue) - 50 * t);
                p[2] = uint8_t(50 + 30 * t);
            }
        }
    return b;
}

}  // namespace

int main(int argc, char* argv[]) {
    namespace fs = std::filesystem;
    if (argc != 4) return 2;
    const fs::path data(argv[1]);
    const fs::path home = velmora::test::PrepareShotHome(data, argv[2]);
    const char* captions[] = {"Lake shore view", "Hi there", "Harbour at dawn", "", "Old town bridge",
                              "Summitcrossingviewpoint", "Market", "Evening by the river"};
    {
        velmora::TQSettingsStore store((fs::path(argv[2]) / "velmora.conf").string());
        velmora::test::WriteShotSettings(store, home, (home / "album").string());
        store.Write("MarkThumbnails", "1");
        velmora::TGeoDB db;
        db.SetDBName((home / "album").string());
        for (int i = 0; i < 36; ++i) {
            velmora::TMemoryStream bytes;
            bytes.Data = velmora::EncodeJpeg(Landscape(i, i % 5 == 3), 85);
            velmora::TEntryFields f;
            f.Tag = velmora::btPhoto;
            const bool placed = i % 4 != 1;
            f.LowLat = f.HighLat = placed ? float(-40 + (i * 37) % 100) : 0.0f;
            f.LowLong = f.HighLong = placed ? float(-150 + (i * 71) % 300) : 0.0f;
            velmora::TBlobHeader h;
            velmora::SetCaption(h, captions[i % 8]);
            char name[32];
            std::snprintf(name, sizeof name, "IMG_%04d.jpg", 1000 + i);
            db.AddBlobFromStream(name, bytes, f, h);
        }
        db.SetDBName("");
    }
    QApplication app(argc, argv);
    velmora::TScriptedPrompt prompt;
    velmora::TFrmMain window(&prompt);
    window.resize(1280, 900);
    window.show();
    QApplication::processEvents();
    auto* pages = window.findChild<QTabWidget*>("PageControl");
    pages->setCurrentWidget(&window.Album().Page());
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    window.Album().AlbumShowPhoto(window.GeoDB1().FindEntry("=IMG_1010.jpg"));
    window.Album().CatalogueStrip().TrackFocus(200, 200);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    bool ok = window.grab().save(QString::fromLocal8Bit(argv[3]) + "-album.png");
    window.Maps().MenMapWindowClick();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    window.Album().MapStrip().ScrollToSlide(3);
    window.Album().MapStrip().TrackFocus(60, 200);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    ok = window.grab().save(QString::fromLocal8Bit(argv[3]) + "-map.png") && ok;
    prompt.AnswerMessage(velmora::mrYes);
    window.close();
    return ok ? 0 : 1;
}
