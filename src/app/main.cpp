// The desktop program.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <exception>
#include <iostream>

#include "AppSession.h"
#include "DemoDatabase.h"
#include "ShellFiles.h"
#include "TFrmMain.h"
#include "TFrmSplash.h"
#include "TQSettingsStore.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velmora");
    QApplication::setOrganizationName("Kestrane");

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption screenshot("screenshot", "Save a picture of the main window to FILE and quit.",
                                  "FILE");
    parser.addOption(screenshot);
    parser.process(app);

    try {
        velmora::TQSettingsStore store(velmora::SettingsFilePath());
        velmora::PrepareHomeDirectory(
            store, velmora::HomeDirectory(),
            velmora::SupportFilesSource(QCoreApplication::applicationDirPath().toStdString(),
                                        VELMORA_DATA_DIR));
        // A newcomer starts on the demo database rather than an empty window.
        velmora::PrepareFirstRunDemo(store, velmora::HomeDirectory());
    } catch (const std::exception& e) {
        // The program still starts: a settings file that can't be written
        // shows its error again when a value is stored.
        std::cerr << e.what() << '\n';
    }

    // The splash stays until the main window's first showing has ended.
    auto* splash = new velmora::TFrmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();

    velmora::TFrmMain window;
    if (!window.Created()) return 1;
    window.SetSplash(splash);
    window.show();
    if (parser.isSet(screenshot)) {
        // For the documentation: let the window settle, then take its picture.
        QTimer::singleShot(1500, &window, [&] {
            window.grab().save(parser.value(screenshot));
            QApplication::exit(0);  // quit() would close the window and ask first
        });
    }
    return QApplication::exec();
}
