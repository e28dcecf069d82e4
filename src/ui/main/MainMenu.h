#pragma once
// The main window's menu bar and toolbar, built from the command table
// (MainCommands.h). Commands that have a handler are "built"; the others
// stay hidden whatever the mode, so no menu entry does nothing.
#include <QString>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "MainCommands.h"

class QAction;
class QMainWindow;
class QToolBar;

namespace velmora {

class TMainMenu {
public:
    // Adds the menus to `window`'s menu bar and a toolbar "ToolBarMain".
    explicit TMainMenu(QMainWindow& window);

    // The action of a command, or of a menu (its menu action); null when the
    // name is unknown.
    QAction* Action(std::string_view name) const;
    // Makes a command built and runs `handler` when it is triggered.
    void Connect(std::string_view name, std::function<void()> handler);
    // Makes a menu that the window fills itself (the reopen list) count as
    // built although the table gives it no entries.
    void MarkBuilt(std::string_view name) { built_.emplace(name); }
    // Shows, hides, enables and disables every command for `context`.
    void Apply(const TCommandContext& context);
    QToolBar* ToolBar() const { return toolBar_; }

private:
    std::map<std::string, QAction*, std::less<>> actions_;
    std::set<std::string, std::less<>> built_;
    QToolBar* toolBar_;
};

// The order of the toolbar's buttons by command name; "" is a separator.
extern const std::initializer_list<std::string_view> kToolBarOrder;

}  // namespace velmora
