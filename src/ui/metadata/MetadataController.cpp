// The metadata commands: they gather input through the dialogs and prompts,
// run the photos library's functions and bring the views up to date.
#include "MetadataController.h"

#include <QApplication>
#include <QClipboard>
#include <filesystem>

#include "AlbumController.h"
#include "AppSession.h"
#include "BlobHeaderFields.h"
#include "DatabaseAdmin.h"
#include "DatabaseController.h"
#include "DocumentKinds.h"
#include "EntryBatchCommands.h"
#include "KVL_GeoDB.h"
#include "MainMenu.h"
#include "MapController.h"
#include "PhotoDataXml.h"
#include "ProgramSettings.h"
#include "QtText.h"
#include "ShellFiles.h"
#include "StateFlags.h"
#include "TDatabasePage.h"
#include "TFrmEditMetadata.h"
#include "TFrmEditStateFlags.h"
#include "TFrmImportMetaWeb.h"
#include "TFrmMain.h"
#include "TFrmPosCoord.h"
#include "TMapPage.h"
#include "TQSettingsStore.h"
#include "TThumbnails.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

// Several entries, photos preset; the user may choose another kind.
TSelectorRequest PhotosPreset(TGeoDB& db, std::string title) {
    // Photos are both the type mask and the preset kind of this multi-selection request.
    TSelectorRequest request;
    request.Db = &db;
    request.Title = std::move(title);
    request.Multiple = true;
    request.TypeMask = KindBit(btPhoto);
    request.KindItem = btPhoto;
    return request;
}

}  // namespace

TMetadataController::TMetadataController(TFrmMain& main) : TFeatureController(main) {}

void TMetadataController::Connect() {
    // Menu items are connected by name; the grid's popup items go through the database controller.
    menu_.Connect("MenXMLPhotoData", [this] { MenXMLPhotoDataClick(); });
    menu_.Connect("MenSetAuthorMulti", [this] { MenSetAuthorMultiClick(); });
    menu_.Connect("MenUpdateMultipleFiles", [this] { MenUpdateMultipleFilesClick(); });
    menu_.Connect("MenCreateListofData", [this] { MenCreateListofDataClick(); });
    menu_.Connect("MenImportMetaDataFromWeb", [this] { ImportMetaDataFromWebClick(); });
    TDatabaseController& database = main_.Database();
    database.ConnectGridItem("PopmenEditMetaData1", [this] { PopmenEditMetaData1Click(); });
    database.ConnectGridItem("UpdateDocument1", [this] { UpdateDocument1Click(); });
    // A double click on an entry opens the same editor as the popup item.
    database.Page().OnEntryDoubleClicked = [this](int entry) { EditMetadata(entry); };
}

TMetadataDialogContext TMetadataController::DialogContext() {
    TMetadataDialogContext context;
    // The lambdas capture options by reference, so they see the settings as they are when called,
    // not as they were here.
    TProgramOptions& options = session_.Options();
    context.DefAuthor = options.DefAuthor;
    context.FlagDisplayMode = options.FlagDisplayMode;
    context.FlagNames = options.StateFlagNames;
    context.EditFlags = [this, &options](uint32_t& flags, const std::string& name) {
        TEditStateFlagsHooks hooks;
        // Renaming a flag saves the program settings and writes the flag names into the database
        // at once.
        hooks.OnFlagRenamed = [this, &options](int, const std::string&) {
            Guarded([&] {
                SaveProgramSettings(store_, options);
                StoreFlagNamesInDatabase(geoDB1_, options.StateFlagNames);
            });
        };
        return EditStateFlags(bf_, options, flags, name, hooks, window_);
    };
    context.EditPosition = [this](double& lat, double& lon, double* altitude) {
        // A non-null altitude pointer switches the dialog into altitude mode; without one the
        // altitude is preset to 0.
        TFrmPosCoord dialog(bf_, prompt_, altitude != nullptr ? pcmAltitude : pcmPosition, window_);
        dialog.SetPosition(lat, lon, altitude != nullptr ? *altitude : 0);
        // On cancel lat, lon and altitude are left unchanged and false is returned.
        if (dialog.exec() != QDialog::Accepted) return false;
        lat = dialog.Latitude();
        lon = dialog.Longitude();
        if (altitude != nullptr) *altitude = dialog.Altitude();
        return true;
    };
    context.ClipboardText = [] { return S(QApplication::clipboard()->text()); };
    context.OnHelp = [this](const std::string& topic) { main_.ShowHelpTopic(topic); };
    return context;
}

