// A picture of the keyword panel over the demo database: the index built,
// "lake" searched, "lake" clicked and "tour" Ctrl-clicked, and the second
// of the two photos that carry both clicked, so that the view selects it. keyword_panel_shot DATA-FOLDER WORK-FOLDER
// FILE.png [LANGUAGE-FILE]; the language file (default English) becomes the
// active language.
#include <stdlib.h>

#include <QApplication>
#include <QListWidget>
#include <filesystem>

#include "DemoDatabase.h"
#include "IndexController.h"
#include "LanguageFiles.h"
#include "ScriptedPrompt.h"
#include "ShellFiles.h"
#include "ShotHome.h"
#include "TFrmMain.h"
#include "TKeywordPanel.h"
#include "TQSettingsStore.h"

namespace {

int RowOf(QListWidget& list, const QString& text) {
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->text() == text) return i;
    return -1;
}

}  // namespace

int main(int argc, char* argv[]) {
    namespace fs = std::filesystem;
    if (argc != 4 && argc != 5) return 2;
    const fs::path data(argv[1]);
    const fs::path home = velmora::test::PrepareShotHome(data, argv[2]);
    if (argc == 5) fs::copy_file(argv[4], home / "velmora.itl", fs::copy_options::overwrite_existing);
    QApplication app(argc, argv);
    {
        velmora::TBabelfish2000 bf("Velmora");
        bf.LoadTranslations(velmora::ReadWholeFile((home / "velmora.language.english").string()));
        velmora::MakeDemoDatabase((home / "demo").string(), home.string() + "/", bf);
    }
    {
        velmora::TQSettingsStore store((fs::path(argv[2]) / "velmora.conf").string());
        velmora::test::WriteShotSettings(store, home, (home / "demo" / velmora::kDemoDatabaseName).string());
    }
    velmora::TScriptedPrompt prompt;
    prompt.AnswerMessage(velmora::mrOk);
    velmora::TFrmMain window(&prompt);
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();
    window.Index().MenRecreateIndexClick();
    velmora::TKeywordPanel& panel = window.Index().Panel();
    panel.SetSearchText("la");
    panel.ClickKeyword(RowOf(panel.Keywords(), "lake"), false);
    panel.SetSearchText("");
    panel.ClickKeyword(RowOf(panel.Keywords(), "tour"), true);
    panel.ClickReference(1);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
}
