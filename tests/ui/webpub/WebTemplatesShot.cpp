// A picture of the template package dialog with the packages that come
// with the program, the second one chosen:
//   web_templates_shot OUT.png [LANGUAGE_FILE]
#include <QApplication>
#include <QListWidget>
#include <QPixmap>
#include <QTest>
#include <cstdio>
#include <filesystem>

#include "ShellFixture.h"
#include "TBabelfish2000.h"
#include "TFrmWebTemplates.h"

using namespace velmora;
using namespace velmora::test;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: web_templates_shot OUT.png [LANGUAGE_FILE]\n");
        return 2;
    }
    TBabelfish2000 bf("Velmora");
    bf.LoadTranslations(ReadBytes(argc > 2 ? argv[2] : SourceDir() + "data/velmora.language.english"));
    TFrmWebTemplates window(bf, std::filesystem::path(SourceDir()) / "data" / "templates");
    window.resize(900, 560);
    window.show();
    window.findChild<QListWidget*>("Packages")->setCurrentRow(2);
    QTest::qWait(300);
    return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
