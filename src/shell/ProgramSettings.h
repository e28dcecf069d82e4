#pragma once
// The application's settings over an ISettingsStore: the values that are
// read where they are used (TShellSettings, one accessor pair per value,
// each with its default when the value is missing) and the program options,
// which are held in memory and read and written together.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "SettingsStore.h"

namespace velmora {

// Colours in the store's 0x00BBGGRR form.
inline constexpr uint32_t kColourBlack = 0x00000000;
inline constexpr uint32_t kColourRed = 0x000000FF;
inline constexpr uint32_t kColourLime = 0x0000FF00;
inline constexpr uint32_t kColourYellow = 0x0000FFFF;
inline constexpr uint32_t kColourAqua = 0x00FFFF00;

// The web map's address until the user sets another; the host takes the
// page "googlemap.php" with the query "lat=..&long=..&mag=..".
inline constexpr const char* kDefaultWebMapAddress = "https://maps.velmora.example.org/";
// The satellite map's service: a public map service in geographic
// coordinates with a global picture layer.
inline constexpr const char* kDefaultMapServiceAddress =
    "https://gibs.earthdata.nasa.gov/wms/epsg4326/best/wms.cgi?service=WMS&version=1.1.1";
inline constexpr const char* kDefaultMapServiceLayer = "BlueMarble_ShadedRelief_Bathymetry";

// Index of the database view's selection filter when none is stored.
inline constexpr int kDefaultDataSelector = 3;

// Every accessor opens the store for one value; nothing is cached, so two
// facades over one store always agree. Setters write at once.
class TShellSettings {
public:
    // `homeDir` (with a trailing separator) is where the LastDBDir default
    // lies; the store must outlive the facade.
    TShellSettings(ISettingsStore& store, std::string homeDir);

    // Texts; empty when missing unless noted.
    std::string HomeDir() const;
    void SetHomeDir(std::string_view dir);
    std::string WorkDir() const;  // as stored; the caller adds the separator
    void SetWorkDir(std::string_view dir);
    std::string LastDB() const;
    void SetLastDB(std::string_view base);
    std::string LastDBDir() const;  // home directory + "databases" when empty
    void SetLastDBDir(std::string_view dir);
    std::string LastExtDBDir() const;
    void SetLastExtDBDir(std::string_view dir);
    std::string LastMapDir() const;
    void SetLastMapDir(std::string_view dir);
    std::string LastImportDir() const;
    void SetLastImportDir(std::string_view dir);
    std::string LastPhotoDir() const;
    void SetLastPhotoDir(std::string_view dir);
    std::string BlankMapExtents() const;
    void SetBlankMapExtents(std::string_view extents);
    std::string BlankMapExtentsDefault() const;
    void SetBlankMapExtentsDefault(std::string_view extents);

    // kDefaultDataSelector when missing, empty or -1.
    int DataSelector() const;
    void SetDataSelector(int index);
    // 1 when missing or empty.
    int SelectedDoc() const;
    void SetSelectedDoc(int number);
    // Columns of the photo catalogue strip; 0 when never stored.
    int CatalogueColumns() const;
    void SetCatalogueColumns(int columns);
    // The main window's size and place as the window system gave it
    // (opaque text); empty when never stored.
    std::string MainWindowGeometry() const;
    void SetMainWindowGeometry(std::string_view geometry);

    // Colours; the default also when the stored text isn't hexadecimal.
    uint32_t HighlightLM1() const;  // yellow
    void SetHighlightLM1(uint32_t colour);
    uint32_t HighlightLM2() const;  // lime green
    void SetHighlightLM2(uint32_t colour);
    uint32_t PhotoColFG() const;  // black
    void SetPhotoColFG(uint32_t colour);
    uint32_t PhotoColBG() const;  // red
    void SetPhotoColBG(uint32_t colour);
    uint32_t GratColor() const;  // aqua
    void SetGratColor(uint32_t colour);

    // Graticule spacing: whole degrees ("1" when missing) plus minutes ("0").
    int GratDistDeg() const;
    void SetGratDistDeg(int degrees);
    double GratDistMin() const;
    void SetGratDistMin(double minutes);
    // Degrees + minutes / 60.
    double GratDistance() const;
    // 0 none, 1 calibration points, 2 lines, 3 both; 0 when missing.
    int GratDisplayMode() const;
    void SetGratDisplayMode(int mode);

private:
    std::string Text(std::string_view name) const;
    uint32_t Colour(std::string_view name, uint32_t fallback) const;
    void Set(std::string_view name, std::string_view value);

    ISettingsStore& store_;
    std::string homeDir_;
};

inline constexpr int kStateFlagCount = 32;

// The options of the options dialog, held in memory and read and written
// together. The member initialisers are the values in force before the first
// LoadProgramSettings.
struct TProgramOptions {
    bool DisplayPhotoHint = true;
    // 0 none, 1 position missing, 2 title missing, 3 keywords missing,
    // 4 slides of an album, 5 slides with a non-empty state.
    int MarkThumbnails = 0;
    double MapCacheLimit = 0.6;  // fraction of memory; 0 off
    bool PanAfterZoom = true;
    std::string DefAuthor;
    std::string ImgEditor, ImgEdParams;
    std::string TxtEditor, TxtEdParams;
    std::string BlueMarbleDir;
    // The outside web map's address (the folder of the page that shows a
    // calibration point); kDefaultWebMapAddress when missing or empty.
    std::string WebMapAddress = kDefaultWebMapAddress;
    // The satellite map's service and layer; the defaults when missing or
    // empty. The map repository's address; none by default.
    std::string MapServiceAddress = kDefaultMapServiceAddress;
    std::string MapServiceLayer = kDefaultMapServiceLayer;
    std::string MapRepository;
    bool ExpertMode = false;
    // 0 hexadecimal code, 1 code and names, 2 names only.
    int FlagDisplayMode = 0;
    // Name of flag i (bit i of an entry's state flags).
    std::array<std::string, kStateFlagCount> StateFlagNames;
};

// The value name of flag `flag` (0..31) in kStateFlagsGroup: "00" .. "31".
std::string StateFlagValueName(int flag);

// Sets the names the flags have before any stored names are read: flag 0
// "Publish It", flag 1 "Photo Album", the others "undefined", each passed
// through `translate`.
void SetDefaultStateFlagNames(TProgramOptions& options,
                              const std::function<std::string(std::string_view)>& translate);

// Reads every program option from the store, missing values giving the
// store's empty-text conversions (false, 0, empty); a flag name whose stored
// text is empty or missing keeps its name in `options`.
void LoadProgramSettings(ISettingsStore& store, TProgramOptions& options);
// Writes every program option and all 32 flag names.
void SaveProgramSettings(ISettingsStore& store, const TProgramOptions& options);

}  // namespace velmora