bool TMetadataController::EditMetadata(int entry) {
    // Entries are numbered from 1; a closed database or an out-of-range entry does nothing.
    if (!geoDB1_.IsOpen() || entry < 1 || entry > geoDB1_.NumEntries()) return false;
    // This snapshot is compared with the entry after the dialog to decide how much must be
    // refreshed.
    const TGeoDBEntry before = geoDB1_.GetEntry(entry);
    TFrmEditMetadata dialog(bf_, prompt_, select_, geoDB1_, DialogContext(), window_);
    if (!dialog.Load(entry)) return false;
    // When RunDialog is set it runs the dialog in place of exec.
    const int result = RunDialog ? RunDialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted) return false;
    const TGeoDBEntry after = geoDB1_.GetEntry(entry);
    // A photo's thumbnail record goes by its name and kind.
    const bool photoRenamed =
        (before.Tag == btPhoto || after.Tag == btPhoto) &&
        (before.Name != after.Name || before.Tag != after.Tag || before.ItemType != after.ItemType);
    // Only a photo whose name, tag or item type changed makes the photo views refresh; other edits
    // just invalidate the strips.
    AfterChange(photoRenamed);
    main_.Database().SelectRow(entry, false);
    return true;
}

void TMetadataController::AfterChange(bool photos) {
    // With photos the admin's PhotosChanged flag is set and the album refreshes its photos;
    // otherwise only the catalogue and map strips are invalidated. The grid and the map are
    // redrawn in both cases.
    if (photos) {
        admin_.PhotosChanged = true;
        main_.Album().AfterPhotosChanged();
    } else {
        main_.Album().CatalogueStrip().Invalidate();
        main_.Album().MapStrip().Invalidate();
    }
    main_.Database().RefreshKeepingSelection();
    main_.Maps().Page().Map().Render();
    main_.Maps().Page().Map().update();
}

void TMetadataController::PopmenEditMetaData1Click() {
    EditMetadata(main_.Database().Page().SelectedEntry());
}

void TMetadataController::MenXMLPhotoDataClick() {
    TShellSettings settings(store_, homeDir_);
    TFileRequest request;
    request.Title = bf_.Translate("MSG_SELECT_PHOTOS");
    request.StartDir = settings.LastPhotoDir();
    request.FileName = "*.xml";
    request.Filter = "Sintara Photo Data|*.xml";
    request.AllowMultiple = true;
    const std::vector<std::string> files = prompt_.AskOpenFiles(request);
    if (files.empty()) return;
    // The folder of the first chosen file becomes the start folder next time.
    Guarded([&] { settings.SetLastPhotoDir(FolderOfFile(files.front())); });
    std::vector<TPhotoDataResult> results;
    Guarded([&] { results = ImportPhotoData(geoDB1_, files, [this](int p) { main_.ShowProgress(p); }); });
    // The progress is set to 100 after the import whatever its results.
    main_.ShowProgress(100);
    std::string problems;
    int applied = 0;
    for (const TPhotoDataResult& r : results) {
        // Added and updated files count as applied. Not-found files are reported only when they
        // carry problem text; refused files are always reported.
        if (r.Outcome == pdAdded || r.Outcome == pdUpdated) ++applied;
        if (r.Outcome == pdNotFound && !r.Problem.empty())
            problems += fs::path(r.XmlFile).filename().string() + ": " +
                        bf_.Translate(Tr("file not found in database")) + " (" + r.Problem + ")\n";
        if (r.Outcome == pdRefused)
            problems += fs::path(r.XmlFile).filename().string() + ": " + r.Problem + "\n";
    }
    // The photo views refresh only when at least one file was applied.
    AfterChange(applied > 0);
    if (!problems.empty())
        ShowMessageBox(prompt_, bf_.Translate("MSG_PHOTODATA_NOT_APPLIED", {problems}), mtError, {mbOK});
    // The count message always follows, even for zero, after any problem message.
    ShowMessageBox(prompt_, bf_.TranslateCount("MSG_PHOTOS_IMPORTED", applied), mtInformation, {mbOK});
}

