// The main window's commands for position-data imports (NMEA, plain text,
// XML), editing position data and the import filter dialogs.
#include "PositionController.h"

#include <QAction>
#include <QDialog>
#include <QTableView>
#include <algorithm>
#include <filesystem>
#include <optional>

#include "DatabaseView.h"
#include "DocumentKinds.h"
#include "EntrySelection.h"
#include "GpsXml.h"
#include "DocumentNames.h"
#include "ImportProcessor.h"
#include "KVL_GeoDB.h"
#include "KVL_Tr.h"
#include "MainMenu.h"
#include "PosDataEntry.h"
#include "ShellFiles.h"
#include "ProgramSettings.h"
#include "TDatabasePage.h"
#include "TEntryPreview.h"
#include "DatabaseController.h"
#include "TFrmImportAnalysis.h"
#include "TFrmImportScript.h"
#include "TFrmImportText.h"
#include "TFrmLMEdit.h"
#include "TFrmMain.h"

namespace velmora {

namespace {


}  // namespace

void TPositionController::Connect() {
    menu_.Connect("MenNMEAData", [this] { NMEAData1Click(); });
    menu_.Connect("MenPlainTextPositionData", [this] { MenPlainTextPositionDataClick(); });
    menu_.Connect("MenXMLPosData", [this] { MenXMLPosDataClick(); });
    menu_.Connect("MenGpxKmlData", [this] { MenGpxKmlDataClick(); });
    menu_.Connect("MenExportPhotoPositions", [this] { MenExportPhotoPositionsClick(); });
    menu_.Connect("MenSimpleFilter", [this] { UseImportWizzardClick(); });
    menu_.Connect("MenNewIFilter", [this] { MenNewIFilterClick(); });
    // The position-data preview's pop-up: the shown entry in the landmark editor.
    if (auto* grid = main_.Database().Page().Preview().findChild<QTableView*>("GridPosDataPreview")) {
        auto* edit = new QAction("BF_Edit Position Data", grid);
        edit->setObjectName("MenEditPosData1");
        connect(edit, &QAction::triggered, this, [this] { MenEditPosData1Click(); });
        auto* exportGpx = new QAction("BF_Export as GPX or KML...", grid);
        exportGpx->setObjectName("MenExportPosDataGpx");
        connect(exportGpx, &QAction::triggered, this, [this] { MenExportPosDataGpxClick(); });
        grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        grid->addAction(edit);
        grid->addAction(exportGpx);
    }
}

std::optional<std::string> TPositionController::AskImportFile(const std::string& title, const std::string& mask,
                                                   const std::string& filter) {
    TShellSettings settings(store_, homeDir_);
    TFileRequest request;
    request.Title = title;
    request.StartDir = settings.LastImportDir();
    if (request.StartDir.empty()) request.StartDir = homeDir_;
    request.FileName = mask;
    request.Filter = filter;
    const std::optional<std::string> file = prompt_.AskOpenFile(request);
    if (!file) return std::nullopt;
    Guarded([&] { settings.SetLastImportDir(FolderOfFile(*file)); });
    return file;
}

void TPositionController::ShowPosDataEntry(int entry) {
    // The row of the entry under the position-data filter: the entries
    // before it that pass the same filter.
    int row = 0;
    for (int n = 1; n <= entry && n <= geoDB1_.NumEntries(); ++n)
        if (EntryPassesSelection(geoDB1_.GetEntry(n), btPositionData)) ++row;
    main_.Database().Page().SetFilterIndex(btPositionData);
    Guarded([&] { TShellSettings(store_, homeDir_).SetDataSelector(btPositionData); });
    main_.Database().Page().RefreshDatabaseView();
    main_.Database().Page().SelectRow(std::min(std::max(row, 1), main_.Database().Page().RowCount()));
}

void TPositionController::ReviewPositionData(TImportMode mode, const std::string& file) {
    // Read before the window opens: an unreadable file ends the command
    // with the system's message and stores nothing.
    const std::string bytes = ReadWholeFile(file);
    TFrmImportText review(bf_, prompt_, mode, &geoDB1_, session_.WorkDir(), window_);
    // Modal from the start, so that nothing else is used while the lines
    // load with the progress shown; Cancel during loading ends the review.
    review.setWindowModality(Qt::ApplicationModal);
    review.show();
    review.Load(file, bytes);
    if (!review.isVisible() || review.exec() != QDialog::Accepted) return;
    SaveImportedTable(file, review.SavedTable());
}

int TPositionController::SaveImportedTable(const std::string& file, TPosDataTable table) {
    TEntryNameRequest request;
    request.Db = &geoDB1_;
    request.Caption = bf_.Translate(Tr("Saving Position Data"));
    request.ProposedName = PosDataNameProposal(file, PosDataNow());
    request.Kind = btPositionData;
    const std::optional<TSaveName> name = AskNameForSave(select_, prompt_, bf_, request);
    if (!name || name->Name.empty()) return 0;
    const TPosDataSaved saved = SavePosDataEntry(geoDB1_, name->Name, std::move(table), bf_, PosDataNow());
    ShowPosDataEntry(saved.Entry);
    return saved.Entry;
}

void TPositionController::MenGpxKmlDataClick() {
    if (!geoDB1_.IsOpen()) return;
    Guarded([&] {
        const std::optional<std::string> file =
            AskImportFile(bf_.Translate("MSG_SELECT_POSDATATXT"), "*.gpx",
                          bf_.Translate(Tr("GPX and KML Files")) + "|*.gpx;*.kml;*.GPX;*.KML|" +
                              bf_.Translate(Tr("All Files")) + "|*.*");
        if (!file) return;
        TGpsXmlStats stats;
        std::string why;
        std::optional<TPosDataTable> table =
            ReadGpsXmlFile(*file, bf_.Translate("Converted Position Data"), &stats, nullptr, &why);
        if (!table) {
            ShowMessageBox(prompt_, bf_.Translate("MSG_GPSXML_UNREADABLE", {*file, why}), mtError, {mbOK});
            return;
        }
        if (SaveImportedTable(*file, std::move(*table)) == 0) return;
        ShowMessageBox(prompt_,
                       bf_.Translate("MSG_GPSXML_IMPORTED",
                                     {std::to_string(stats.Points), std::to_string(stats.Waypoints),
                                      std::to_string(stats.Routes), std::to_string(stats.Tracks),
                                      std::to_string(stats.Segments), std::to_string(stats.Skipped)}),
                       mtInformation, {mbOK});
    });
}

std::optional<std::string> TPositionController::AskGpsXmlTarget(const std::string& proposed) {
    TShellSettings settings(store_, homeDir_);
    TFileRequest request;
    request.Title = WithoutAccelerator(bf_.Translate(Tr("Export as GPX or KML...")));
    request.StartDir = settings.LastImportDir().empty() ? homeDir_ : settings.LastImportDir();
    request.FileName = proposed + ".gpx";
    request.Filter = "GPX|*.gpx|KML|*.kml";
    return prompt_.AskSaveFile(request);
}

void TPositionController::MenExportPosDataGpxClick() {
    if (!geoDB1_.IsOpen()) return;
    const int entry = main_.Database().Page().SelectedEntry();
    if (entry <= 0 || geoDB1_.GetEntry(entry).Tag != btPositionData) return;
    Guarded([&] {
        const std::optional<std::string> file = AskGpsXmlTarget(geoDB1_.GetEntry(entry).Name);
        if (!file) return;
        std::string why;
        size_t points = 0;
        const std::optional<std::string> text =
            PosDataEntryAsGpsXml(geoDB1_, entry, GpsXmlFormatOfPath(*file), bf_, &why, &points);
        if (!text) {
            ShowMessageBox(prompt_, geoDB1_.GetEntry(entry).Name + ": " + why, mtError, {mbOK});
            return;
        }
        WriteFileReplacing(*file, *text);
        ShowMessageBox(prompt_, bf_.Translate("MSG_GPSXML_EXPORTED", {std::to_string(points), *file}), mtInformation,
                       {mbOK});
    });
}

void TPositionController::MenExportPhotoPositionsClick() {
    if (!geoDB1_.IsOpen()) return;
    Guarded([&] {
        std::vector<int> photos;
        for (int n = 1; n <= geoDB1_.NumEntries(); ++n)
            if (geoDB1_.GetEntry(n).Tag == btPhoto) photos.push_back(n);
        const std::optional<std::string> file = AskGpsXmlTarget(bf_.Translate(Tr("Photo Positions")));
        if (!file) return;
        size_t placed = 0;
        const std::string text =
            PhotoPositionsAsGpsXml(geoDB1_, photos, GpsXmlFormatOfPath(*file), FileNamePart(*file), &placed);
        WriteFileReplacing(*file, text);
        ShowMessageBox(prompt_,
                       bf_.Translate("MSG_PHOTO_POSITIONS_EXPORTED",
                                     {std::to_string(placed), std::to_string(photos.size()), *file}),
                       mtInformation, {mbOK});
    });
}

void TPositionController::NMEAData1Click() {
    if (!geoDB1_.IsOpen()) return;
    Guarded([&] {
        const std::optional<std::string> file =
            AskImportFile(bf_.Translate("MSG_SELECT_POSDATATXT"), "*.nmea",
                          bf_.Translate(Tr("NMEA Log Data")) +
                              "|*.nmea;*.nma;*.log;*.txt;*.NMEA;*.NMA;*.LOG;*.TXT|" +
                              bf_.Translate(Tr("All Files")) + "|*.*");
        if (file) ReviewPositionData(TImportMode::imNmea, *file);
    });
}

void TPositionController::MenPlainTextPositionDataClick() {
    if (!geoDB1_.IsOpen()) return;
    Guarded([&] {
        const std::string filter = bf_.Translate(Tr("Plain Text Position Data")) + "|*.txt|" +
                                   bf_.Translate(Tr("Waypoint Data")) + "|*.wpt|" +
                                   bf_.Translate(Tr("Track Data")) + "|*.plt|" + bf_.Translate(Tr("All Files")) +
                                   "|*.*";
        const std::optional<std::string> file = AskImportFile(bf_.Translate("MSG_SELECT_POSDATATXT"), "*.txt", filter);
        if (file) ReviewPositionData(TImportMode::imText, *file);
    });
}

void TPositionController::MenXMLPosDataClick() {
    if (!geoDB1_.IsOpen()) return;
    Guarded([&] {
        const std::optional<std::string> file =
            AskImportFile(bf_.Translate("MSG_SELECT_LANDMARKS"), "*.xml",
                          WithoutAccelerator(bf_.Translate(Tr("Position Data"))) + "|*.xml");
        if (!file) return;
        const int entry = AddPosDataXmlFile(geoDB1_, *file);
        if (entry == 0) {
            ShowMessageBox(prompt_, bf_.Translate("MSG_INVALID_XMLFILE", {*file}), mtError, {mbOK});
            return;
        }
        ShowPosDataEntry(entry);
    });
}

void TPositionController::MenEditPosData1Click() {
    if (!geoDB1_.IsOpen()) return;
    const int entry = main_.Database().Page().SelectedEntry();
    if (entry <= 0 || geoDB1_.GetEntry(entry).Tag != btPositionData) return;
    Guarded([&] {
        std::string why;
        std::optional<TPosDataTable> table = LoadPosDataEntry(geoDB1_, entry, &why);
        if (!table) {
            ShowMessageBox(prompt_, geoDB1_.GetEntry(entry).Name + ": " + why, mtError, {mbOK});
            return;
        }
        TFrmLMEdit editor(bf_, window_);
        editor.SetTable(std::move(*table));
        if (editor.exec() != QDialog::Accepted || !editor.Changed()) return;
        const int row = main_.Database().Page().SelectedRow();
        UpdatePosDataEntry(geoDB1_, entry, editor.Table(), bf_, PosDataNow());
        main_.Database().RefreshKeepingRow(row);
    });
}

void TPositionController::UseImportWizzardClick() {
    TImportAnalysisHooks hooks;
    hooks.OnSaved = [this] { RefreshView(); };
    hooks.OnHelp = [this](const std::string& topic) { main_.ShowHelpTopic(topic); };
    TFrmImportAnalysis dialog(bf_, prompt_, select_, geoDB1_, std::move(hooks), window_);
    Guarded([&] { dialog.exec(); });
}

void TPositionController::MenNewIFilterClick() {
    // The script is saved into the database: without one the typing would be lost.
    if (!geoDB1_.IsOpen()) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_NOINITIALDB"), mtInformation, {mbOK});
        return;
    }
    TImportScriptHooks hooks;
    hooks.OnSaved = [this] { RefreshView(); };
    hooks.OnHelp = [this](const std::string& topic) { main_.ShowHelpTopic(topic); };
    TFrmImportScript editor(bf_, prompt_, select_, geoDB1_, homeDir_, std::move(hooks), window_);
    Guarded([&] { editor.exec(); });
}

}  // namespace velmora
