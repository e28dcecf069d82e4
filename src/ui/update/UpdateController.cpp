/*
 * Runs the program update from the MenUpdate menu entry. With a database open it only shows a
 * message; otherwise it opens TFrmUpdate modally with a Qt HTTP transport that lives as long as
 * the window. When an update ran and was not aborted, AfterUpdate reloads the language into the
 * main window if the update refreshed it, then reports finished and failed files. Last,
 * HandOverProgram passes a staged program file to the update copier and closes the program, or
 * tells the user where the file was saved.
 */
#include "UpdateController.h"

#include <QApplication>

#include "LanguageFiles.h"
#include "MainMenu.h"
#include "QtHttpTransport.h"
#include "UpdateProcesses.h"
#include "TFrmMain.h"
#include "TFrmSplash.h"
#include "TFrmUpdate.h"
#include "TQSettingsStore.h"
#include "TranslateComponent.h"
#include "VersionText.h"

namespace velmora {

TUpdateController::TUpdateController(TFrmMain& main) : TFeatureController(main) {}

void TUpdateController::Connect() {
    menu_.Connect("MenUpdate", [this] { SButUpdateClick(); });
}

void TUpdateController::SButUpdateClick() {
    if (geoDB1_.IsOpen()) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_UPDATE_CLOSEDB"), mtInformation, {mbOK});
        return;
    }
    Guarded([&] {
        TUpdateContext context{homeDir_, UpdateAddress(store_), InstalledProgramFile(),
                               DecimalVersionText(ProgramVersion())};
        // Copied before the context is moved into the window, which leaves the local context
        // unusable for this.
        const std::string programFile = context.ProgramFile;
        TQtHttpTransport transport;
        TFrmUpdate window(bf_, prompt_, std::move(context), transport,
                          [this] { main_.ShowHelpTopic(kUpdateHelpTopic); }, window_);
        TranslateOnShow(bf_, &window);
        window.exec();
        // An aborted update, or a window closed without updating, gets no report.
        if (window.Result() && !window.Result()->Aborted) AfterUpdate(*window.Result(), programFile);
    });
}

void TUpdateController::AfterUpdate(const TApplyResult& result, const std::string& programFile) {
    if (result.LanguageRefreshed) {
        LoadLanguageFile(bf_, homeDir_ + kActiveLanguageFile);
        TranslateComponent(bf_, &main_);
    }
    std::string text = bf_.Translate("MSG_UPDATING_FINISHED");
    if (!result.Failed.empty()) {
        std::string failed;
        // Each failed file adds one "name: reason" line to the message.
        for (const auto& [name, reason] : result.Failed) failed += name + ": " + reason + "\n";
        text += "\n\n" + bf_.Translate("MSG_UPDATE_FILES_FAILED", {failed});
    }
    if (!result.LanguageError.empty()) text += "\n\n" + result.LanguageError;
    ShowMessageBox(prompt_, text, result.Failed.empty() ? mtInformation : mtWarning, {mbOK});
    if (!result.StagedProgram.empty()) HandOverProgram(result.StagedProgram, programFile);
}

void TUpdateController::HandOverProgram(const std::string& staged, const std::string& programFile) {
    // When the installed program cannot be replaced, the staged file stays where it is and the
    // message names both paths.
    if (!ProgramReplaceable(programFile)) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_UPDATE_PROGRAM_SAVED", {staged, programFile}), mtInformation,
                       {mbOK});
        return;
    }
    std::string error;
    // On failure the error is shown with the copier's name in brackets, and the program keeps
    // running.
    if (!StartUpdateCopier(staged, programFile, QApplication::applicationPid(), &error)) {
        ShowMessageBox(prompt_, "[" + std::string(kUpdateCopierName) + "] " + bf_.Translate("MSG_UPDATING_ERROR", {error}),
                       mtError, {mbOK});
        return;
    }
    // The copier replaces the program once it has ended.
    main_.CloseWithoutQuestion();
}

}  // namespace velmora
