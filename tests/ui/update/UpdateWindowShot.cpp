// A picture of the update window after its check against a local server:
//   update_window_shot OUT.png [LANGUAGE_FILE]
#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <cstdio>

#include "QtHttpTransport.h"
#include "ScriptedPrompt.h"
#include "ShellFixture.h"
#include "TFrmUpdate.h"
#include "TestHttpServer.h"
#include "TranslateComponent.h"
#include "UpdateFixture.h"

using namespace velmora;
using namespace velmora::test;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The arguments are checked only after QApplication exists.
    if (argc < 2) {
        std::fprintf(stderr, "usage: update_window_shot OUT.png [LANGUAGE_FILE]\n");
        return 2;
    }
    TBabelfish2000 bf("Velmora");
    // The translations come from the second argument when given, otherwise from the source's
    // English file.
    bf.LoadTranslations(ReadBytes(argc > 2 ? argv[2] : SourceDir() + "data/velmora.language.english"));
    TTempHome home;
    // The home's English file holds other content than the definition's row for it.
    WriteBytes(home / "velmora.language.english", "old");
    TTestHttpServer server;
    server.Serve("upd/vlm_updtdef.txt",
                 DefinitionText("1.250", {RowFor("velmora.language.english", "new english"),
                                          RowFor("velmora.language.deutsch", "neu"),
                                          RowFor("help\\en\\program_update.htm", "<html></html>"),
                                          RowFor("symbols\\camping.png", "png"), RowFor("velmora", "program")}));
    // The running version "0.100" is compared with the definition's "1.250" from the local server.
    TUpdateContext context{home.Dir(), server.Url("upd"), home / "velmora", "0.100"};
    TQtHttpTransport transport;
    TScriptedPrompt prompt;
    TFrmUpdate window(bf, prompt, context, transport, nullptr);
    TranslateOnShow(bf, &window);
    window.show();
    // Waiting 1200 ms while events run lets the window finish its check against the server before
    // the grab.
    QTest::qWait(1200);
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]))) return 1;
    return 0;
}
