// The desktop program.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include "TFrmMain.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velmora");
    QApplication::setOrganizationName("Kestrane");

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption screenshot("screenshot", "Save a picture of the main window to FILE and quit.", "FILE");
    parser.addOption(screenshot);
    parser.process(app);

    velmora::TFrmMain window;
    window.show();
    if (parser.isSet(screenshot)) {
        // For the documentation: let the window settle, then take its picture.
        QTimer::singleShot(1500, &window, [&] {
            window.grab().save(parser.value(screenshot));
            QApplication::quit();
        });
    }
    return QApplication::exec();
}
