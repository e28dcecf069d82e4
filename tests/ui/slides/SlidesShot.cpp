// Pictures of the slide show windows on the demo database: the editor with
// the demo's show, the slide picking dialog filtered, and a slide played
// full screen with its title and the map window.
//   slides_shot DATA-FOLDER WORK-FOLDER OUT-FOLDER
// Run under a virtual X server (the map window is a window of its own).
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTableWidget>
#include <QThread>
#include <filesystem>

#include "AlbumController.h"
#include "DemoDatabase.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "KVL_GeoDB.h"
#include "ScriptedPrompt.h"
#include "ShellFiles.h"
#include "ShotHome.h"
#include "SlideShowController.h"
#include "TBabelfish2000.h"
#include "TFrmMain.h"
#include "TFrmSlideSHow.h"
#include "TFrmSlideSel.h"
#include "TFrmSlideShowEdi.h"
#include "TQSettingsStore.h"
#include "TThumbnails.h"

namespace {

namespace fs = std::filesystem;

// Twenty rounds of events 20 ms apart, about 400 ms, let windows finish painting before a grab.
void Settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

bool Save(const QPixmap& picture, const fs::path& file) {
    return picture.save(QString::fromStdString(file.string()));
}

}  // namespace

int main(int argc, char* argv[]) {
    // Exactly three folders are needed; anything else exits with 2.
    if (argc != 4) return 2;
    const fs::path data(argv[1]);
    const fs::path home = velmora::test::PrepareShotHome(data, argv[2]);
    const fs::path out(argv[3]);
    fs::create_directories(out);
    {
        velmora::TQSettingsStore store((fs::path(argv[2]) / "velmora.conf").string());
        velmora::TBabelfish2000 bf("Velmora");
        bf.LoadTranslations(velmora::ReadWholeFile((home / "velmora.itl").string()));
        const velmora::TDemoResult demo = velmora::MakeDemoDatabase((home / "demo").string(), home.string() + "/", bf);
        velmora::test::WriteShotSettings(store, home, demo.Database.substr(0, demo.Database.size() - 7));
    }
    QApplication app(argc, argv);
    velmora::TScriptedPrompt prompt;
    velmora::TFrmMain window(&prompt);
    window.resize(1200, 800);
    window.show();
    Settle();
    velmora::TGeoDB& db = window.GeoDB1();
    const int show = velmora::FindDocument(db, velmora::kDemoSlideShowName, velmora::btSlideShow);
    // Exits with 1 when the demo database lacks its slide show.
    if (show < 1) return 1;
    velmora::TSlideShowController& slides = window.SlideShows();
    velmora::TFrmSlideShowEdi& editor = slides.Editor();
    // The show is loaded before EditClick opens the editor on it.
    editor.LoadEntry(show);
    slides.EditClick();
    editor.resize(1000, 640);
    editor.AvailableList().selectRow(4);
    editor.SlideList().selectRow(2);
    editor.ShowPreview(editor.Show().Rows[2].Entry);
    Settle();
    // Each later Save comes before "&& ok", so every picture is still written after a failure, and
    // the exit code reports any of them.
    bool ok = Save(editor.grab(), out / "slideshow_editor.png");

    velmora::TFrmSlideSel picker(window.Translator(), db, &window);
    picker.resize(620, 520);
    picker.show();
    picker.SetSource(window.Album().Thumbs(), window.Session().Options().StateFlagNames);
    picker.FilterEdit().setText("lake");
    picker.Refilter();
    picker.Strip().SetSelected(2, true);
    picker.Strip().SetSelected(3, true);
    Settle();
    ok = Save(picker.grab(), out / "slide_picking.png") && ok;
    picker.close();

    // The editor's settings are changed before Play, which takes them for the player.
    editor.State().Settings.ShowTitles = true;
    editor.State().Settings.AdjustSize = true;
    editor.State().Settings.GeoMap = true;
    editor.State().Settings.Automatic = false;
    editor.State().Settings.Random = false;
    editor.hide();
    slides.Play();
    velmora::TFrmSlideSHow& player = slides.Player();
    player.NextSlide();
    player.NextSlide();
    Settle();
    // Window id 0 grabs the whole screen, which takes in the map window that opens on its own
    // beside the player.
    ok = Save(QGuiApplication::primaryScreen()->grabWindow(0), out / "slideshow_player.png") && ok;
    player.close();
    return ok ? 0 : 1;
}
