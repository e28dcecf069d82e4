// The pictures of docs/user-guide.md: the program on the demo database,
// page by page. user_guide_shots DATA-FOLDER WORK-FOLDER OUT-FOLDER [LANGUAGE]
// writes album.png, map.png, database.png and trackdata.png into OUT-FOLDER;
// the work folder becomes the home directory and holds the settings of the
// run. LANGUAGE ("deutsch") names the language file to show; English when
// left out.
// scripts/user-guide-shots.sh runs it under a virtual X server.
#include <QApplication>
#include <QTabWidget>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "AlbumController.h"
#include "DatabaseController.h"
#include "MapController.h"
#include "DemoDatabase.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "EntrySelection.h"
#include "KVL_GeoDB.h"
#include "ScriptedPrompt.h"
#include "ShellFiles.h"
#include "ShotHome.h"
#include "TBabelfish2000.h"
#include "TDatabasePage.h"
#include "TFrmExtractTrackData.h"
#include "TFrmMain.h"
#include "TMapPage.h"
#include "TPhotoAlbumPage.h"
#include "TQSettingsStore.h"

namespace {

namespace fs = std::filesystem;

void Settle() {
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

bool Shot(velmora::TFrmMain& window, QWidget* page, const fs::path& file) {
    window.findChild<QTabWidget*>("PageControl")->setCurrentWidget(page);
    Settle();
    return window.grab().save(QString::fromStdString(file.string()));
}

// The chooser answers every question with all entries of the asked kind.
class TAllOfKind final : public velmora::ISelectPrompt {
public:
    std::vector<int> SelectEntries(const velmora::TSelectorRequest& request) override {
        std::vector<int> all;
        for (int n = 1; n <= request.Db->NumEntries(); ++n)
            if (request.TypeMask & velmora::KindBit(request.Db->GetEntry(n).Tag)) all.push_back(n);
        if (!request.Multiple && all.size() > 1) all.resize(1);
        return all;
    }
    std::optional<std::string> AskEntryName(const velmora::TEntryNameRequest&) override { return std::nullopt; }
};

// The track-data window with the demo's photos and track, paired.
bool TrackDataShot(velmora::TFrmMain& window, velmora::TScriptedPrompt& prompt, const fs::path& file) {
    TAllOfKind all;
    velmora::TFrmExtractTrackData dialog(window.GeoDB1(), window.Translator(), prompt, all,
                                         (fs::temp_directory_path() / "").string(), &window);
    dialog.resize(1200, 800);
    dialog.LoadPhotosClick();
    dialog.LoadTrackDataClick();
    dialog.RecalculateClick();
    dialog.show();
    Settle();
    const bool ok = dialog.grab().save(QString::fromStdString(file.string()));
    dialog.close();
    return ok;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4 && argc != 5) return 2;
    const fs::path data(argv[1]);
    const fs::path home = velmora::test::PrepareShotHome(data, argv[2]);
    const fs::path out(argv[3]);
    fs::create_directories(out);
    const std::string language = argc == 5 ? argv[4] : "english";
    fs::copy_file(data / ("velmora.language." + language), home / "velmora.itl",
                  fs::copy_options::overwrite_existing);
    {
        velmora::TQSettingsStore store((fs::path(argv[2]) / "velmora.conf").string());
        velmora::TBabelfish2000 bf("Velmora");
        bf.LoadTranslations(velmora::ReadWholeFile((home / "velmora.itl").string()));
        const velmora::TDemoResult demo = velmora::MakeDemoDatabase((home / "demo").string(), home.string() + "/", bf);
        const std::string base = demo.Database.substr(0, demo.Database.size() - 7);  // without ".kvlgds"
        velmora::test::WriteShotSettings(store, home, base);
    }
    QApplication app(argc, argv);
    velmora::TScriptedPrompt prompt;
    velmora::TFrmMain window(&prompt);
    window.resize(1280, 860);
    window.show();
    Settle();
    velmora::TGeoDB& db = window.GeoDB1();
    const int firstPhoto = velmora::FindDocument(db, "lake_tour_01.jpg", velmora::btPhoto);
    const int map = velmora::FindDocument(db, "Demo lake map.xml", velmora::btMapCal);
    if (firstPhoto < 1 || map < 1) return 1;
    window.Database().SelectEntry(firstPhoto, true);
    bool ok = Shot(window, &window.Album().Page(), out / "album.png");
    window.Maps().LoadMapEntry(map);
    window.Maps().ShowPhotoPositionInMap(firstPhoto);
    ok = Shot(window, &window.Maps().Page(), out / "map.png") && ok;
    ok = Shot(window, &window.Database().Page(), out / "database.png") && ok;
    ok = TrackDataShot(window, prompt, out / "trackdata.png") && ok;
    prompt.AnswerMessage(velmora::mrYes);
    window.close();
    return ok ? 0 : 1;
}
