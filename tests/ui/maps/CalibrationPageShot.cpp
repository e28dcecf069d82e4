// A picture of the map page while a scanned map is being calibrated:
// calibration_page_shot DATA-FOLDER WORK-FOLDER FILE.png. The work folder
// becomes the home directory (filled from DATA-FOLDER), the settings file
// and the working directory of the run.
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <filesystem>

#include "CalibrationController.h"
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
        store.Write("GratDisplayMode", "0");
        velmora::TGeoDB db;
        db.SetDBName((home / "shot").string());
        db.SetDBName("");
    }
    QApplication app(argc, argv);
    // A "scanned" map: 0.02° per pixel from 60 N, 10 W, with a 2° grid.
    const std::string scan = (home / "scan.jpg").string();
    {
        QImage image(1200, 900, QImage::Format_RGB32);
        image.fill(QColor(236, 228, 200));
        QPainter p(&image);
        p.setPen(QPen(QColor(120, 150, 200), 1));
        for (int x = 0; x < 1200; x += 100) p.drawLine(x, 0, x, 899);
        for (int y = 0; y < 900; y += 100) p.drawLine(0, y, 1199, y);
        p.setBrush(QColor(170, 200, 240));
        p.drawEllipse(QPoint(420, 380), 160, 90);
        p.setPen(QPen(QColor(60, 110, 60), 3));
        p.drawLine(80, 820, 1100, 120);
        p.end();
        image.save(QString::fromStdString(scan), "JPEG", 90);
    }
    velmora::TScriptedPrompt prompt;
    velmora::TFrmMain window(&prompt);
    // One point typed 0.1° too far north, for the residuals to show.
    window.Calibration().AskCalibPoint = [](const velmora::TCalibPoint& at, bool) -> std::optional<velmora::TCalibPoint> {
        return velmora::TCalibPoint{60 - at.Y * 0.02 + (at.X == 900 ? 0.1 : 0), -10 + at.X * 0.02, at.X, at.Y};
    };
    window.show();
    QApplication::processEvents();
    window.Calibration().MenNewCalibratedMapClick();
    prompt.AnswerOpenFiles({scan});
    window.Calibration().LoadCalibrationImageClick();
    for (const velmora::TPixel p : {velmora::TPixel{100, 100}, {1100, 100}, {600, 400}, {100, 800}, {1100, 800},
                                    {300, 600}, {900, 300}})
        window.Calibration().AddCalibPointAt(p);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    window.Maps().Page().ZoomFit();
    QApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
}
