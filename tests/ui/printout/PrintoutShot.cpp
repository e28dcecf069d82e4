// Pictures of the print setup window and of the print preview of a stored
// map: printout_shot DATA-FOLDER WORK-FOLDER PREFIX writes PREFIX-setup.png
// and PREFIX-preview.png.
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <filesystem>

#include "AlpsMap.h"
#include "MapController.h"
#include "PrintoutController.h"
#include "ScriptedPrompt.h"
#include "ShotHome.h"
#include "TFrmMain.h"
#include "TFrmPrintout.h"
#include "TQSettingsStore.h"

int main(int argc, char* argv[]) {
    namespace fs = std::filesystem;
    using namespace velmora;
    if (argc != 4) return 2;
    const fs::path home = test::PrepareShotHome(argv[1], argv[2]);
    int alps = 0;
    {
        TQSettingsStore store((fs::path(argv[2]) / "velmora.conf").string());
        test::WriteShotSettings(store, home, (home / "shot").string());
        TGeoDB db;
        db.SetDBName((home / "shot").string());
        alps = test::StoreAlps(db, home.string() + "/");
        db.SetDBName("");
    }
    QApplication app(argc, argv);
    TScriptedPrompt prompt;
    TFrmMain window(&prompt);
    window.resize(1100, 800);
    window.show();
    QApplication::processEvents();
    window.Maps().LoadMapEntry(alps);
    window.Maps().MenMapWindowClick();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const QString prefix = QString::fromLocal8Bit(argv[3]);
    int status = 0;
    TPrintoutController& printout = window.Printout();
    TPrintParams params;
    params.Title = "<%MAPTITLE%> at 1:700000";
    params.SubTitle = "Alps crossing, day one";
    params.Footnote = "Printed by Velmora";
    params.RangeSel = 1;
    params.PrintScale = kCustomPrintScale;
    params.CustPrtScale = 700000;
    params.PageNumbers = true;
    printout.Setup().SetParams(params);
    printout.RunSetup = [&](TFrmPrintout& setup) {
        setup.show();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        if (!setup.grab().save(prefix + "-setup.png")) status = 1;
        return 0;
    };
    printout.PrintClick();
    prompt.AnswerMessage(mrYes);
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
