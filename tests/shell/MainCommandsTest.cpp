// The command table behind the main window's menus and toolbar.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "MainCommands.h"
#include "ProgramSettings.h"
#include "SettingsStore.h"
#include "ViewSettings.h"

namespace velmora::test {
namespace {

// Walks the table in order. A Parent must be the toolbar or a menu defined earlier in the table,
// so an entry placed before its menu fails. Separators are exempt from name and icon checks. Icon
// and Hint must be both empty or both set.
TEST(MainCommands, NamesAreUniqueAndEveryEntryFollowsItsMenu) {
    std::set<std::string_view> names, menus{kToolBarName};
    for (const TMainCommand& c : MainCommands()) {
        EXPECT_TRUE(c.Parent.empty() || menus.contains(c.Parent)) << c.Name << " in " << c.Parent;
        if (c.Kind == ckSeparator) continue;
        EXPECT_TRUE(names.insert(c.Name).second) << "twice: " << c.Name;
        if (c.Kind == ckMenu) menus.insert(c.Name);
        EXPECT_EQ(c.Icon.empty(), c.Hint.empty()) << c.Name << ": a button has a picture and a tip";
    }
}

TEST(MainCommands, ModeAndDatabaseDecideWhatIsShownAndUsable) {
    // The fields are kind, name, caption key, icon and flags; the trailing braces leave the rest
    // empty.
    const TMainCommand plain{ckCommand, "A", "BF_A", "", cfNone, {}, {}};
    const TMainCommand expertOnly{ckCommand, "B", "BF_B", "", cfBeginnerHides | cfNeedsDB, {}, {}};
    const TMainCommand never{ckCommand, "C", "BF_C", "", cfNeverShown, {}, {}};
    const TCommandContext beginner{false, false}, expert{true, true};
    EXPECT_TRUE(CommandVisible(plain, true, beginner));
    // A false second argument hides the command in any context.
    EXPECT_FALSE(CommandVisible(plain, false, expert)) << "not built";
    EXPECT_FALSE(CommandVisible(expertOnly, true, beginner));
    EXPECT_TRUE(CommandVisible(expertOnly, true, expert));
    EXPECT_FALSE(CommandVisible(never, true, expert));
    // {true, false} lacks what cfNeedsDB asks for, so the command is disabled even though it is
    // visible.
    EXPECT_FALSE(CommandEnabled(expertOnly, {true, false}));
    EXPECT_TRUE(CommandEnabled(expertOnly, expert));
    EXPECT_TRUE(CommandEnabled(plain, beginner));

    // The photo import needs no database of its own, but its Data menu does:
    // its toolbar button follows the menu.
    const auto import = std::find_if(MainCommands().begin(), MainCommands().end(),
                                     [](const TMainCommand& c) { return c.Name == "MenPhotoImpFiles"; });
    ASSERT_NE(import, MainCommands().end());
    // In a context with no database the import is disabled, because it follows its Data menu even
    // without a database flag of its own.
    EXPECT_FALSE(CommandEnabled(*import, beginner));
}

// Missing values give defaults. A stored mode the display does not have, or an unreadable colour,
// falls back to its default instead of being kept.
TEST(ViewSettings, MapDisplayFromTheStoreWithDefaults) {
    TMemorySettingsStore store;
    TShellSettings settings(store, "/home/");
    TMapDisplaySettings display = RestoreMapDisplaySettings(settings);
    EXPECT_EQ(display.GratColor, kColourAqua);
    EXPECT_EQ(display.GratDistDeg, 1);
    EXPECT_EQ(display.GratDisplayMode, 0);
    store.Write("GratDisplayMode", "7");
    store.Write("HighlightLM2", "not a colour");
    display = RestoreMapDisplaySettings(settings);
    EXPECT_EQ(display.GratDisplayMode, 0) << "a mode the display does not have";
    EXPECT_EQ(display.HighlightLM2, kColourLime);

    display.GratDistDeg = 0;
    display.GratDistMin = 7.5;
    // Colours are held as 0x00BBGGRR values; this one is written as eight hex digits.
    display.GratColor = 0x00123456;
    display.GratDisplayMode = 2;
    StoreGraticuleSettings(settings, display);
    EXPECT_EQ(store.Read("GratDistDeg"), "0");
    EXPECT_EQ(store.Read("GratDistMin"), "7.500");
    EXPECT_EQ(store.Read("GratColor"), "00123456");
    EXPECT_EQ(store.Read("GratDisplayMode"), "2");
    // The distance is degrees plus minutes over 60: 0 + 7.5 / 60 = 0.125.
    EXPECT_EQ(RestoreMapDisplaySettings(settings).GratDistance(), 0.125);
}

}  // namespace
}  // namespace velmora::test
