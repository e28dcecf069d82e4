// Pictures of the print setup window and of the print preview of a stored
// map: printout_shot DATA-FOLDER WORK-FOLDER PREFIX writes PREFIX-setup.png
// and PREFIX-preview.png.
#include <QAction>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <cstdio>
#include <filesystem>

#include "AlpsMap.h"
#include "MapController.h"
#include "PrintoutController.h"
#include "ScriptedPrompt.h"
#include "ShotHome.h"
#include "TFrmMain.h"
#include "TFrmPrintout.h"
#include "TGeoMap.h"
#include "TMapPage.h"
#include "TQSettingsStore.h"

int main(int argc, char* argv[]) {
    namespace fs = std::filesystem;
    using namespace velmora;
    // Exits with 2 unless given a data folder, a work folder and a prefix.
    if (argc != 4) return 2;
    const fs::path home = test::PrepareShotHome(argv[1], argv[2]);
    int alps = 0;
    {
        TQSettingsStore store((fs::path(argv[2]) / "velmora.conf").string());
        // Settings point the main window at the "shot" database, which is filled before the
        // application object exists.
        test::WriteShotSettings(store, home, (home / "shot").string());
        TGeoDB db;
        db.SetDBName((home / "shot").string());
        alps = test::StoreAlps(db, home.string() + "/");
        // Clearing the name detaches the database so the main window can open it.
        db.SetDBName("");
    }
    QApplication app(argc, argv);
    TScriptedPrompt prompt;
    TFrmMain window(&prompt);
    window.resize(1100, 800);
    window.show();
    QApplication::processEvents();
    window.Maps().LoadMapEntry(alps);
    // A picture to see on the pages, and the resolution the calibration
    // gives (the stored fixture has none).
    TGeoMap& map = window.Maps().Page().Map();
    // Each row gets less red toward the bottom, green varies with x * y, and blue rises with x.
    QImage picture(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            picture.setPixel(x, y, qRgb(200 - y / 3, 170 + (x * y) % 60, 120 + x / 5));
    map.AssignMapImage(picture);
    // Corners are computed after the picture is assigned, so the pages get their resolution from
    // the calibration.
    map.Calibration().CalcMapCorners();
    TLandMark peak;
    peak.Latitude = 47.2, peak.Longitude = 11.4, peak.Element = seTriangle, peak.Size = 6;
    peak.ColorFg = 0x000000, peak.ColorBg = 0x0000FF;
    map.AddLandmark(peak);
    window.Maps().MenMapWindowClick();
    // Several rounds of events let the map window lay itself out before the grab.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const QString prefix = QString::fromLocal8Bit(argv[3]);
    if (!window.grab().save(prefix + "-map-page.png")) return 1;
    // Reports the print command's state on stdout when the action exists.
    if (auto* tool = window.findChild<QAction*>("SBPrintMap"))
        std::printf("print command %s\n", tool->isEnabled() ? "enabled" : "disabled");
    int status = 0;
    TPrintoutController& printout = window.Printout();
    TPrintParams params;
    params.Title = "<%MAPTITLE%> at 1:1000000";
    params.SubTitle = "Alps crossing, day one";
    params.Footnote = "Printed by Velmora";
    params.RangeSel = 1;
    // A custom scale of 1:1000000 is used; RangeSel and PageNumbers are set as shown.
    params.PrintScale = kCustomPrintScale;
    params.CustPrtScale = 1000000;
    params.PageNumbers = true;
    printout.Setup().SetParams(params);
    // The setup window is shown and grabbed instead of run modally; any failed save sets status to
    // 1.
    printout.RunSetup = [&](TFrmPrintout& setup) {
        setup.show();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        if (!setup.grab().save(prefix + "-setup.png")) status = 1;
        return 0;
    };
    printout.PrintClick();
    // Queued for the question about printing on several pages.
    prompt.AnswerMessage(mrYes);  // several pages
    // The preview shows all pages at once before it is grabbed; failing saves set status to 1.
    printout.RunPreview = [&](QPrintPreviewDialog& preview) {
        preview.show();
        auto* widget = preview.findChild<QPrintPreviewWidget*>();
        widget->setViewMode(QPrintPreviewWidget::AllPagesView);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        if (!preview.grab().save(prefix + "-preview.png")) status = 1;
        return 0;
    };
    printout.PrintMap();
    return status;
}
