// Saves a picture of each page of the options dialog in the language of the
// given file: options_dialog_shot LANGUAGE-FILE PREFIX writes PREFIX-0.png...
// and PREFIX-rename.png (the flag rename dialog)
#include <QApplication>
#include <QTabWidget>

#include "LanguageFiles.h"
#include "ScriptedPrompt.h"
#include "TFrmOptions.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 3) return 2;
    velmora::TBabelfish2000 bf("Velmora");
    velmora::LoadLanguageFile(bf, argv[1]);
    velmora::TProgramOptions options;
    velmora::SetDefaultStateFlagNames(options, [&](std::string_view key) { return bf.Translate(key); });
    options.DefAuthor = "Anna Berger";
    options.ImgEditor = "/usr/bin/gimp";
    velmora::TScriptedPrompt prompt;
    velmora::TMapDisplaySettings display;
    velmora::TFrmOptions dialog(bf, prompt, options,
                                {.OnHelp = [](const std::string&) {}, .MapDisplay = &display});
    dialog.show();
    int status = 0;
    for (int page = 0; page < dialog.Pages()->count(); ++page) {
        dialog.Pages()->setCurrentIndex(page);
        QApplication::processEvents();
        const QString file = QString::fromLocal8Bit(argv[2]) + "-" + QString::number(page) + ".png";
        if (!dialog.grab().save(file)) status = 1;
    }
    velmora::TFrmEditStateFlag rename(bf, 5, "Gedruckt", &dialog);
    rename.show();
    QApplication::processEvents();
    if (!rename.grab().save(QString::fromLocal8Bit(argv[2]) + "-rename.png")) status = 1;
    return status;
}
