// Pictures of the landmark page: landmark_page_shot DATA-FOLDER WORK-FOLDER
// PREFIX [de]. The window opens on the demo database, which shows its
// track as landmarks on the lake map; PREFIX-page.png has a landmark
// highlighted, PREFIX-symbols.png the symbol dialog and PREFIX-thinning.png
// 200,000 landmarks at the display limit of 5,000. "de" runs in German.
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QTabWidget>
#include <cmath>
#include <filesystem>
#include <random>

#include "DemoDatabase.h"
#include "LandmarkController.h"
#include "MapController.h"
#include "ScriptedPrompt.h"
#include "ShotHome.h"
#include "TFrmMain.h"
#include "TFrmSymbols.h"
#include "TMapPage.h"
#include "TQSettingsStore.h"

namespace {

void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

bool Save(QWidget& widget, const std::string& file) { return widget.grab().save(QString::fromStdString(file)); }

}  // namespace

int main(int argc, char* argv[]) {
    namespace fs = std::filesystem;
    if (argc < 4) return 2;
    const fs::path data(argv[1]);
    const std::string prefix = argv[3];
    const fs::path home = velmora::test::PrepareShotHome(data, argv[2]);
    if (argc > 4 && std::string(argv[4]) == "de") {
        fs::remove(home / "velmora.itl");
        fs::copy_file(data / "velmora.language.deutsch", home / "velmora.itl");
    }
    {
        velmora::TQSettingsStore store((fs::path(argv[2]) / "velmora.conf").string());
        velmora::test::WriteShotSettings(store, home, "");
        store.Write("LastDB", "");
        velmora::PrepareFirstRunDemo(store, home.string() + "/");
    }
    QApplication app(argc, argv);
    velmora::TScriptedPrompt prompt;
    velmora::TFrmMain window(&prompt);
    window.resize(1180, 800);
    window.show();
    Settle();
    velmora::TLandmarkController& lm = window.Landmarks();
    velmora::TMapPage& page = window.Maps().Page();
    velmora::TGeoMap& map = page.Map();
    window.Maps().MenMapWindowClick();
    page.SideTabs().setCurrentWidget(&lm.Page());
    Settle();
    // Highlight the landmark nearest to a point of the track.
    window.findChild<QCheckBox*>("CBoxHighlightLandmarks")->setChecked(true);
    const velmora::TLandMark target = map.GetLandmark(std::max(1, map.LandmarkCount() / 3));
    int x = 0, y = 0;
    map.Calibration().LatLongToPixel(target.Latitude, target.Longitude, x, y);
    const velmora::TPixel at = map.ImageToScreen({x, y});
    QMouseEvent move(QEvent::MouseMove, QPointF(at.X + 3, at.Y + 2), map.mapToGlobal(QPointF(at.X + 3, at.Y + 2)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&map, &move);
    Settle();
    bool ok = Save(window, prefix + "-page.png");

    velmora::TFrmSymbols dialog(window.Translator(), lm.Symbols(), 4, &window);
    dialog.show();
    Settle();
    ok = Save(dialog, prefix + "-symbols.png") && ok;
    dialog.close();

    // A long wandering track: far more landmarks in the view than the limit.
    std::vector<velmora::TLandMark> track;
    std::mt19937 rng(3);
    std::normal_distribution<double> step(0, 0.00005);
    double lat = target.Latitude, lon = target.Longitude;
    for (int i = 0; i < 200000; ++i) {
        lat += step(rng);
        lon += step(rng) * 2;
        track.push_back(velmora::MakeLandmark(lat, lon, 0, static_cast<uint8_t>(i / 100000 == 0 ? 2 : 9), "", 0,
                                              lm.Symbols()));
    }
    map.ClearLandmarks();
    map.AddLandmarks(track);
    window.findChild<QComboBox*>("CBoxLandmarkLimit")->setCurrentIndex(0);
    page.ZoomFit();
    Settle();
    ok = Save(window, prefix + "-thinning.png") && ok;
    return ok ? 0 : 1;
}
