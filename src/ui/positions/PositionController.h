#pragma once
// The position-data commands of the main window: the NMEA, plain text and
// XML imports, the landmark editor over a stored entry, and the import
// filter dialogs.
#include <optional>
#include <string>

#include "FeatureController.h"
#include "ImportProcessor.h"

namespace velmora {

class TPositionController : public TFeatureController {
public:
    explicit TPositionController(TFrmMain& main) : TFeatureController(main) {}
    void Connect();

    // Imports end in a position-data entry that the view then shows under
    // the position-data filter; cancelling at any step stores nothing.
    void NMEAData1Click();
    void MenPlainTextPositionDataClick();
    void MenXMLPosDataClick();
    // A GPX or KML file: its waypoints, routes and tracks as one entry.
    void MenGpxKmlDataClick();
    // The selected position-data entry as a GPX or KML file.
    void MenExportPosDataGpxClick();
    // The positions of all photos that have one, as GPX or KML waypoints.
    void MenExportPhotoPositionsClick();
    // The landmark editor over the selected position-data entry.
    void MenEditPosData1Click();
    // The simple-filter dialog.
    void UseImportWizzardClick();
    // The editor of a new script filter.
    void MenNewIFilterClick();
    // Switches the view to position data and selects `entry`.
    void ShowPosDataEntry(int entry);

private:
    // A file asked for in a dialog starting at LastImportDir (else the home
    // directory); its folder becomes LastImportDir.
    std::optional<std::string> AskImportFile(const std::string& title, const std::string& mask,
                                             const std::string& filter);
    // The review window over `file`, then the name dialog and the save.
    void ReviewPositionData(TImportMode mode, const std::string& file);
    // The name dialog and the save of an imported table; 0 when cancelled.
    int SaveImportedTable(const std::string& file, TPosDataTable table);
    // A GPX or KML file to write, asked for in a dialog.
    std::optional<std::string> AskGpsXmlTarget(const std::string& proposed);
};

}  // namespace velmora
