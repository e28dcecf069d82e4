/*
 * Describes the main window's commands as one table: menus, commands, separators and toolbar-only
 * buttons. Each row carries a name, a caption key, a parent name, flags and an optional icon and
 * hint. Rows name their parent, so the table forms a tree by name. Visibility reads only a row's
 * own flags and the mode, while enabling walks up the parent menus to find any that needs a
 * database. The table is built once and shared.
 */
#include "MainCommands.h"

namespace velmora {

namespace {

// Short aliases keep each table row on one line.
constexpr unsigned DB = cfNeedsDB;
constexpr unsigned BEG = cfBeginnerHides;
constexpr unsigned NEVER = cfNeverShown;

// A menu with an empty parent sits on the menu bar; menus take no icon or hint.
TMainCommand Menu(std::string_view name, std::string_view caption, std::string_view parent = "",
                  unsigned flags = cfNone) {
    return {ckMenu, name, caption, parent, flags, {}, {}};
}

// The aggregate's order is kind, name, caption, parent, flags, icon, hint; icon and hint stay
// empty unless given.
TMainCommand Command(std::string_view name, std::string_view caption, std::string_view parent,
                     unsigned flags = cfNone, std::string_view icon = {}, std::string_view hint = {}) {
    return {ckCommand, name, caption, parent, flags, icon, hint};
}

// A separator has no name, so no row can use it as a parent.
TMainCommand Separator(std::string_view parent) {
    return {ckSeparator, {}, {}, parent, cfNone, {}, {}};
}

// Rows under one parent appear in table order, and captions are "BF_" keys. Flags inherit through
// the tree only for enabling. For example, MenPhotoImpFiles lies under MenImportPhotos, MenImport
// and MenData, and MenData's DB flag disables it without a database.
std::vector<TMainCommand> BuildTable() {
    return {
        Menu("MenDatabase", "BF_&Database"),
        Command("MenNewDatabase", "BF_New Database...", "MenDatabase"),
        Command("MenOpenDB", "BF_Open...", "MenDatabase", cfNone, "open-database", "BF_open a database"),
        Menu("MenReopen", "BF_Reopen", "MenDatabase"),
        Command("MenCloseDB", "BF_Close Database", "MenDatabase", DB),
        Separator("MenDatabase"),
        Command("MenDBSaveAs", "BF_Save As...", "MenDatabase", DB | BEG),
        Command("MenDeleteDB", "BF_Delete Database...", "MenDatabase"),
        Separator("MenDatabase"),
        Command("MenCleanupDB", "BF_Clean Up Database...", "MenDatabase", DB),
        Command("MenRecreateIndex", "BF_Recreate Index...", "MenDatabase", DB | BEG),
        Command("MenExportDB", "BF_Export Database Listing...", "MenDatabase", DB),
        Separator("MenDatabase"),
        Command("MenExit", "BF_E&xit", "MenDatabase"),

        Menu("MenData", "BF_D&ata", "", DB),
        Menu("MenImport", "BF_Import", "MenData"),
        Menu("MenImportPhotos", "BF_Photos", "MenImport"),
        Command("MenPhotoImpFiles", "BF_Files on Disk...", "MenImportPhotos", cfNone, "add-photos", "BF_add photos to the database"),
        Command("MenPhotosFromOtherDB", "BF_From Other Database...", "MenImportPhotos"),
        Menu("MenImportPosData", "BF_Position Data", "MenImport"),
        Command("MenNMEAData", "BF_NMEA Data...", "MenImportPosData", cfNone, "load-nmea", "BF_load GPS data in NMEA format"),
        Command("MenPlainTextPositionData", "BF_Plain Text Position Data...", "MenImportPosData", BEG),
        Command("MenXMLPosData", "BF_XML Position Data...", "MenImportPosData", BEG),
        Command("MenGpxKmlData", "BF_GPX or KML Data...", "MenImportPosData"),
        Menu("MenImportLandmarks", "BF_Landmarks", "MenImport"),
        Command("MenLandmarksFromOtherDB", "BF_From Other Database...", "MenImportLandmarks"),
        Menu("MenImportPhotoData", "BF_Photo Data", "MenImport"),
        Command("MenXMLPhotoData", "BF_XML Photo Data...", "MenImportPhotoData", BEG),
        Command("MenImportMetaDataFromWeb", "BF_Web Edit Photo Data", "MenImportPhotoData", BEG),
        Command("MenExportData", "BF_Export Documents...", "MenData"),
        Command("MenExportPhotoPositions", "BF_Export Photo Positions...", "MenData"),
        Command("MenDeleteData", "BF_Delete Documents...", "MenData"),
        Separator("MenData"),
        Command("MenUpdateMultipleFiles", "BF_Update Multiple Files...", "MenData", BEG),
        Command("MenSetAuthorMulti", "BF_Set Author Name of Multiple Photos...", "MenData"),
        Command("MenCreateListofData", "BF_Create List of Selected Data...", "MenData"),

        Menu("MenMaps", "BF_&Maps", "", DB),
        Command("MenLoadMap", "BF_Load...", "MenMaps"),
        Command("MenNewCalibratedMap", "BF_Create New Calibrated Map...", "MenMaps", BEG),
        Command("MenAdjustCalibration", "BF_Adjust Calibration...", "MenMaps", BEG),
        Command("MenExtendMap", "BF_Extend Map...", "MenMaps", BEG),
        Separator("MenMaps"),
        Command("MenImportMap", "BF_Import Map...", "MenMaps"),
        Command("MenExportMap", "BF_Export Map...", "MenMaps"),
        Command("MenMapFromOtherDB", "BF_Load Map from another Database...", "MenMaps"),
        Separator("MenMaps"),
        Command("MenBlankMap", "BF_Create Blank Map...", "MenMaps", BEG),
        Command("MenSatelliteMap", "BF_Create Satellite Map...", "MenMaps", cfNone, "satellite-map", "BF_download satellite map from NASA server"),
        Command("MenBlueMarbleMap", "BF_Create \"Blue Marble\" Map...", "MenMaps", cfBeginnerHides),
        Command("MenMapRepository", "BF_Map Repository...", "MenMaps", cfNone, "map-repository", "BF_download calibrated maps from the map repository"),

        Menu("MenSlideShow", "BF_S&lide Show", "", DB),
        Command("MenStartSlideShow", "BF_Start", "MenSlideShow", cfNone, "slide-show", "BF_start slide show"),
        Command("MenEditSlideShow", "BF_Edit", "MenSlideShow"),

        Menu("MenTools", "BF_&Tools", "", DB),
        Command("MenAssignPosFromTrackData", "BF_Assign Photo Positions from Track Data...", "MenTools"),
        Command("MenAlignLandmarksandPhoto", "BF_Correlate Landmarks and Photos...", "MenTools", BEG),
        Menu("MenAdjustDates", "BF_Adjust Dates of Photos", "MenTools"),
        Command("MenDatesFromEXIF", "BF_From EXIF Data...", "MenAdjustDates"),
        Command("MenDatesFromFiles", "BF_From File Creation Date...", "MenAdjustDates"),
        Command("MenRenameMultiplePhotos", "BF_Rename Multiple Photos...", "MenTools"),
        Separator("MenTools"),
        Command("MenStateManager", "BF_State Manager...", "MenTools", BEG),
        Menu("MenDataImportFilter", "BF_Data Import Filter", "MenTools", BEG),
        Command("MenSimpleFilter", "BF_Simple Filter...", "MenDataImportFilter"),
        Command("MenNewIFilter", "BF_Complex Script-Based Filter...", "MenDataImportFilter"),
        Separator("MenTools"),
        Command("MenCreateWebPages", "BF_Create Web Pages...", "MenTools", BEG),

        Menu("MenView", "BF_&View", "", DB),
        Command("MenDatabaseWindow", "BF_Database Window", "MenView", BEG),
        Command("MenMapWindow", "BF_Map Window", "MenView"),
        Command("MenPhotoAlbumWindow", "BF_Photo Album Window", "MenView"),
        Command("MenNeighboringPhotosWindow", "BF_Neighboring Photos Window", "MenView"),
        Command("MenUnsortDatabase", "BF_Unsort Database", "MenView", BEG),

        Menu("MenSetup", "BF_&Setup"),
        Command("MenOptions", "BF_Options...", "MenSetup", DB | BEG, "preferences", "BF_program options"),
        Command("MenSymbols", "BF_Symbols...", "MenSetup", DB | BEG),
        Command("MenChangeWorkingDirectory", "BF_Change Working Directory...", "MenSetup", BEG),
        Command("MenLanguage", "BF_Select Language...", "MenSetup"),
        // Its caption names the other mode and is set by the window.
        Command("MenSwitchMode", "", "MenSetup"),

        Menu("MenHelp", "BF_&Help"),
        Command("MenHelpTopics", "BF_Help Topics", "MenHelp", cfNone, "help", "BF_show help"),
        Command("MenUpdate", "BF_Update Velmora...", "MenHelp", cfNone, "update", "BF_update Velmora"),
        Separator("MenHelp"),
        Command("MenAbout", "BF_About Velmora...", "MenHelp"),

        // Buttons without a menu command of their own.
        Command("SBLoadLandmarks", "BF_load and display landmarks", kToolBarName, DB | BEG, "load-landmarks",
                "BF_load and display landmarks"),
        Command("SBBlankMap", "BF_create an empty blank map", kToolBarName, DB, "blank-map",
                "BF_create an empty blank map"),
    };
}

}  // namespace

const std::vector<TMainCommand>& MainCommands() {
    // Built on the first call; the returned reference stays valid for the rest of the program.
    static const std::vector<TMainCommand> table = BuildTable();
    return table;
}

bool CommandVisible(const TMainCommand& command, bool built, const TCommandContext& context) {
    // built false hides every row, and cfNeverShown hides a row in both modes.
    if (!built || (command.Flags & cfNeverShown) != 0) return false;
    // Beginner mode hides rows with cfBeginnerHides, such as MenDBSaveAs; expert mode shows them.
    // The database state plays no part in visibility.
    return context.ExpertMode || (command.Flags & cfBeginnerHides) == 0;
}

namespace {

// Whether the command or a menu above it needs a database: a toolbar button
// shares its command's action, and must not work where the menu can't.
bool NeedsDatabase(const TMainCommand& command) {
    // A row's own DB flag decides first; SBBlankMap needs a database through this flag alone.
    if (command.Flags & cfNeedsDB) return true;
    for (const TMainCommand& menu : MainCommands())
        if (menu.Kind == ckMenu && menu.Name == command.Parent) return NeedsDatabase(menu);
    return false;
}

}  // namespace

bool CommandEnabled(const TMainCommand& command, const TCommandContext& context) {
    // With a database open every command is enabled. Without one, MenExit stays enabled while
    // MenLoadMap, under the DB-flagged MenMaps, is disabled.
    return context.DatabaseOpen || !NeedsDatabase(command);
}

}  // namespace velmora
