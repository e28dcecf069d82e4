// Saves pictures of the state manager and of the check-list dialog in the
// language of the given file over a small sample database:
// state_manager_shot LANGUAGE-FILE PREFIX writes PREFIX-manager.png and
// PREFIX-checklist.png.
#include <QApplication>

#include "BlobHeaderFields.h"
#include "KVL_GeoDB.h"
#include "LanguageFiles.h"
#include "MemFileSystem.h"
#include "ScriptedPrompt.h"
#include "TFrmEditStateFlags.h"
#include "TFrmStateManager.h"

int main(int argc, char* argv[]) {
    using namespace velmora;
    QApplication app(argc, argv);
    // Any argument count other than two ends with status 2; the QApplication is already built at
    // that point.
    if (argc != 3) return 2;
    TBabelfish2000 bf("Velmora");
    LoadLanguageFile(bf, argv[1]);
    TProgramOptions options;
    SetDefaultStateFlagNames(options, [&](std::string_view key) { return bf.Translate(key); });
    // Flags 2 and 3 get names the user typed, so more flags than the defaults count as defined.
    options.StateFlagNames[2] = "Gedruckt";
    options.StateFlagNames[3] = "Für die Familie";

    TMemFileSystem fs;
    TGeoDB db("GeoDB1", fs);
    db.SetDBName("/db/sample.kvlgds");
    const char* const titles[] = {"Hafen im Morgenlicht", "Altstadt", "Blick vom Gipfel", "", "Marktplatz"};
    TMemoryStream bytes;
    bytes.Data.assign(8, 0);
    for (int i = 0; i < 5; ++i) {
        TEntryFields fields;
        fields.Tag = 3;
        // i * 3 gives flags 0, 3, 6, 9 and 12, so every row has its own pattern of checked boxes.
        fields.StateFlags = uint32_t(i) * 3;
        TBlobHeader header;
        SetCaption(header, titles[i]);
        db.AddBlobFromStream("IMG_" + std::to_string(4711 + i) + ".jpg", bytes, fields, header);
    }

    TScriptedPrompt prompt;
    // An OnHelp hook, even an empty one, is passed so the Help button appears enabled in the
    // picture.
    TFrmStateManager manager(bf, prompt, db, options, {.OnHelp = [](const std::string&) {}});
    manager.show();
    // Processing events lets the window lay out and paint before it is grabbed.
    QApplication::processEvents();
    int status = 0;
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    // Either failed save makes the status 1, but both pictures are still tried.
    if (!manager.grab().save(prefix + "-manager.png")) status = 1;
    manager.hide();

    // 0x5 checks flags 0 and 2 in the list.
    TFrmEditStateFlags checkList(bf, options, 0x5, "IMG_4711.jpg");
    checkList.show();
    QApplication::processEvents();
    if (!checkList.grab().save(prefix + "-checklist.png")) status = 1;
    return status;
}
