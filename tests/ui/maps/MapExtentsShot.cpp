// Saves a picture of the extents dialog and of a blank map in the language
// of the given file: map_extents_shot LANGUAGE-FILE PREFIX writes
// PREFIX-extents.png and PREFIX-blank.png.
#include <QApplication>
#include <QImage>

#include "GeneratedMapImage.h"
#include "LanguageFiles.h"
#include "ScriptedPrompt.h"
#include "SettingsStore.h"
#include "TFrmMapExtents.h"

int main(int argc, char* argv[]) {
    using namespace velmora;
    QApplication app(argc, argv);
    if (argc != 3) return 2;
    TBabelfish2000 bf("Velmora");
    LoadLanguageFile(bf, argv[1]);
    TScriptedPrompt prompt;
    TMemorySettingsStore store;
    store.Write("BlankMapExtents", "47 0 0 0 48 30 0 0 7 0 0 0 10 30 0 0 0 30 0 1000 800");
    TFrmMapExtents dialog(bf, prompt, store, "/tmp/", "Creating a Blank Map", true, false);
    dialog.show();
    QApplication::processEvents();
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    int status = dialog.grab().save(prefix + "-extents.png") ? 0 : 1;
    if (!PaintBlankMap(NormalisedBlankMap(BlankMapOfFields(dialog.Fields()))).save(prefix + "-blank.png")) status = 1;
    return status;
}
