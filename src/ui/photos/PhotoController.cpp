// The main window's photo commands: import, thumbnails and photo dates.
#include "PhotoController.h"

#include "PhotoDuplicates.h"
#include "QtText.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <filesystem>

#include "AlbumController.h"
#include "DatabaseController.h"
#include "MainMenu.h"
#include "PhotoDates.h"
#include "PhotoImport.h"
#include "PhotoRename.h"
#include "RunProgramAndWait.h"
#include "DocumentKinds.h"
#include "EntrySelection.h"
#include "KVL_GeoDB.h"
#include "KVL_Tr.h"
#include "ProgramSettings.h"
#include "TFrmFeedback.h"
#include "TFrmImportPhotos.h"
#include "TFrmRename.h"
#include "TFrmMain.h"

namespace velmora {

// RenameTool starts as velmora-rename in the program's own directory. As a public field, it can
// point to another program before the rename command runs.
TPhotoController::TPhotoController(TFrmMain& main) : TFeatureController(main) {
    RenameTool = S(QCoreApplication::applicationDirPath() + "/velmora-rename");
}

// Each menu item is bound by its object name to one command of this controller.
void TPhotoController::Connect() {
    menu_.Connect("MenPhotoImpFiles", [this] { PhotoImpFilesClick(); });
    menu_.Connect("MenDatesFromEXIF", [this] { FromEXIFData1Click(); });
    menu_.Connect("MenDatesFromFiles", [this] { AdjustFileDatesofPhotos1Click(); });
    menu_.Connect("MenRenameMultiplePhotos", [this] { MenRenameMultiplePhotosClick(); });
}

void TPhotoController::PhotoImpFilesClick() {
    // Every import step needs an open database, so without one the command does nothing.
    if (!geoDB1_.IsOpen()) return;
    TShellSettings settings(store_, homeDir_);
    TFrmImportPhotos dialog(bf_, prompt_, settings.LastPhotoDir(), window_);
    dialog.SetOptions(importOptions_);
    dialog.OnHelp = [this](const std::string& topic) { main_.ShowHelpTopic(topic); };
    // The file request comes first. If the user picks no files, cancels the dialog or removes
    // every row, the command ends and nothing is imported or stored.
    if (!dialog.SButAddFilesClick() || dialog.exec() != QDialog::Accepted || dialog.Rows().empty()) return;
    // The accepted options and the first row's directory are kept as the starting point for the
    // next import.
    importOptions_ = dialog.Options();
    Guarded([&] { settings.SetLastPhotoDir(dialog.Rows().front().Directory); });

    TFrmFeedback feedback(bf_, window_);
    feedback.show();
    const QString calculating = Q(bf_.Translate(Tr("calculating thumbnails...")));
    TPhotoProgress importing;
    // The import fills the first 80 percent of the feedback bar; at 50 percent the bar shows 40.
    // Once the import reports 100, the text switches to the thumbnail message. The main window's
    // progress gets the raw percent.
    importing.OnStep = [&](int percent, const std::string& name) {
        main_.ShowProgress(percent);
        feedback.Progress(percent * 8 / 10, percent >= 100 ? calculating : Q(name));
    };
    // The feedback window's cancel state is the only way the import learns that the user wants it
    // stopped.
    importing.Cancelled = [&] { return feedback.Cancelled(); };
    TPhotoProgress thumbnails;
    // Thumbnail progress starts at 80 on the feedback bar; at 50 percent it shows 80 + 15 = 95.
    thumbnails.OnStep = [&](int percent, const std::string& name) {
        main_.ShowProgress(percent);
        feedback.Progress(80 + percent * 3 / 10, Q(name));
    };
    // Files whose content a photo of the database has already: the user
    // decides whether they stay out.
    const auto skip = [&](const TDuplicateCheck& check) {
        std::string text = bf_.Translate("MSG_PHOTO_DUPLICATES_FOUND", {std::to_string(check.Duplicates.size())});
        // At most 20 duplicate pairs are listed. With 35 duplicates the heading names 35, but only
        // the first 20 lines follow.
        for (size_t k = 0; k < check.Duplicates.size() && k < 20; ++k)
            text += "\n" + check.Duplicates[k].OriginalName + " = " + check.DuplicateOf[k];
        // A Yes answer leaves the duplicates out of the import.
        return ShowMessageBox(prompt_, text, mtConfirmation, {mbYes, mbNo}) == mbYes;
    };
    TPhotoImportWithHashes done;
    Guarded([&] {
        done = ImportPhotosCheckingDuplicates(geoDB1_, dialog.Rows(), importOptions_, session_.WorkDir(),
                                              main_.Album().Thumbs(), skip, importing, thumbnails);
    });
    // After the import the thumbnail records may have changed, so both strips take up the new
    // count and the catalogue strip returns to slide 1.
    main_.Album().ThumbnailsChanged();
    main_.ShowProgress(100);
    // The progress window closes before the report box opens.
    feedback.hide();
    RefreshView();
    ReportImport(done.Report, done.Skipped.size());
}

// Builds a single report message. Each extra section appears only when it has content: skipped
// duplicates, failed thumbnails with their names, metadata the photos brought, and the stop point
// with its error.
void TPhotoController::ReportImport(const TPhotoImportReport& report, size_t skipped) {
    const TImportResult& result = report.Import;
    std::string text = bf_.Translate("MSG_PHOTO_IMPORT_DONE", {std::to_string(result.Imported),
                                                             std::to_string(report.Thumbnails.Made)});
    if (skipped > 0) text += "\n\n" + bf_.Translate("MSG_PHOTO_DUPLICATES_SKIPPED", {std::to_string(skipped)});
    if (!report.Thumbnails.Failed.empty()) {
        text += "\n\n" + bf_.Translate("MSG_PHOTOS_WITHOUT_THUMBNAIL",
                                         {std::to_string(report.Thumbnails.Failed.size())});
        for (const std::string& name : report.Thumbnails.Failed) text += "\n" + name;
    }
    if (!result.Brought.empty()) text += "\n\n" + OwnMetadataReport(result.Brought);
    if (!result.StoppedAt.empty())
        text += "\n\n" + bf_.Translate("MSG_IMPORT_STOPPED", {result.StoppedAt, result.Error});
    // A stopped import or any missing thumbnail turns the report into a warning; otherwise it is
    // informational.
    const bool trouble = !result.StoppedAt.empty() || !report.Thumbnails.Failed.empty();
    ShowMessageBox(prompt_, text, trouble ? mtWarning : mtInformation, {mbOK});
}

// Counts capture times and positions separately, so a photo with both adds one to each count.
std::string TPhotoController::OwnMetadataReport(const std::vector<TPhotoBrought>& brought) {
    int times = 0, positions = 0;
    for (const TPhotoBrought& b : brought) {
        if (b.Metadata.CaptureTime) ++times;
        if (b.Metadata.Position) ++positions;
    }
    std::string text = bf_.Translate("MSG_PHOTOS_OWN_METADATA", {std::to_string(times), std::to_string(positions)});
    // A long import lists its first photos; the database view shows the rest.
    constexpr size_t kListed = 20;
    for (size_t k = 0; k < brought.size() && k < kListed; ++k)
        text += "\n" + brought[k].Name + ": " + OwnMetadataText(brought[k].Metadata, &bf_);
    // With 25 such photos, 20 are listed by name and one more line reports the other 5.
    if (brought.size() > kListed)
        text += "\n" + bf_.Translate("MSG_AND_MORE_PHOTOS", {std::to_string(brought.size() - kListed)});
    return text;
}

// Offers only JPEG files, starting in the last photo directory. An empty result means the user
// chose nothing, and both date commands then stop.
std::vector<std::string> TPhotoController::AskPhotoFiles() {
    TFileRequest request;
    request.Title = bf_.Translate("MSG_SELECT_PHOTOS");
    request.StartDir = TShellSettings(store_, homeDir_).LastPhotoDir();
    request.FileName = "*.jpg";
    request.Filter = bf_.Translate(Tr("Photo files")) + "|*.jpg;*.JPG;*.jpeg;*.JPEG";
    request.AllowMultiple = true;
    const std::vector<std::string> files = prompt_.AskOpenFiles(request);
    return files;
}

// After confirmation, sets each chosen file's date from its EXIF data and refreshes the view.
void TPhotoController::FromEXIFData1Click() {
    if (ShowMessageBox(prompt_, bf_.Translate("MSG_ADJUST_FILEDATES_EXIF"), mtConfirmation, {mbOK, mbCancel}) !=
        mrOk)
        return;
    const std::vector<std::string> files = AskPhotoFiles();
    if (files.empty()) return;
    TDatesResult result;
    Guarded([&] { result = DatesFromExif(geoDB1_, files); });
    RefreshView();
    // Files without EXIF dates are listed instead of the done message.
    if (!result.Missing.empty())
        ShowMissingExif(result.Missing);
    else
        ShowMessageBox(prompt_, bf_.TranslateCount("MSG_EXIFDONE", static_cast<long long>(files.size())), mtInformation,
                       {mbOK});
}

void TPhotoController::ShowMissingExif(const std::vector<std::string>& files) {
    // A count heading, then one file per line.
    std::string text = bf_.TranslateCount("MSG_MISSING_EXIF", static_cast<long long>(files.size())) + "\n\n";
    for (const std::string& file : files) text += file + "\n";
    ShowTextList("FrmMissingExif", bf_.Translate(Tr("Missing EXIF Data")), text);
}

// A modal window lives on the stack. The list, the button box and the layout are its Qt children
// and go with it when the method returns.
void TPhotoController::ShowTextList(const char* name, const std::string& title, const std::string& text) {
    QDialog window(window_);
    window.setObjectName(name);
    window.setWindowTitle(Q(title));
    auto* list = new QPlainTextEdit(Q(text), &window);
    list->setReadOnly(true);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, &window);
    // The box's Close button emits rejected, which ends exec.
    QObject::connect(close, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(list);
    layout->addWidget(close);
    window.resize(600, 400);
    window.exec();
}

// After confirmation, sets the photos' dates from the chosen files. Unlike the EXIF command, it
// reports the number changed in the status bar.
void TPhotoController::AdjustFileDatesofPhotos1Click() {
    if (ShowMessageBox(prompt_, bf_.Translate("MSG_ADJUST_FILEDATES_HD"), mtConfirmation, {mbOK, mbCancel}) !=
        mrOk)
        return;
    const std::vector<std::string> files = AskPhotoFiles();
    if (files.empty()) return;
    TDatesResult result;
    Guarded([&] { result = DatesFromFiles(geoDB1_, files); });
    RefreshView();
    main_.ShowStatusReport(bf_.TranslateCount("MSG_FILEDATES_DONE", result.Changed));
}

// ---- renaming many photos

void TPhotoController::MenRenameMultiplePhotosClick() {
    if (!geoDB1_.IsOpen()) return;
    // Without any photo documents there is nothing to choose, so the user gets a notice and is
    // never asked to select.
    if (!HasDocumentsOfKind(geoDB1_, btPhoto)) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_NOSUCHDATA_AVAILABLE"), mtInformation, {mbOK});
        return;
    }
    const std::vector<int> chosen =
        select_.SelectEntries(FixedKindRequest(geoDB1_, bf_.Translate("MSG_SELECT_PHOTOS"), btPhoto, true));
    if (chosen.empty()) return;
    // The tool's path is checked only after the selection, and the error names the missing path.
    if (!std::filesystem::exists(RenameTool)) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_RENAME_TOOL_MISSING", {RenameTool}), mtError, {mbOK});
        return;
    }
    std::vector<TRenameResult> results;
    bool done = false;
    Guarded([&] {
        const QString waiting = Q(bf_.Translate(Tr("Waiting for renaming to complete.....")));
        // The runner callback starts the tool and waits for it, showing the waiting text in the
        // window.
        results = RenamePhotosWithTool(geoDB1_, chosen, main_.Album().Thumbs(), session_.WorkDir(), RenameTool,
                                       [&](const std::string& program, const std::vector<std::string>& args) {
                                           RunProgramAndWait(program, args, waiting, bf_, window_);
                                       });
        // done is set only when RenamePhotosWithTool returns. Otherwise the command ends without
        // refreshing or reporting.
        done = true;
    });
    if (!done) return;
    RefreshView();
    // Names shown on the strips may have changed.
    main_.Album().RepaintStrips();
    int renamed = 0;
    std::string problems;
    // Renamed results are counted. Refused and not-found results each add a problem line, refused
    // ones with the old and new name and the reason. Other outcomes are neither counted nor
    // listed.
    for (const TRenameResult& r : results) {
        if (r.Outcome == rnRenamed) ++renamed;
        if (r.Outcome == rnRefused)
            problems += r.Pair.OldName + " -> " + r.Pair.NewName + ": " + bf_.Translate(RenameRefusalNote(r.Refusal)) + "\n";
        if (r.Outcome == rnNotFound)
            problems += r.Pair.OldName + ": " + bf_.Translate(Tr("No chosen photo has this name.")) + "\n";
    }
    const std::string doneText = bf_.TranslateCount("MSG_PHOTOS_RENAMED", renamed);
    // Without problems the renamed count is reported as information. With problems, a warning
    // lists them after that count.
    if (problems.empty()) {
        ShowMessageBox(prompt_, doneText, mtInformation, {mbOK});
        return;
    }
    ShowMessageBox(prompt_, doneText + "\n\n" + bf_.Translate("MSG_RENAME_REFUSED") + "\n\n" + problems, mtWarning,
                   {mbOK});
}

}  // namespace velmora
