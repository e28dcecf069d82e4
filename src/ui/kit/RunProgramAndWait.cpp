/*
 * Starts an outside program through QProcess and blocks behind a modal wait window until it ends.
 * The process's finished signal beeps and accepts the dialog, and dialog.exec() supplies the event
 * loop in which that signal can arrive. A failure to start is raised as a translated runtime_error
 * before any window opens.
 */
#include "RunProgramAndWait.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProcess>
#include <QVBoxLayout>
#include <stdexcept>

#include "QtText.h"
#include "TBabelfish2000.h"

namespace velmora {

void RunProgramAndWait(const std::string& program, const std::vector<std::string>& args, const QString& waiting,
                       TBabelfish2000& bf, QWidget* parent) {
    QProcess process;
    QStringList arguments;
    for (const std::string& a : args) arguments << Q(a);
    QDialog dialog(parent);
    dialog.setObjectName("FrmWaitForEditor");
    auto* text = new QLabel(waiting, &dialog);
    text->setWordWrap(true);
    (new QVBoxLayout(&dialog))->addWidget(text);
    // Connected before the start, so an end at any moment after the start reaches the dialog and
    // closes it.
    QObject::connect(&process, &QProcess::finished, &dialog, [&dialog] {
        QApplication::beep();
        dialog.accept();
    });
    process.start(Q(program), arguments);
    if (!process.waitForStarted())
        throw std::runtime_error(
            bf.Translate("MSG_EDITOR_NOT_STARTED", {program, process.errorString().toStdString()}));
    // The end of the program is only seen inside an event loop, so it cannot
    // slip past this check.
    if (process.state() != QProcess::NotRunning) dialog.exec();
}

}  // namespace velmora