void TMetadataController::MenSetAuthorMultiClick() {
    const std::vector<int> entries =
        select_.SelectEntries(PhotosPreset(geoDB1_, bf_.Translate("MSG_SELECT_DATA")));
    if (entries.empty()) return;
    TTextRequest text;
    text.Title = bf_.Translate(Tr("Set Author Name"));
    text.Prompt = bf_.Translate("MSG_ENTERAUTHOR");
    text.Initial = session_.Options().DefAuthor;
    const auto author = prompt_.AskText(text);
    // Only a cancelled prompt stops here; an entered empty name still goes through.
    if (!author) return;
    int changed = 0;
    Guarded([&] { changed = SetAuthorOfEntries(geoDB1_, entries, *author); });
    // An author change is refreshed as a non-photo change.
    AfterChange(false);
    ShowMessageBox(prompt_, bf_.TranslateCount("MSG_NR_OF_ENTRIES_CHANGED", changed), mtInformation, {mbOK});
}

namespace {

// One line per result that was not updated, as "entry: reason"; updated results add nothing, so an
// all-successful run gives empty text.
std::string UpdateProblems(TBabelfish2000& bf, const std::vector<TUpdateResult>& results) {
    std::string text;
    for (const TUpdateResult& r : results) {
        if (r.Outcome == uoUpdated) continue;
        text += r.Entry + ": ";
        if (r.Outcome == uoNoHeader)
            text += bf.Translate(Tr("cannot update document - cannot retrieve meta information"));
        else if (r.Outcome == uoNoFile)
            text += bf.Translate("MSG_UPDATE_FILE_MISSING", {r.File});
        else
            text += r.Problem;
        text += "\n";
    }
    return text;
}

}  // namespace

void TMetadataController::UpdateDocument1Click() {
    const int entry = main_.Database().Page().SelectedEntry();
    if (!geoDB1_.IsOpen() || entry < 1 || entry > geoDB1_.NumEntries()) return;
    TBlobHeader header;
    // Only BLOB entries with a readable header can be updated; anything else gets a warning and
    // stops.
    if (geoDB1_.GetEntry(entry).ItemType != itBLOB || !geoDB1_.ReadBlobHeader(entry, header)) {
        ShowMessageBox(prompt_,
                       bf_.Translate(Tr("cannot update document - cannot retrieve meta information")),
                       mtWarning, {mbOK});
        return;
    }
    TFileRequest request;
    request.Title = bf_.Translate("MSG_SELECT_DOCU");
    request.Filter = "*.*|*";
    // The file prompt starts in the folder of the original path stored in the header, or in the
    // work folder when there is none.
    const std::string source = OriginalPath(header);
    request.StartDir = source.empty() ? session_.WorkDir() : FolderOfFile(source);
    request.FileName = geoDB1_.GetEntry(entry).Name;
    const auto file = prompt_.AskOpenFile(request);
    if (!file) return;
    std::vector<TUpdateResult> results;
    Guarded([&] {
        results = UpdateEntriesFromFiles(geoDB1_, {{entry, *file}}, true, main_.Album().Thumbs(),
                                         session_.WorkDir());
    });
    // Thumbnails are marked changed before AfterChange redraws the views.
    main_.Album().ThumbnailsChanged();
    AfterChange(false);
    main_.Database().SelectRow(entry, true);
    if (const std::string problems = UpdateProblems(bf_, results); !problems.empty())
        ShowMessageBox(prompt_, problems, mtWarning, {mbOK});
}

