// Pictures of the photo import dialog and its feedback window in one
// language: import_photos_shot LANGUAGE-FILE PREFIX PHOTO... writes
// PREFIX-import.png and PREFIX-feedback.png.
#include <QApplication>
#include <vector>

#include "LanguageFiles.h"
#include "ScriptedPrompt.h"
#include "TFrmFeedback.h"
#include "TFrmImportPhotos.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 4) return 2;
    velmora::TBabelfish2000 bf("Velmora");
    velmora::LoadLanguageFile(bf, argv[1]);
    velmora::TScriptedPrompt prompt;
    velmora::TFrmImportPhotos dialog(bf, prompt, "/tmp");
    dialog.AddFiles(std::vector<std::string>(argv + 3, argv + argc));
    dialog.show();
    QApplication::processEvents();
    int status = dialog.grab().save(QString::fromLocal8Bit(argv[2]) + "-import.png") ? 0 : 1;
    velmora::TFrmFeedback feedback(bf);
    feedback.show();
    feedback.Progress(42, "photo_00084.jpg");
    QApplication::processEvents();
    if (!feedback.grab().save(QString::fromLocal8Bit(argv[2]) + "-feedback.png")) status = 1;
    return status;
}
