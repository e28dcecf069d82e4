// Pictures of the photo viewer: photo_viewer_shot DATA-FOLDER WORK-FOLDER
// OUT-PREFIX writes OUT-PREFIX-compare.png (two photos compared, the second
// pane active and zoomed), -single.png (one photo turned clockwise),
// -menu.png (a pane's pop-up), -preview.png (the photo preview window) and
// -rename.png (the renaming tool's window).
#include <QApplication>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <filesystem>

#include "AlbumController.h"
#include "DocumentKinds.h"
#include "Imaging.h"
#include "KVL_GeoDB.h"
#include "ScriptedPrompt.h"
#include "ShotHome.h"
#include "TBabelfish2000.h"
#include "TFrmMain.h"
#include "TFrmPhotoPopup.h"
#include "TFrmRename.h"
#include "TPhotoAlbumPage.h"
#include "TPhotoViewer.h"
#include "TQSettingsStore.h"
#include "TranslateComponent.h"
#include "ViewerController.h"

namespace {

// Hills under a sky with a sun and a striped house, so that turns and zooms show.
velmora::TBitmap Scene(int w, int h, int i) {
    velmora::TBitmap b(w, h, 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b.Row(y) + 3 * x;
            const double hill = h * (0.6 + 0.1 * std::sin(x * 6.0 / w + i));
            const bool house = x > w * 0.55 && x < w * 0.75 && y > h * 0.45 && y < h * 0.7;
            if (std::hypot(x - w * 0.2, y - h * 0.2) < h * 0.08) {
                p[0] = 255, p[1] = 220, p[2] = 90;
            } else if (house) {
                const bool stripe = (y / std::max(1, h / 40)) % 2 == 0;
                p[0] = stripe ? 200 : 140, p[1] = 40, p[2] = 40;
            } else if (y < hill) {
                p[0] = uint8_t(100 + 60.0 * y / h), p[1] = uint8_t(150 + 60.0 * y / h), p[2] = 235;
            } else {
                p[0] = uint8_t(50 + 40 * i), p[1] = uint8_t(130 - 40.0 * (y - hill) / h), p[2] = 60;
            }
        }
    return b;
}

void Settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QTest::qWait(50);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    namespace fs = std::filesystem;
    if (argc != 4) return 2;
    const fs::path data(argv[1]);
    const fs::path home = velmora::test::PrepareShotHome(data, argv[2]);
    {
        velmora::TQSettingsStore store((fs::path(argv[2]) / "velmora.conf").string());
        velmora::test::WriteShotSettings(store, home, (home / "album").string());
        velmora::TGeoDB db;
        db.SetDBName((home / "album").string());
        for (int i = 0; i < 3; ++i) {
            velmora::TMemoryStream bytes;
            bytes.Data = velmora::EncodeJpeg(Scene(3000, 2000, i), 90);
            velmora::TEntryFields f;
            f.Tag = velmora::btPhoto;
            f.LowLat = f.HighLat = 47.2f + 0.01f * i;
            f.LowLong = f.HighLong = 11.4f;
            db.AddBlobFromStream("IMG_" + std::to_string(2001 + i) + ".jpg", bytes, f, velmora::TBlobHeader{});
        }
        db.SetDBName("");
    }
    QApplication app(argc, argv);
    velmora::TScriptedPrompt prompt;
    velmora::TFrmMain window(&prompt);
    window.resize(1280, 900);
    window.show();
    QApplication::processEvents();
    window.findChild<QTabWidget*>("PageControl")->setCurrentWidget(&window.Album().Page());
    Settle();
    const QString out = QString::fromLocal8Bit(argv[3]);
    velmora::TPhotoViewer& viewer = window.Album().Page().Viewer();
    velmora::TGeoDB& db = window.GeoDB1();

    window.Album().AlbumShowPhoto(db.FindEntry("=IMG_2001.jpg"));
    Settle();
    window.Album().Viewer().RotatePhoto(true);
    Settle();
    bool ok = window.grab().save(out + "-single.png");

    viewer.SetCompare(true);
    viewer.SetActivePane(1);
    window.Album().AlbumShowPhoto(db.FindEntry("=IMG_2002.jpg"));
    Settle();
    viewer.SetScale(40);
    viewer.Pane(1).Pan(-150, -60);
    Settle();
    ok = window.grab().save(out + "-compare.png") && ok;

    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(100, 100), viewer.Pane(1).mapToGlobal(QPoint(100, 100)));
    QApplication::sendEvent(&viewer.Pane(1), &event);
    QMenu& menu = window.Album().Viewer().PaneMenu();
    Settle();
    ok = menu.grab().save(out + "-menu.png") && ok;
    menu.close();

    velmora::TFrmPhotoPopup& popup = velmora::PhotoPopupOf(window.Translator(), &window);
    popup.ShowEntry(db, db.FindEntry("=IMG_2003.jpg"));
    Settle();
    ok = popup.grab().save(out + "-preview.png") && ok;
    popup.close();

    velmora::TFrmRename rename(window.Translator(),
                               {{45488.58, "IMG_2001.jpg"}, {45488.6, "IMG_2002.jpg"}, {45489.3, "IMG_2003.jpg"}},
                               &window);
    velmora::TRenamePattern pattern;
    pattern.Prefix = "Alps";
    rename.SetPattern(pattern);
    velmora::TranslateComponent(window.Translator(), &rename);
    rename.show();
    Settle();
    ok = rename.grab().save(out + "-rename.png") && ok;
    rename.close();

    prompt.AnswerMessage(velmora::mrYes);
    window.close();
    return ok ? 0 : 1;
}
