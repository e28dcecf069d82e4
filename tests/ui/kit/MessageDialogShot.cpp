// Saves a picture of a German confirmation dialog to the file given as the
// only argument (for the documentation; run under a real X server).
#include <QApplication>
#include <QTimer>

#include "TFrmMessageDialog.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) return 2;
    velmora::TMessageRequest request;
    request.Text =
        "Die Datenbank \xE2\x80\x9EReise 2006\xE2\x80\x9C enth\xC3\xA4lt 214 Fotos ohne Position.\n"
        "Sollen die Positionen jetzt aus den aufgezeichneten Tracks ermittelt werden?";
    request.Type = velmora::mtConfirmation;
    request.Buttons = {velmora::mbYes, velmora::mbNo, velmora::mbCancel};
    velmora::TFrmMessageDialog dialog(
        velmora::MessageDialogLayout(2, request.Type, request.Buttons, "Velmora"), request);
    dialog.show();
    int status = 1;
    QTimer::singleShot(500, &dialog, [&] {
        status = dialog.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        QApplication::quit();
    });
    QApplication::exec();
    return status;
}
