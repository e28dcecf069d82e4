// The administration commands on sets of documents: photos from another
// database, deleting documents, export with metadata files.
#include <filesystem>
#include <set>

#include "BlobHeaderFields.h"
#include "DatabaseAdmin.h"
#include "DocumentDeletion.h"
#include "DocumentKinds.h"
#include "KVL_GeoDB.h"
#include "MetaFile.h"
#include "ProgramSettings.h"
#include "ShellFiles.h"

namespace velmora {

namespace fs = std::filesystem;

// Gives an empty text when no flag-name table was supplied, so a metadata file can still be
// written without one.
std::string TDatabaseAdmin::FlagTextOf(uint32_t flags) const {
    return c_.FlagNames != nullptr ? FlagText(flags, *c_.FlagNames) : std::string();
}

// Scales done to a percentage, with done at or past total reporting 100. For example, 7 of 9 gives
// 77 and 9 of 9 gives 100; a run of 5 or fewer reports nothing.
void TDatabaseAdmin::ReportProgress(int done, int total) {
    // Only long runs show a bar.
    if (c_.OnProgress && total > 5) c_.OnProgress(done >= total ? 100 : done * 100 / total);
}

// Asks for a database file, starting in the last folder used for another database or else the home
// folder. The chosen folder is remembered even when the file then turns out to be missing. On
// success `other` has its name set to the file's base name, with lazy writing off. False means the
// user cancelled or no such database exists.
bool TDatabaseAdmin::OpenOtherDatabase(TGeoDB& other) {
    TShellSettings settings(c_.Store, c_.HomeDir);
    TFileRequest request;
    request.Title = Tr("MSG_SELECT_DB", {"Velmora"});
    request.StartDir = settings.LastExtDBDir().empty() ? c_.HomeDir : settings.LastExtDBDir();
    request.FileName = "*.kvlgds";
    request.Filter = kOtherDatabaseFilter;
    const std::optional<std::string> file = c_.Prompt.AskOpenFile(request);
    if (!file) return false;
    settings.SetLastExtDBDir(FolderOfFile(*file));
    const std::string base = GeoDBBaseName(*file);
    // Opening a name that has no database would make an empty one there.
    if (!FileExists(base + ".kvlgds")) {
        ShowMessageBox(c_.Prompt, Tr("MSG_DB_NOT_FOUND", {*file}), mtError, {mbOK});
        return false;
    }
    other.SetLazyWrite(false);
    other.SetDBName(base);
    return true;
}

// Adds each readable entry of `other` to `db` as a photo, carrying name, payload, header, state
// flags, date, lower position corner and altitude. An entry whose payload cannot be retrieved is
// passed over without a message.
int CopyPhotosFromOtherDb(TGeoDB& db, TGeoDB& other, const std::vector<int>& entries,
                          const std::function<void(int done, int total)>& onCopied) {
    int copied = 0;
    for (int n : entries) {
        TMemoryStream stream;
        TBlobHeader header;
        if (!other.RetrieveBLOB(n, stream, header)) continue;
        const TGeoDBEntry e = other.GetEntry(n);
        TEntryFields fields;
        fields.Tag = btPhoto;
        fields.StateFlags = e.StateFlags;
        fields.DateTime = e.DateTime;
        fields.LowLat = e.LowLat;
        fields.LowLong = e.LowLong;
        fields.Altitude = e.Altitude;
        db.AddBlobFromStream(e.Name, stream, fields, header);
        ++copied;
        // The callback gets the running count against the number requested, so with 4 entries and
        // one unreadable the last call is 3 of 4.
        if (onCopied) onCopied(copied, static_cast<int>(entries.size()));
    }
    return copied;
}

// Photo counterpart of the landmark import: the selector is fixed to the photo kind and allows
// several rows. PhotosChanged is set only when at least one photo arrived. Returns the number
// copied.
int TDatabaseAdmin::PhotosFromOtherDatabase() {
    if (!c_.Db.IsOpen()) return 0;
    TGeoDB other("GeoDB2");
    if (!OpenOtherDatabase(other)) return 0;
    TSelectorRequest select;
    select.Db = &other;
    select.Title = Tr(::velmora::Tr("Please select photos"));
    select.TypeMask = KindBit(btPhoto);
    select.KindItem = btPhoto;
    select.KindChoice = false;
    select.Multiple = true;
    if (!HasDocumentsOfKind(other, btPhoto)) {
        ShowMessageBox(c_.Prompt, Tr("MSG_NOSUCHDATA_AVAILABLE"), mtInformation, {mbOK});
        return 0;
    }
    const std::vector<int> chosen = c_.Select.SelectEntries(select);
    const int copied =
        CopyPhotosFromOtherDb(c_.Db, other, chosen, [this](int done, int total) { ReportProgress(done, total); });
    if (copied > 0) PhotosChanged = true;
    // An empty choice copies nothing and also shows no count message.
    if (!chosen.empty())
        ShowMessageBox(c_.Prompt, c_.Bf.TranslateCount("MSG_PHOTOS_IMPORTED", copied), mtInformation, {mbOK});
    return copied;
}

// Probes the other database through StoredMapEntries rather than by kind, then lets the user pick
// map entries and copies them. Each problem CopyMapsFromOtherDb reports gets its own error box
// before the total count is shown. Every early exit returns an empty result.
TMapCopyResult TDatabaseAdmin::MapsFromOtherDatabase() {
    if (!c_.Db.IsOpen()) return {};
    TGeoDB other("GeoDB2");
    if (!OpenOtherDatabase(other)) return {};
    if (StoredMapEntries(other).empty()) {
        ShowMessageBox(c_.Prompt, Tr("MSG_NOSUCHDATA_AVAILABLE"), mtInformation, {mbOK});
        return {};
    }
    TSelectorRequest select = FixedKindRequest(other, Tr("MSG_SELECT_MAP"), btMapCal, true);
    const std::vector<int> chosen = c_.Select.SelectEntries(select);
    if (chosen.empty()) return {};
    const TMapCopyResult result = CopyMapsFromOtherDb(c_.Db, other, chosen);
    for (const TMapMessage& problem : result.Problems)
        ShowMessageBox(c_.Prompt, Tr(problem.Key, problem.Params), mtError, {mbOK});
    ShowMessageBox(c_.Prompt, c_.Bf.TranslateCount("MSG_NMAPS_IMPORTED", result.Copied), mtInformation, {mbOK});
    return result;
}

// Offers all seven document kinds of the mask, with no kind fixed and no row preselected. The
// chosen entries are turned into item ids and handed to ConfirmAndDelete with default options.
int TDatabaseAdmin::DeleteDocuments() {
    if (!c_.Db.IsOpen()) return 0;
    TSelectorRequest select;
    select.Db = &c_.Db;
    select.Title = Tr("MSG_SELECT_DOCS");
    select.TypeMask = KindBit(btMapCal) | KindBit(btMapImg) | KindBit(btPhoto) | KindBit(btPositionData) |
                      KindBit(btImportFilter) | KindBit(btSlideShow) | KindBit(btComment);
    select.KindItem = 0;
    select.Multiple = true;
    select.SelectFirst = false;
    // SelectorRows on the same request tells whether there is anything to offer before the dialog
    // opens.
    if (SelectorRows(select, "", {}).empty()) {
        ShowMessageBox(c_.Prompt, Tr("MSG_NOSUCHDATA_AVAILABLE"), mtInformation, {mbOK});
        return 0;
    }
    const std::vector<int> chosen = c_.Select.SelectEntries(select);
    if (chosen.empty()) return 0;
    return ConfirmAndDelete(ItemIdsOfEntries(c_.Db, chosen), {});
}

// For callers that already hold entry numbers; nothing happens without an open database or with no
// entries. Unlike DeleteDocuments, it asks before a map image goes and passes on the caller's
// callback for releasing one.
int TDatabaseAdmin::DeleteEntries(const std::vector<int>& entries,
                                  std::function<void(const std::string&)> releaseMapImage) {
    if (!c_.Db.IsOpen() || entries.empty()) return 0;
    TDeleteOptions options;
    options.AskBeforeMapImage = true;
    options.ReleaseMapImage = std::move(releaseMapImage);
    return ConfirmAndDelete(ItemIdsOfEntries(c_.Db, entries), std::move(options));
}

// Returns 0 when the user declines the question. Otherwise it returns the number of documents in
// the real deletion's result, not the plan's count.
int TDatabaseAdmin::ConfirmAndDelete(const std::vector<int32_t>& itemIds, TDeleteOptions options) {
    // Asked once, before anything goes, with what the cascade takes along;
    // when nothing would go the deletion still runs to say why.
    const TDeleteResult plan = PlanDeletion(c_.Db, itemIds);
    if (!plan.Deleted.empty() &&
        ShowMessageBox(c_.Prompt,
                       c_.Bf.TranslateCount("MSG_CONFIRM_DELETION", static_cast<long long>(plan.Deleted.size()),
                                            {DeletionSummary(plan, c_.Bf)}),
                       mtConfirmation, {mbYes, mbNo}) != mrYes)
        return 0;
    // Any Progress the caller set in options is replaced by this one.
    options.Progress = [this](int done, int total) { ReportProgress(done, total); };
    const TDeleteResult result = ::velmora::DeleteDocuments(c_.Db, itemIds, c_.Prompt, c_.Bf, options);
    // Only a deletion that touched photos raises PhotosChanged; nothing here ever clears it.
    if (result.PhotosChanged()) PhotosChanged = true;
    const int deleted = static_cast<int>(result.Deleted.size());
    ShowMessageBox(c_.Prompt, c_.Bf.TranslateCount("MSG_NR_OF_ENTRIES_DELETED", deleted), mtInformation, {mbOK});
    return deleted;
}

// Exports chosen photos into a folder as payload files, each with its own _tvmeta.xml file,
// optionally writing positions into the exported files. Backing out at the selection, the folder
// or the position question returns 0 before any file is written. The returned count includes
// documents whose export failed, but not the name clashes.
int TDatabaseAdmin::ExportDocuments(const TAskPositionExport& askPositions) {
    if (!c_.Db.IsOpen()) return 0;
    TSelectorRequest select;
    select.Db = &c_.Db;
    select.Title = Tr("MSG_SELECT_PHOTOS");
    select.TypeMask = KindBit(btPhoto);
    select.KindItem = btPhoto;
    select.Multiple = true;
    if (SelectorRows(select, "", {}).empty()) {
        ShowMessageBox(c_.Prompt, Tr("MSG_NOSUCHDATA_AVAILABLE"), mtInformation, {mbOK});
        return 0;
    }
    const std::vector<int> chosen = c_.Select.SelectEntries(select);
    if (chosen.empty()) return 0;
    TFolderRequest request;
    request.Title = Tr(::velmora::Tr("Select the folder for the exported documents"));
    request.StartDir = c_.WorkDir ? c_.WorkDir() : std::string();
    const std::optional<std::string> chosenFolder = c_.Prompt.AskFolder(request);
    if (!chosenFolder || chosenFolder->empty()) return 0;
    TPositionExport positions = TPositionExport::None;
    // Without a position callback nothing is asked and no positions are written. With one, the
    // previous answer read from the store is offered as the default, and the new answer is stored.
    if (askPositions) {
        const TPositionExport last =
            PositionExportFromWord(c_.Store.Read(kPositionExportSetting)).value_or(TPositionExport::None);
        const std::optional<TPositionExport> asked = askPositions(last);
        if (!asked) return 0;
        positions = *asked;
        c_.Store.Write(kPositionExportSetting, PositionExportWord(positions));
    }
    // Gets a separator on the end so that folder and file names below can simply be joined.
    const std::string folder = WithTrailingSeparator(*chosenFolder);
    int processed = 0, positioned = 0;
    // Two documents whose names give the same file would overwrite each
    // other; the later ones are left out and named.
    std::set<std::string> written;
    std::string skipped, unpositioned;
    for (int n : chosen) {
        const std::string file = SafeEntryFileName(c_.Db.GetEntry(n).Name);
        // The metadata name is the file name up to its first dot, the same rule ExportEntry uses;
        // for example, "a.b.jpg" gives "a_tvmeta.xml".
        const std::string meta = file.substr(0, file.find('.'));
        // Both names are reserved together, and a clash on either one skips the document. For
        // example, "x.jpg" then "x.png" share "x_tvmeta.xml", so the second is left out. Its
        // payload name still stays in the set.
        if (!written.insert(file).second || !written.insert(meta + "_tvmeta.xml").second) {
            skipped += "\n" + c_.Db.GetEntry(n).Name;
        } else {
            if (ExportEntry(n, folder)) {
                // Positions are written only for entries whose export succeeded; an empty result
                // counts neither as written nor as failed.
                const std::optional<TPositionWrite> w =
                    WriteExportedPhotoPosition(c_.Db.GetEntry(n), folder + file, positions);
                if (w && w->Written) ++positioned;
                if (w && !w->Written) unpositioned += "\n" + w->Target + ": " + w->Error;
            }
            ++processed;
        }
        ReportProgress(processed, static_cast<int>(chosen.size()));
    }
    // One box reports the export count, followed by a line of positions written in EXIF or XMP
    // wording. Position failures and name clashes each follow in their own warning box.
    std::string report = c_.Bf.TranslateCount("MSG_NR_OF_ENTRIES_EXPORTED", processed, {folder});
    if (positions != TPositionExport::None)
        report += "\n" + c_.Bf.TranslateCount(positions == TPositionExport::ExifTags ? "MSG_POSITIONS_WRITTEN_EXIF"
                                                                                     : "MSG_POSITIONS_WRITTEN_XMP",
                                              positioned);
    ShowMessageBox(c_.Prompt, report, mtInformation, {mbOK});
    if (!unpositioned.empty())
        ShowMessageBox(c_.Prompt, Tr("MSG_POSITIONS_NOT_WRITTEN", {unpositioned}), mtWarning, {mbOK});
    if (!skipped.empty())
        ShowMessageBox(c_.Prompt, Tr("MSG_EXPORT_NAME_CLASH", {skipped}), mtWarning, {mbOK});
    return processed;
}

// Writes the payload into the folder through RetrieveBLOB, then a metadata file built from the
// entry and its blob header fields. Returns false, with nothing written, when the target path is a
// symbolic link or the payload cannot be retrieved.
bool TDatabaseAdmin::ExportEntry(int n, const std::string& folder) {
    // A link planted under the document's name would take the payload
    // elsewhere.
    std::error_code ec;
    if (fs::is_symlink(folder + SafeEntryFileName(c_.Db.GetEntry(n).Name), ec)) return false;
    TBlobHeader header;
    if (!c_.Db.RetrieveBLOB(n, folder, header)) return false;
    const TGeoDBEntry e = c_.Db.GetEntry(n);
    TMetaRecord r;
    r.ItemId = e.ItemId;
    r.Name = e.Name;
    const TBlobHeaderFields fields = ReadHeaderFields(header);
    r.OriginalPath = fields.OriginalPath;
    r.Caption = fields.Caption;
    r.Keywords = fields.Keywords;
    r.Comment = fields.Comment;
    r.Descriptor = fields.MetaText;
    r.StateFlags = e.StateFlags;
    r.FlagText = FlagTextOf(e.StateFlags);
    r.DateTime = e.DateTime;
    r.KindName = std::string(BlobTypeValueName(e.Tag));
    r.LowLat = e.LowLat;
    r.LowLong = e.LowLong;
    r.HighLat = e.HighLat;
    r.HighLong = e.HighLong;
    // The payload went to the safe form of the name; the metadata file takes
    // that name up to its first dot.
    std::string safe = SafeEntryFileName(e.Name);
    safe = safe.substr(0, safe.find('.'));
    // The file records the program version, the database revision and the database name along with
    // the record.
    WriteFileReplacing(folder + safe + "_tvmeta.xml",
                       MetaFileText(r, MetaVersion(c_.Version), c_.Db.Revision(), c_.Db.DBName()));
    return true;
}

}  // namespace velmora
