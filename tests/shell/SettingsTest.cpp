// Text forms of settings values, the typed settings with their defaults, the
// program options and where the settings file lies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "ProgramSettings.h"
#include "SettingsStore.h"

namespace velmora::test {
namespace {

// Writing gives upper case. Reading accepts "true" in any letter case but with nothing around it:
// no spaces, digits or trailing letters.
TEST(SettingsText, Booleans) {
    EXPECT_EQ(BoolToText(true), "TRUE");
    EXPECT_EQ(BoolToText(false), "FALSE");
    for (const char* text : {"true", "TRUE", "True", "tRuE"}) EXPECT_TRUE(TextToBool(text)) << text;
    for (const char* text : {"", "FALSE", "1", "yes", " true", "true ", "truex", "tru", "-1"})
        EXPECT_FALSE(TextToBool(text)) << '"' << text << '"';
}

// Parsing skips leading whitespace, takes one optional sign and then digits up to the first
// non-digit. No digits gives 0, and out-of-range values saturate at the int limits.
TEST(SettingsText, Integers) {
    struct TCase {
        const char* text;
        int value;
    };
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const TCase cases[] = {
        {"", 0},
        {"42", 42},
        {"  -7", -7},
        {"\t12", 12},
        {"+3x", 3},
        {"12 34", 12},
        {"x1", 0},
        {"-", 0},
        {"+", 0},
        {"   ", 0},
        {"--1", 0},
        {"- 1", 0},
        {"007", 7},
        {"3.9", 3},
        {"-0", 0},
        {"2147483647", kMax},
        {"2147483648", kMax},
        {"-2147483648", kMin},
        {"-2147483649", kMin},
        {"99999999999999999999999", kMax},
    };
    for (const TCase& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
    // Writing and reading back returns the same value, including both limits.
    for (int value : {0, 1, -1, 3, kMax, kMin}) EXPECT_EQ(TextToInt(IntToText(value)), value);
    EXPECT_EQ(IntToText(-15), "-15");
}

// Writing uses three decimals, and non-finite values are written as "0.000".
TEST(SettingsText, Reals) {
    struct TWrite {
        double value;
        const char* text;
    };
    const TWrite writes[] = {
        {0.666666666, "0.667"},
        {0.5, "0.500"},
        {0, "0.000"},
        {1.0 / 3, "0.333"},
        {-2.25, "-2.250"},
        {1234.5, "1234.500"},
        {std::nan(""), "0.000"},
        {std::numeric_limits<double>::infinity(), "0.000"},
    };
    for (const TWrite& w : writes) EXPECT_EQ(RealToText(w.value), w.text) << w.value;

    struct TRead {
        const char* text;
        double value;
    };
    // Reading stops at the first character that cannot continue a number, so "1,5" reads 1. Text
    // with no number, NaN, infinity and overflow ("1e999") all read 0.
    const TRead reads[] = {
        {"", 0},    {"0.667", 0.667}, {" -1.5e1", -15}, {".5", 0.5},       {"-.5", -0.5}, {"+2", 2},
        {"1,5", 1}, {"0.6abc", 0.6},  {"abc", 0},       {".", 0},          {"-", 0},      {"nan", 0},
        {"inf", 0}, {"1e999", 0},     {"7", 7},         {"  0.25 ", 0.25},
    };
    for (const TRead& r : reads) EXPECT_DOUBLE_EQ(TextToReal(r.text), r.value) << '"' << r.text << '"';
}

// Writing gives eight upper-case hex digits. Reading accepts one to eight hex digits in any case,
// with an optional single '$' and surrounding spaces. An empty value, "0x", a sign, a ninth digit
// or a non-hex character gives nullopt.
TEST(SettingsText, Colours) {
    EXPECT_EQ(ColourToText(kColourYellow), "0000FFFF");
    EXPECT_EQ(ColourToText(kColourAqua), "00FFFF00");
    EXPECT_EQ(ColourToText(0xABCDEF12), "ABCDEF12");
    EXPECT_EQ(ColourToText(0), "00000000");

    struct TCase {
        const char* text;
        std::optional<uint32_t> colour;
    };
    const TCase cases[] = {
        {"0000FFFF", 0x0000FFFF},
        {"0000ffff", 0x0000FFFF},
        {"$FF", 0xFF},
        {"$00ff00", 0xFF00},
        {" 12 ", 0x12},
        {"FFFFFFFF", 0xFFFFFFFF},
        {"", std::nullopt},
        {"$", std::nullopt},
        {"0x12", std::nullopt},
        {"12G", std::nullopt},
        {"123456789", std::nullopt},
        {"$$1", std::nullopt},
        {"-1", std::nullopt},
    };
    for (const TCase& c : cases) EXPECT_EQ(TextToColour(c.text), c.colour) << '"' << c.text << '"';
}

// Reading by name alone uses the main group. Find tells a stored empty value apart from a missing
// one. Removing a name that is not there changes nothing.
TEST(MemorySettingsStore, GroupsAreSeparate) {
    TMemorySettingsStore store;
    EXPECT_EQ(store.Find(kMainGroup, "00"), std::nullopt);
    EXPECT_EQ(store.Read("00"), "");
    store.Write(kStateFlagsGroup, "00", "Printed");
    store.Write(kStateFlagsGroup, "01", "");
    store.Write(kUsedDBsGroup, "00", "/db/a");
    store.Write("WorkDir", "/tmp/w/");
    EXPECT_EQ(store.Read("00"), "");
    EXPECT_EQ(store.Find(kStateFlagsGroup, "01"), std::optional<std::string>(""));
    EXPECT_EQ(store.Names(kStateFlagsGroup), (std::vector<std::string>{"00", "01"}));
    EXPECT_EQ(store.Names(kMainGroup), (std::vector<std::string>{"WorkDir"}));
    store.Remove(kStateFlagsGroup, "00");
    store.Remove(kStateFlagsGroup, "nothing");
    EXPECT_EQ(store.Names(kStateFlagsGroup), (std::vector<std::string>{"01"}));
    EXPECT_EQ(store.Read(kUsedDBsGroup, "00"), "/db/a");
}

// Defaults come from the getters and nothing is written; LastDBDir is built from the home
// directory passed in.
TEST(ShellSettings, DefaultsWhenNothingIsStored) {
    TMemorySettingsStore store;
    const TShellSettings s(store, "/home/v/");
    EXPECT_EQ(s.LastDBDir(), "/home/v/databases");
    for (const std::string& text :
         {s.HomeDir(), s.WorkDir(), s.LastDB(), s.LastExtDBDir(), s.LastMapDir(), s.LastImportDir(),
          s.LastPhotoDir(), s.BlankMapExtents(), s.BlankMapExtentsDefault()})
        EXPECT_EQ(text, "");
    EXPECT_EQ(s.DataSelector(), 3);
    EXPECT_EQ(s.SelectedDoc(), 1);
    EXPECT_EQ(s.HighlightLM1(), 0x0000FFFFu);  // yellow
    EXPECT_EQ(s.HighlightLM2(), 0x0000FF00u);  // lime
    EXPECT_EQ(s.PhotoColFG(), 0x00000000u);    // black
    EXPECT_EQ(s.PhotoColBG(), 0x000000FFu);    // red
    EXPECT_EQ(s.GratColor(), 0x00FFFF00u);     // aqua
    EXPECT_EQ(s.GratDistDeg(), 1);
    EXPECT_EQ(s.GratDistMin(), 0.0);
    EXPECT_EQ(s.GratDistance(), 1.0);
    EXPECT_EQ(s.GratDisplayMode(), 0);
    EXPECT_TRUE(store.Names(kMainGroup).empty()) << "reading wrote something";
}

// A DataSelector of -1, even with leading spaces, counts as unset and gives the default 3.
// Unreadable text reads as 0, not as the default. A colour that cannot be parsed gives the
// default.
TEST(ShellSettings, StoredTextsAndTheirOddForms) {
    TMemorySettingsStore store;
    TShellSettings s(store, "/home/v/");
    struct TCase {
        const char* name;
        const char* text;
        int expected;
        int (TShellSettings::*get)() const;
    };
    const TCase cases[] = {
        {"DataSelector", "-1", 3, &TShellSettings::DataSelector},
        {"DataSelector", " -1", 3, &TShellSettings::DataSelector},
        {"DataSelector", "0", 0, &TShellSettings::DataSelector},
        {"DataSelector", "7", 7, &TShellSettings::DataSelector},
        {"DataSelector", "x", 0, &TShellSettings::DataSelector},
        {"SelectedDoc", "500", 500, &TShellSettings::SelectedDoc},
        {"SelectedDoc", "0", 0, &TShellSettings::SelectedDoc},
        {"GratDistDeg", "5", 5, &TShellSettings::GratDistDeg},
        {"GratDistDeg", "0", 0, &TShellSettings::GratDistDeg},
        {"GratDisplayMode", "3", 3, &TShellSettings::GratDisplayMode},
    };
    for (const TCase& c : cases) {
        // The same settings object sees each new write, so getters read the store on every call.
        store.Write(c.name, c.text);
        EXPECT_EQ((s.*c.get)(), c.expected) << c.name << "=\"" << c.text << '"';
    }
    store.Write("LastDBDir", "/data/dbs/");
    EXPECT_EQ(s.LastDBDir(), "/data/dbs/");
    store.Write("HighlightLM1", "$000000FF");
    EXPECT_EQ(s.HighlightLM1(), kColourRed);
    store.Write("HighlightLM1", "not a colour");
    EXPECT_EQ(s.HighlightLM1(), kColourYellow);
}

// Setters write the text forms tested above. GratDistance is 2 + 30 / 60 = 2.5.
TEST(ShellSettings, SettersWriteTheStoreForms) {
    TMemorySettingsStore store;
    TShellSettings s(store, "/home/v/");
    s.SetGratColor(kColourRed);
    s.SetGratDistDeg(2);
    s.SetGratDistMin(30);
    s.SetDataSelector(5);
    s.SetLastDB("/data/trip");
    EXPECT_EQ(store.Read("GratColor"), "000000FF");
    EXPECT_EQ(store.Read("GratDistDeg"), "2");
    EXPECT_EQ(store.Read("GratDistMin"), "30.000");
    EXPECT_EQ(store.Read("DataSelector"), "5");
    EXPECT_EQ(store.Read("LastDB"), "/data/trip");
    EXPECT_DOUBLE_EQ(s.GratDistance(), 2.5);
    s.SetLastDB("");
    EXPECT_EQ(s.LastDB(), "");
}

// Upper-cases ASCII letters. Used as the translation function, it shows which default names went
// through translation.
std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Values set before any settings are loaded.
TEST(ProgramOptions, PresetsBeforeTheFirstLoad) {
    const TProgramOptions o;
    EXPECT_TRUE(o.DisplayPhotoHint);
    EXPECT_EQ(o.MarkThumbnails, 0);
    EXPECT_EQ(o.MapCacheLimit, 0.6);
    EXPECT_TRUE(o.PanAfterZoom);
    EXPECT_FALSE(o.ExpertMode);
    EXPECT_EQ(o.FlagDisplayMode, 0);
    EXPECT_EQ(o.DefAuthor + o.ImgEditor + o.ImgEdParams + o.TxtEditor + o.TxtEdParams + o.BlueMarbleDir, "");
}

// Flags 0 and 1 have their own default names and all others are "undefined", each passed through
// the given function. StateFlagValueName pads to two digits.
TEST(ProgramOptions, DefaultFlagNamesAreTranslated) {
    TProgramOptions o;
    SetDefaultStateFlagNames(o, Upper);
    EXPECT_EQ(o.StateFlagNames[0], "PUBLISH IT");
    EXPECT_EQ(o.StateFlagNames[1], "PHOTO ALBUM");
    for (int i = 2; i < kStateFlagCount; ++i) EXPECT_EQ(o.StateFlagNames[size_t(i)], "UNDEFINED") << i;
    EXPECT_EQ(StateFlagValueName(0), "00");
    EXPECT_EQ(StateFlagValueName(5), "05");
    EXPECT_EQ(StateFlagValueName(31), "31");
}

// A first start: nothing stored, so photo hints and the cache limit are off.
TEST(ProgramOptions, LoadFromAnEmptyStoreOverwritesThePresets) {
    TMemorySettingsStore store;
    TProgramOptions o;
    SetDefaultStateFlagNames(o, [](std::string_view t) { return std::string(t); });
    o.DefAuthor = "someone";
    // Missing booleans load as false, the cache limit as 0 and strings as empty. Missing flag
    // names keep their current value.
    LoadProgramSettings(store, o);
    EXPECT_FALSE(o.DisplayPhotoHint);
    EXPECT_EQ(o.MapCacheLimit, 0.0);
    EXPECT_FALSE(o.PanAfterZoom);
    EXPECT_EQ(o.DefAuthor, "");
    EXPECT_EQ(o.StateFlagNames[0], "Publish It");  // empty stored names keep theirs
    EXPECT_EQ(o.StateFlagNames[31], "undefined");
}

TEST(ProgramOptions, SaveWritesExactlyTheOptionsAndLoadReadsThemBack) {
    TMemorySettingsStore store;
    TProgramOptions o;
    o.DisplayPhotoHint = false;
    o.MarkThumbnails = 5;
    o.MapCacheLimit = 0.666666666;
    o.PanAfterZoom = true;
    o.DefAuthor = "A. Müller";
    o.ImgEditor = "/usr/bin/gimp";
    o.ImgEdParams = "%1";
    o.TxtEditor = "/usr/bin/kate";
    o.TxtEdParams = "-n";
    o.BlueMarbleDir = "/maps/bm/";
    o.WebMapAddress = "https://maps.example.net/";
    o.MapRepository = "https://maps.example.net/repository/";
    o.ExpertMode = true;
    o.FlagDisplayMode = 2;
    for (int i = 0; i < kStateFlagCount; ++i) o.StateFlagNames[size_t(i)] = "flag " + std::to_string(i);
    o.StateFlagNames[7] = "";
    // Saving writes every option name, including MapServiceAddress and MapServiceLayer, which were
    // not set here, plus one entry per state flag.
    SaveProgramSettings(store, o);

    EXPECT_EQ(store.Names(kMainGroup),
              (std::vector<std::string>{"BlueMarbleDir", "DefAuthor", "DisplayPhotoHint", "ExpertMode",
                                        "FlagDisplayMode", "ImgEdParams", "ImgEditor", "MapCacheLimit",
                                        "MapRepository", "MapServiceAddress", "MapServiceLayer", "MarkThumbnails", "PanAfterZoom", "TxtEdParams", "TxtEditor",
                                        "WebMapAddress"}));
    EXPECT_EQ(store.Names(kStateFlagsGroup).size(), 32u);
    EXPECT_EQ(store.Read("DisplayPhotoHint"), "FALSE");
    EXPECT_EQ(store.Read("ExpertMode"), "TRUE");
    // Three decimals are stored, so the value loaded back is 0.667, not the original.
    EXPECT_EQ(store.Read("MapCacheLimit"), "0.667");
    EXPECT_EQ(store.Read(kStateFlagsGroup, "05"), "flag 5");
    EXPECT_EQ(store.Read(kStateFlagsGroup, "07"), "");

    TProgramOptions back;
    // An empty stored flag name leaves the loaded name unchanged.
    back.StateFlagNames[7] = "kept";
    LoadProgramSettings(store, back);
    EXPECT_EQ(back.DisplayPhotoHint, false);
    EXPECT_EQ(back.MarkThumbnails, 5);
    EXPECT_DOUBLE_EQ(back.MapCacheLimit, 0.667);
    EXPECT_EQ(back.PanAfterZoom, true);
    EXPECT_EQ(back.DefAuthor, "A. Müller");
    EXPECT_EQ(back.ImgEditor, "/usr/bin/gimp");
    EXPECT_EQ(back.ImgEdParams, "%1");
    EXPECT_EQ(back.TxtEditor, "/usr/bin/kate");
    EXPECT_EQ(back.TxtEdParams, "-n");
    EXPECT_EQ(back.WebMapAddress, "https://maps.example.net/");
    EXPECT_EQ(back.BlueMarbleDir, "/maps/bm/");
    EXPECT_EQ(back.MapRepository, "https://maps.example.net/repository/");
    EXPECT_EQ(back.ExpertMode, true);
    EXPECT_EQ(back.FlagDisplayMode, 2);
    EXPECT_EQ(back.StateFlagNames[31], "flag 31");
    EXPECT_EQ(back.StateFlagNames[7], "kept");
}

// Sets an environment variable for one test; unset when `value` is null.
class TEnv {
public:
    // Saves any earlier value, then sets or unsets the variable; the destructor puts the earlier
    // state back. Copying is deleted so that the restore runs only once.
    TEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~TEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    TEnv(const TEnv&) = delete;
    TEnv& operator=(const TEnv&) = delete;

private:
    // Kept as a pointer, so the name passed in must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Precedence is the explicit file variable, then the config folder, then HOME/.config. Destructors
// undo the variables in reverse order at each scope's end.
TEST(SettingsFilePath, ExplicitFileThenConfigFolderThenHome) {
    {
        TEnv file("VELMORA_SETTINGS", "/tmp/s/velmora.ini");
        TEnv config("XDG_CONFIG_HOME", "/tmp/cfg");
        EXPECT_EQ(SettingsFilePath(), "/tmp/s/velmora.ini");
    }
    // An empty value counts as unset, so the config folder decides.
    TEnv file("VELMORA_SETTINGS", "");
    {
        TEnv config("XDG_CONFIG_HOME", "/tmp/cfg/");
        // A trailing slash on the config folder does not give a doubled slash.
        EXPECT_EQ(SettingsFilePath(), "/tmp/cfg/Kestrane/velmora.conf");
    }
    // With the config folder unset, the path falls back to the home folder.
    TEnv config("XDG_CONFIG_HOME", nullptr);
    TEnv home("HOME", "/home/u");
    EXPECT_EQ(SettingsFilePath(), "/home/u/.config/Kestrane/velmora.conf");
}

}  // namespace
}  // namespace velmora::test

namespace velmora {
namespace {

TEST(ProgramOptions, WebMapAddressHasAPlainHttpsDefault) {
    TMemorySettingsStore store;
    TProgramOptions o;
    o.WebMapAddress = "https://elsewhere.example.net/";
    LoadProgramSettings(store, o);
    EXPECT_EQ(o.WebMapAddress, kDefaultWebMapAddress) << "missing";
    EXPECT_EQ(o.WebMapAddress.rfind("https://", 0), 0u);
    EXPECT_EQ(o.WebMapAddress.back(), '/');
    // A stored empty value is treated like a missing one.
    store.Write("WebMapAddress", "");
    o.WebMapAddress = "https://elsewhere.example.net/";
    LoadProgramSettings(store, o);
    EXPECT_EQ(o.WebMapAddress, kDefaultWebMapAddress) << "an emptied setting falls back";
    // The satellite map's service likewise; the map repository has none.
    store.Write("MapServiceAddress", "");
    LoadProgramSettings(store, o);
    EXPECT_EQ(o.MapServiceAddress, kDefaultMapServiceAddress);
    EXPECT_EQ(o.MapServiceAddress.rfind("https://", 0), 0u);
    EXPECT_EQ(o.MapServiceLayer, kDefaultMapServiceLayer);
    EXPECT_EQ(o.MapRepository, "");
}

}  // namespace
}  // namespace velmora
