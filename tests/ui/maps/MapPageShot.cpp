// A picture of the main window's map page with the time-zone map of a new
// database: map_page_shot DATA-FOLDER WORK-FOLDER FILE.png. The work folder
// becomes the home directory (filled from DATA-FOLDER), the settings file
// and the working directory of the run.
#include <stdlib.h>

#include <QApplication>
#include <QTabWidget>
#include <filesystem>

#include "MapController.h"
#include "ShotHome.h"
#include "KVL_GeoDB.h"
#include "ScriptedPrompt.h"
#include "TFrmMain.h"
#include "TMapPage.h"
#include "TQSettingsStore.h"

int main(int argc, char* argv[]) {
    namespace fs = std::filesystem;
    if (argc != 4) return 2;
    const fs::path data(argv[1]);
    const fs::path home = velmora::test::PrepareShotHome(data, argv[2]);
    {
        velmora::TQSettingsStore store((fs::path(argv[2]) / "velmora.conf").string());
        velmora::test::WriteShotSettings(store, home, (home / "shot").string());
        store.Write("GratDisplayMode", "2");
        store.Write("GratDistDeg", "30");
        velmora::TGeoDB db;
        db.SetDBName((home / "shot").string());
        db.SetDBName("");
    }
    QApplication app(argc, argv);
    velmora::TScriptedPrompt prompt;
    velmora::TFrmMain window(&prompt);
    window.show();
    QApplication::processEvents();
    window.Maps().MenMapWindowClick();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    window.Maps().Page().MapMouseMove({300, 200}, false);
    QApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
}