void TMetadataController::MenUpdateMultipleFilesClick() {
    const std::vector<int> entries =
        select_.SelectEntries(PhotosPreset(geoDB1_, bf_.Translate("MSG_SELECT_PHOTOS")));
    if (entries.empty()) return;
    TFolderRequest folderRequest;
    folderRequest.Title = bf_.Translate("MSG_SELECT_UPDATE_FOLDER");
    folderRequest.StartDir = session_.WorkDir();
    const auto folder = prompt_.AskFolder(folderRequest);
    if (!folder) return;
    std::vector<TUpdateResult> results;
    Guarded([&] {
        // FilesInFolder pairs the chosen entries with files in the chosen folder.
        results = UpdateEntriesFromFiles(geoDB1_, FilesInFolder(geoDB1_, entries, *folder), false,
                                         main_.Album().Thumbs(), session_.WorkDir(),
                                         [this](int p) { main_.ShowProgress(p); });
    });
    main_.ShowProgress(100);
    main_.Album().ThumbnailsChanged();
    AfterChange(false);
    int updated = 0;
    for (const TUpdateResult& r : results) updated += r.Outcome == uoUpdated;
    std::string text = bf_.TranslateCount("MSG_NR_OF_ENTRIES_UPDATED", updated);
    if (const std::string problems = UpdateProblems(bf_, results); !problems.empty())
        text += "\n\n" + problems;
    // The information icon appears only when every result was updated; with no results at all 0
    // equals 0, so it is information too.
    ShowMessageBox(prompt_, text, updated == static_cast<int>(results.size()) ? mtInformation : mtWarning,
                   {mbOK});
}

void TMetadataController::MenCreateListofDataClick() {
    TSelectorRequest request;
    request.Db = &geoDB1_;
    request.Title = bf_.Translate("MSG_SELECT_LIST_DOCS");
    request.Multiple = true;
    request.KindChoice = false;
    request.TypeMask = 0;
    // The mask holds every kind in kNameListKinds, and KindChoice off keeps the user from changing
    // it.
    for (int kind : kNameListKinds) request.TypeMask |= KindBit(kind);
    const std::vector<int> entries = select_.SelectEntries(request);
    if (entries.empty()) return;
    TFileRequest save;
    save.Title = bf_.Translate(Tr("Create List of Selected Data"));
    save.Filter = "Database Reports|*.txt";
    save.FileName = "*.txt";
    save.StartDir = session_.WorkDir();
    const auto file = prompt_.AskSaveFile(save);
    if (!file) return;
    // listed starts at -1 so that no message appears unless the writer returns a count of 0 or
    // more.
    int listed = -1;
    Guarded([&] { listed = WriteNameList(geoDB1_, entries, *file); });
    if (listed >= 0)
        ShowMessageBox(prompt_, bf_.TranslateCount("MSG_NR_OF_ENTRIES_LISTED", listed, {*file}),
                       mtInformation, {mbOK});
}

void TMetadataController::ImportMetaDataFromWebClick() {
    TImportMetaWebSettings settings;
    // Address and user come from the store; the password lives only in webPassword_ and is never
    // written to the store.
    settings.Address = store_.Read("WebMetaAddress");
    settings.User = store_.Read("WebMetaUser");
    settings.Password = webPassword_;
    TFrmImportMetaWeb dialog(bf_, prompt_, geoDB1_, settings, window_);
    dialog.OnHelp = [this](const std::string& topic) { main_.ShowHelpTopic(topic); };
    dialog.OnImported = [this] { AfterChange(false); };
    if (RunDialog)
        RunDialog(dialog);
    else
        dialog.exec();
    // The settings are read back however the dialog closed, so they are kept even after a cancel.
    const TImportMetaWebSettings used = dialog.Settings();
    webPassword_ = used.Password;
    Guarded([&] {
        store_.Write("WebMetaAddress", used.Address);
        store_.Write("WebMetaUser", used.User);
    });
}

}  // namespace velmora
