// The main window's photo commands: import, thumbnails and photo dates.
#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <exception>

#include "MainMenu.h"
#include "PhotoDates.h"
#include "PhotoImport.h"
#include "TDatabasePage.h"
#include "TFrmImportPhotos.h"
#include "TFrmMain.h"

namespace velmora {

void TFrmMain::ConnectPhotoCommands() {
    menu_->Connect("MenPhotoImpFiles", [this] { PhotoImpFilesClick(); });
    menu_->Connect("MenDatesFromEXIF", [this] { FromEXIFData1Click(); });
    menu_->Connect("MenDatesFromFiles", [this] { AdjustFileDatesofPhotos1Click(); });
}

// Rebuilds thumbnails for the open database and, given a feedback window, maps progress past 80 on
// it: 50 percent shows as 80 + 50 * 3 / 10 = 95.
void TFrmMain::RefreshPhotoThumbnails(TFrmFeedback* feedback) {
    if (!geoDB1_.IsOpen()) return;
    TPhotoProgress progress;
    progress.OnStep = [&](int percent, const std::string& name) {
        GeoDB1PercentDone(percent);
        if (feedback != nullptr) feedback->Progress(80 + percent * 3 / 10, QString::fromStdString(name));
    };
    Guarded([&] {
        // The thumbnail index is saved only when RefreshThumbnails returns true.
        if (RefreshThumbnails(geoDB1_, thumbs_, session_->WorkDir(), progress)) SaveThumbnailIndex(geoDB1_, thumbs_);
    });
    // Runs whatever the refresh returned, so the views and the progress bar finish together.
    ThumbnailsChanged();
    GeoDB1PercentDone(100);
}

void TFrmMain::PhotoImpFilesClick() {
    if (!geoDB1_.IsOpen()) return;
    TShellSettings settings(store_, homeDir_);
    TFrmImportPhotos dialog(*bf_, *prompt_, settings.LastPhotoDir(), this);
    dialog.SetOptions(importOptions_);
    // Import stops if adding files returns false, the dialog is not accepted or it holds no rows;
    // the options are kept only past this point.
    if (!dialog.SButAddFilesClick() || dialog.exec() != QDialog::Accepted || dialog.Rows().empty()) return;
    importOptions_ = dialog.Options();
    // The first row's directory becomes the start directory of the next import.
    Guarded([&] { settings.SetLastPhotoDir(dialog.Rows().front().Directory); });

    TFrmFeedback feedback(*bf_, this);
    feedback.show();
    TPhotoProgress progress;
    progress.OnStep = [&](int percent, const std::string& name) {
        GeoDB1PercentDone(percent);
        // The import fills the first 80 percent of the feedback bar, 50 percent giving 40;
        // thumbnails then fill on from 80.
        feedback.Progress(percent * 8 / 10, QString::fromStdString(name));
    };
    progress.Cancelled = [&] { return feedback.Cancelled(); };
    TImportResult result;
    Guarded([&] { result = ImportPhotos(geoDB1_, dialog.Rows(), importOptions_, session_->WorkDir(), progress); });
    feedback.Progress(80, QString::fromStdString(bf_->Translate(Tr("calculating thumbnails..."))));
    RefreshPhotoThumbnails(&feedback);
    feedback.hide();
    RefreshKeepingRow(dbPage_->SelectedRow());
    // Shown after the refresh, so the view already lists the photos imported before the stop.
    if (!result.StoppedAt.empty())
        ShowMessageBox(*prompt_, bf_->Translate("MSG_IMPORT_STOPPED", {result.StoppedAt, result.Error}), mtError,
                       {mbOK});
}

// Asks for one or more photo files, starting in the last photo directory; an empty result means
// nothing was chosen, and each caller then returns.
std::vector<std::string> TFrmMain::AskPhotoFiles() {
    TFileRequest request;
    request.Title = bf_->Translate("MSG_SELECT_PHOTOS");
    request.StartDir = TShellSettings(store_, homeDir_).LastPhotoDir();
    request.FileName = "*.jpg";
    request.Filter = bf_->Translate(Tr("Photo files")) + "|*.jpg;*.JPG;*.jpeg;*.JPEG";
    request.AllowMultiple = true;
    const std::vector<std::string> files = prompt_->AskOpenFiles(request);
    return files;
}

void TFrmMain::FromEXIFData1Click() {
    if (ShowMessageBox(*prompt_, bf_->Translate("MSG_ADJUST_FILEDATES_EXIF"), mtConfirmation, {mbOK, mbCancel}) !=
        mrOk)
        return;
    const std::vector<std::string> files = AskPhotoFiles();
    if (files.empty()) return;
    TDatesResult result;
    Guarded([&] { result = DatesFromExif(geoDB1_, files); });
    RefreshKeepingRow(dbPage_->SelectedRow());
    // Files without EXIF dates get their own list window in place of the done message.
    if (!result.Missing.empty())
        ShowMissingExif(result.Missing);
    else
        ShowMessageBox(*prompt_, bf_->Translate("MSG_EXIFDONE", {std::to_string(files.size())}), mtInformation,
                       {mbOK});
}

void TFrmMain::ShowMissingExif(const std::vector<std::string>& files) {
    QDialog window(this);
    window.setObjectName("FrmMissingExif");
    window.setWindowTitle(QString::fromStdString(bf_->Translate(Tr("Missing EXIF Data"))));
    std::string text = bf_->Translate("MSG_MISSING_EXIF", {std::to_string(files.size())}) + "\n\n";
    for (const std::string& file : files) text += file + "\n";
    // The widgets are children of the stack-allocated dialog, so they are freed with it on return.
    auto* list = new QPlainTextEdit(QString::fromStdString(text), &window);
    list->setReadOnly(true);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(list);
    window.resize(600, 400);
    window.exec();
}

// Same steps as FromEXIFData1Click, but the dates come from the files and no result is reported.
void TFrmMain::AdjustFileDatesofPhotos1Click() {
    if (ShowMessageBox(*prompt_, bf_->Translate("MSG_ADJUST_FILEDATES_HD"), mtConfirmation, {mbOK, mbCancel}) !=
        mrOk)
        return;
    const std::vector<std::string> files = AskPhotoFiles();
    if (files.empty()) return;
    Guarded([&] { DatesFromFiles(geoDB1_, files); });
    RefreshKeepingRow(dbPage_->SelectedRow());
}

}  // namespace velmora
