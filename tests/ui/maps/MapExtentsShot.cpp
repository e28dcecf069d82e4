// Saves a picture of the extents dialog with the time-zone map as its
// overview and of a blank map in the language of the given file, and with a
// tile folder a whole-earth map with place names:
//   map_extents_shot LANGUAGE-FILE PREFIX [TILE-FOLDER]
// writes PREFIX-extents.png, PREFIX-blank.png [and PREFIX-earth.png]; the
// time-zone map is read beside the language file.
#include <QApplication>
#include <QImage>
#include <filesystem>

#include "GeneratedMapImage.h"
#include "LanguageFiles.h"
#include "ScriptedPrompt.h"
#include "SettingsStore.h"
#include "TFrmMapExtents.h"
#include "TGeoMap.h"
#include "WholeEarthMap.h"

int main(int argc, char* argv[]) {
    using namespace velmora;
    QApplication app(argc, argv);
    if (argc != 3 && argc != 4) return 2;
    TBabelfish2000 bf("Velmora");
    LoadLanguageFile(bf, argv[1]);
    TScriptedPrompt prompt;
    TMemorySettingsStore store;
    store.Write("BlankMapExtents", "47 0 0 0 48 30 0 0 7 0 0 0 10 30 0 0 0 30 0 1000 800");
    TMapExtentsHooks hooks;
    const std::string data = std::filesystem::path(argv[1]).parent_path().string();
    // The calibration names its image beside it.
    hooks.LoadOverview = [&data](TGeoMap& view) {
        view.OnMapImageRequest = [&data](TGeoMap&, std::string& file) { file = data + "/" + file; };
        view.LoadCalibration(data + "/time_zones.xml", "tvcalmap");
        return view.MapWidth() > 0;
    };
    TFrmMapExtents dialog(bf, prompt, store, "/tmp/", "Creating a Blank Map", true, false, hooks);
    dialog.resize(900, 900);
    dialog.show();
    QApplication::processEvents();
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    int status = dialog.grab().save(prefix + "-extents.png") ? 0 : 1;
    if (!PaintBlankMap(NormalisedBlankMap(BlankMapOfFields(dialog.Fields()))).save(prefix + "-blank.png")) status = 1;
    if (argc == 4) {
        TWholeEarthRequest request{{30, -20, 60, 40, 1, 1, 1200, 600}, argv[3], true, cmBiquadraticPn};
        if (!PaintWholeEarthMap(request).save(prefix + "-earth.png")) status = 1;
    }
    return status;
}
