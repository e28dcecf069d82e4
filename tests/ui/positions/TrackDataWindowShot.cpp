// A picture of the track-data window with photos, a track and a map, the
// second photo selected: track_data_shot LANGUAGE-FILE FILE.png
#include <QApplication>
#include <QTableWidget>
#include <deque>
#include <filesystem>

#include "EntrySelection.h"
#include "KVL_GeoDB.h"
#include "LanguageFiles.h"
#include "ScriptedPrompt.h"
#include "TFrmExtractTrackData.h"
#include "TrackDataFixture.h"

namespace {

// Answers each SelectEntries call with the next queued list, using each list once; once the queue
// runs dry it returns an empty list. Name questions are always declined.
class TQueuedSelect final : public velmora::ISelectPrompt {
public:
    std::deque<std::vector<int>> Answers;
    std::vector<int> SelectEntries(const velmora::TSelectorRequest&) override {
        std::vector<int> chosen = Answers.empty() ? std::vector<int>{} : Answers.front();
        if (!Answers.empty()) Answers.pop_front();
        return chosen;
    }
    std::optional<std::string> AskEntryName(const velmora::TEntryNameRequest&) override {
        return std::nullopt;
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Exits with 2 unless given exactly a language file and an output picture.
    if (argc != 3) return 2;
    using namespace velmora;
    namespace fs = std::filesystem;
    TBabelfish2000 bf("Velmora");
    LoadLanguageFile(bf, argv[1]);
    const fs::path dir = fs::temp_directory_path() / "velmora-track-data-shot";
    // Clears anything left in the scratch folder by an earlier run.
    fs::remove_all(dir);
    fs::create_directories(dir / "work");
    int result = 1;
    {
        TGeoDB db;
        db.SetDBName((dir / "trip").string());
        test::TTrackDataFixture data;
        // The last photo, at 1000 s, lies past the walk's last point at 300 s, so it stays
        // unpaired.
        data.Build(db, bf, dir.string() + "/", {30, 100, 150, 200, 250, 1000}, true);
        TScriptedPrompt prompt;
        TQueuedSelect select;
        // Queued in the order of the Load clicks below: photos, track, then map.
        select.Answers = {data.Photos, {data.Track}, {data.MapCal}};
        TFrmExtractTrackData window(db, bf, prompt, select, (dir / "work").string() + "/");
        window.resize(1100, 640);
        window.show();
        QApplication::processEvents();
        window.LoadPhotosClick();
        window.LoadTrackDataClick();
        window.LoadMapClick();
        window.RecalculateClick();
        // Row 1 is the second photo, IMG_0002.jpg.
        window.SelectPhotoRow(1);
        QApplication::processEvents();
        // Exit code 0 only when the picture was saved.
        result = window.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
        // The database name is cleared inside the scope, before the folder is removed.
        db.SetDBName("");
    }
    fs::remove_all(dir);
    return result;
}
