#pragma once
// The menus and toolbar of the main window as data: every command of the
// application with its caption, its place and the states that hide or
// disable it. The window builds its menu bar from this table and connects
// the commands that exist; the rules below decide what is shown.
#include <string_view>
#include <vector>

namespace velmora {

enum TCommandKind { ckMenu, ckCommand, ckSeparator };

enum TCommandFlag : unsigned {
    cfNone = 0,
    cfNeedsDB = 1,         // disabled while no database is open
    cfBeginnerHides = 2,   // hidden in beginner mode
    cfNeverShown = 4,      // kept for later use; shown in neither mode
};

inline constexpr std::string_view kToolBarName = "ToolBar";

struct TMainCommand {
    TCommandKind Kind = ckCommand;
    // Object name of the menu or action; unique. Empty for separators.
    std::string_view Name;
    // "BF_" caption (the toolbar's are its hints).
    std::string_view Caption;
    // Name of the menu it belongs to, "" for the menu bar, kToolBarName for
    // buttons of their own.
    std::string_view Parent;
    unsigned Flags = cfNone;
    // Toolbar picture (file in the icon folder without ".png"); the command
    // also gets a toolbar button when set.
    std::string_view Icon;
    // "BF_" tool tip of its toolbar button.
    std::string_view Hint;
};

// The menus, commands and toolbar buttons in the order they appear.
const std::vector<TMainCommand>& MainCommands();

// The state the visibility and enabling depend on.
struct TCommandContext {
    bool ExpertMode = false;
    bool DatabaseOpen = false;
};

// A command that exists (`built`) is visible unless it is never shown or
// beginner mode hides it. A menu is visible while any of its entries is.
bool CommandVisible(const TMainCommand& command, bool built, const TCommandContext& context);
// Enabled unless it needs a database and none is open (a menu that needs one
// disables all it holds).
bool CommandEnabled(const TMainCommand& command, const TCommandContext& context);

}  // namespace velmora
