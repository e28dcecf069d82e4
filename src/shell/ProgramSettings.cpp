/*
 * Implements the settings facade and the saving and loading of the program options over
 * ISettingsStore. Each TShellSettings accessor reads or writes one named value through Text and
 * Set, converts numbers and colours with the text helpers and supplies its own default when the
 * text is empty. LoadProgramSettings reads the options as a batch and SaveProgramSettings writes
 * them as a batch. Loading leaves flags the store does not hold untouched, so
 * SetDefaultStateFlagNames must run first to give those flags names.
 */
#include "ProgramSettings.h"

#include "TBabelfish2000.h"

namespace velmora {

// Only a reference to the store is kept, so the store must outlive the facade; homeDir_ serves
// solely as the base of the LastDBDir default.
TShellSettings::TShellSettings(ISettingsStore& store, std::string homeDir)
    : store_(store), homeDir_(std::move(homeDir)) {}

std::string TShellSettings::Text(std::string_view name) const {
    return store_.Read(name);
}

void TShellSettings::Set(std::string_view name, std::string_view value) {
    store_.Write(name, value);
}

// TextToColour yields no value for missing or unparsable text, and the fallback takes its place.
uint32_t TShellSettings::Colour(std::string_view name, uint32_t fallback) const {
    return TextToColour(Text(name)).value_or(fallback);
}

// Reads the stored HomeDir value, which is independent of the homeDir_ given to the constructor.
std::string TShellSettings::HomeDir() const {
    return Text("HomeDir");
}
void TShellSettings::SetHomeDir(std::string_view dir) {
    Set("HomeDir", dir);
}
std::string TShellSettings::WorkDir() const {
    return Text("WorkDir");
}
void TShellSettings::SetWorkDir(std::string_view dir) {
    Set("WorkDir", dir);
}
std::string TShellSettings::LastDB() const {
    return Text("LastDB");
}
void TShellSettings::SetLastDB(std::string_view base) {
    Set("LastDB", base);
}

std::string TShellSettings::LastDBDir() const {
    std::string dir = Text("LastDBDir");
    // Plain concatenation, so homeDir_ needs its trailing separator: "/data/" gives
    // "/data/databases".
    return dir.empty() ? homeDir_ + "databases" : dir;
}
void TShellSettings::SetLastDBDir(std::string_view dir) {
    Set("LastDBDir", dir);
}

std::string TShellSettings::LastExtDBDir() const {
    return Text("LastExtDBDir");
}
void TShellSettings::SetLastExtDBDir(std::string_view dir) {
    Set("LastExtDBDir", dir);
}
std::string TShellSettings::LastMapDir() const {
    return Text("LastMapDir");
}
void TShellSettings::SetLastMapDir(std::string_view dir) {
    Set("LastMapDir", dir);
}
std::string TShellSettings::LastImportDir() const {
    return Text("LastImportDir");
}
void TShellSettings::SetLastImportDir(std::string_view dir) {
    Set("LastImportDir", dir);
}
std::string TShellSettings::LastPhotoDir() const {
    return Text("LastPhotoDir");
}
void TShellSettings::SetLastPhotoDir(std::string_view dir) {
    Set("LastPhotoDir", dir);
}
std::string TShellSettings::BlankMapExtents() const {
    return Text("BlankMapExtents");
}
void TShellSettings::SetBlankMapExtents(std::string_view extents) {
    Set("BlankMapExtents", extents);
}
std::string TShellSettings::BlankMapExtentsDefault() const {
    return Text("BlankMapExtentsDefault");
}
void TShellSettings::SetBlankMapExtentsDefault(std::string_view extents) {
    Set("BlankMapExtentsDefault", extents);
}

int TShellSettings::DataSelector() const {
    const std::string text = Text("DataSelector");
    const int index = TextToInt(text);
    // A stored -1 counts as missing and gives kDefaultDataSelector (3); every other number passes
    // through.
    return text.empty() || index == -1 ? kDefaultDataSelector : index;
}
void TShellSettings::SetDataSelector(int index) {
    Set("DataSelector", IntToText(index));
}

int TShellSettings::SelectedDoc() const {
    const std::string text = Text("SelectedDoc");
    // Only an empty text gives 1; any stored text goes to TextToInt, even one it cannot read.
    return text.empty() ? 1 : TextToInt(text);
}
void TShellSettings::SetSelectedDoc(int number) {
    Set("SelectedDoc", IntToText(number));
}

int TShellSettings::CatalogueColumns() const {
    const std::string text = Text("CatalogueColumns");
    return text.empty() ? 0 : TextToInt(text);
}
void TShellSettings::SetCatalogueColumns(int columns) {
    Set("CatalogueColumns", IntToText(columns));
}

std::string TShellSettings::MainWindowGeometry() const {
    return Text("MainWindowGeometry");
}
void TShellSettings::SetMainWindowGeometry(std::string_view geometry) {
    Set("MainWindowGeometry", geometry);
}

uint32_t TShellSettings::HighlightLM1() const {
    return Colour("HighlightLM1", kColourYellow);
}
void TShellSettings::SetHighlightLM1(uint32_t colour) {
    Set("HighlightLM1", ColourToText(colour));
}
uint32_t TShellSettings::HighlightLM2() const {
    return Colour("HighlightLM2", kColourLime);
}
void TShellSettings::SetHighlightLM2(uint32_t colour) {
    Set("HighlightLM2", ColourToText(colour));
}
uint32_t TShellSettings::PhotoColFG() const {
    return Colour("PhotoColFG", kColourBlack);
}
void TShellSettings::SetPhotoColFG(uint32_t colour) {
    Set("PhotoColFG", ColourToText(colour));
}
uint32_t TShellSettings::PhotoColBG() const {
    return Colour("PhotoColBG", kColourRed);
}
void TShellSettings::SetPhotoColBG(uint32_t colour) {
    Set("PhotoColBG", ColourToText(colour));
}
uint32_t TShellSettings::GratColor() const {
    return Colour("GratColor", kColourAqua);
}
void TShellSettings::SetGratColor(uint32_t colour) {
    Set("GratColor", ColourToText(colour));
}

int TShellSettings::GratDistDeg() const {
    const std::string text = Text("GratDistDeg");
    return text.empty() ? 1 : TextToInt(text);
}
void TShellSettings::SetGratDistDeg(int degrees) {
    Set("GratDistDeg", IntToText(degrees));
}
double TShellSettings::GratDistMin() const {
    return TextToReal(Text("GratDistMin"));
}
void TShellSettings::SetGratDistMin(double minutes) {
    Set("GratDistMin", RealToText(minutes));
}
double TShellSettings::GratDistance() const {
    // Degrees and minutes are stored separately and combined here: 1 degree and 30 minutes give
    // 1.5.
    return GratDistDeg() + GratDistMin() / 60.0;
}
int TShellSettings::GratDisplayMode() const {
    return TextToInt(Text("GratDisplayMode"));
}
void TShellSettings::SetGratDisplayMode(int mode) {
    Set("GratDisplayMode", IntToText(mode));
}

std::string StateFlagValueName(int flag) {
    // Builds two decimal digits from the tens and the units: flag 7 gives "07" and flag 31 gives
    // "31". Only flags 0..99 yield digits.
    return std::string{char('0' + flag / 10), char('0' + flag % 10)};
}

void SetDefaultStateFlagNames(TProgramOptions& options,
                              const std::function<std::string(std::string_view)>& translate) {
    // Only flags 0 and 1 have names of their own, and each text passes through translate before it
    // is stored.
    options.StateFlagNames[0] = translate(Tr("Publish It"));
    options.StateFlagNames[1] = translate(Tr("Photo Album"));
    // Translated once, then copied into flags 2..31.
    const std::string undefined = translate(Tr("undefined"));
    for (int i = 2; i < kStateFlagCount; ++i) options.StateFlagNames[size_t(i)] = undefined;
}

void LoadProgramSettings(ISettingsStore& store, TProgramOptions& options) {
    // Every option except the flag names is assigned from the converted text. As a result, none of
    // TProgramOptions' member initialisers survives a load, except where the three default checks
    // below restore them.
    options.DisplayPhotoHint = TextToBool(store.Read("DisplayPhotoHint"));
    options.MarkThumbnails = TextToInt(store.Read("MarkThumbnails"));
    options.MapCacheLimit = TextToReal(store.Read("MapCacheLimit"));
    options.PanAfterZoom = TextToBool(store.Read("PanAfterZoom"));
    options.ImgEditor = store.Read("ImgEditor");
    options.DefAuthor = store.Read("DefAuthor");
    options.ImgEdParams = store.Read("ImgEdParams");
    options.BlueMarbleDir = store.Read("BlueMarbleDir");
    options.WebMapAddress = store.Read("WebMapAddress");
    // An empty stored address would leave the web map without a host, so the default is put back,
    // as it is for the service address and layer.
    if (options.WebMapAddress.empty()) options.WebMapAddress = kDefaultWebMapAddress;
    options.MapServiceAddress = store.Read("MapServiceAddress");
    if (options.MapServiceAddress.empty()) options.MapServiceAddress = kDefaultMapServiceAddress;
    options.MapServiceLayer = store.Read("MapServiceLayer");
    if (options.MapServiceLayer.empty()) options.MapServiceLayer = kDefaultMapServiceLayer;
    options.MapRepository = store.Read("MapRepository");
    // ExpertMode is loaded and saved here even though the options form does not carry it.
    options.ExpertMode = TextToBool(store.Read("ExpertMode"));
    options.TxtEditor = store.Read("TxtEditor");
    options.TxtEdParams = store.Read("TxtEdParams");
    options.FlagDisplayMode = TextToInt(store.Read("FlagDisplayMode"));
    // Flag names come from their own group under the keys "00".."31". An empty text keeps the name
    // already in options, which is why the defaults must be set beforehand.
    for (int i = 0; i < kStateFlagCount; ++i) {
        std::string name = store.Read(kStateFlagsGroup, StateFlagValueName(i));
        if (!name.empty()) options.StateFlagNames[size_t(i)] = std::move(name);
    }
}

// Writes the same values that LoadProgramSettings reads, under the same names.
void SaveProgramSettings(ISettingsStore& store, const TProgramOptions& options) {
    store.Write("DisplayPhotoHint", BoolToText(options.DisplayPhotoHint));
    store.Write("MarkThumbnails", IntToText(options.MarkThumbnails));
    store.Write("MapCacheLimit", RealToText(options.MapCacheLimit));
    store.Write("PanAfterZoom", BoolToText(options.PanAfterZoom));
    store.Write("ImgEditor", options.ImgEditor);
    store.Write("DefAuthor", options.DefAuthor);
    store.Write("ImgEdParams", options.ImgEdParams);
    store.Write("BlueMarbleDir", options.BlueMarbleDir);
    store.Write("WebMapAddress", options.WebMapAddress);
    store.Write("MapServiceAddress", options.MapServiceAddress);
    store.Write("MapServiceLayer", options.MapServiceLayer);
    store.Write("MapRepository", options.MapRepository);
    store.Write("ExpertMode", BoolToText(options.ExpertMode));
    store.Write("TxtEditor", options.TxtEditor);
    store.Write("TxtEdParams", options.TxtEdParams);
    store.Write("FlagDisplayMode", IntToText(options.FlagDisplayMode));
    // All 32 names are written, defaults included, so a later load finds each one non-empty and
    // keeps it.
    for (int i = 0; i < kStateFlagCount; ++i)
        store.Write(kStateFlagsGroup, StateFlagValueName(i), options.StateFlagNames[size_t(i)]);
}

}  // namespace velmora
