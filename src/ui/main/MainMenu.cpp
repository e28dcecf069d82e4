/*
 * Builds the menu bar and the main toolbar in one pass over the command table, recording each
 * menu's and command's action by name. Connect marks a command built as it attaches a handler.
 * Apply then walks the table from its end to set visibility and enabled state, so a menu counts as
 * built once any entry beneath it is visible. The toolbar reuses the same actions, so hiding or
 * disabling a command does the same to its button.
 */
#include "MainMenu.h"
#include "QtText.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace velmora {

const std::initializer_list<std::string_view> kToolBarOrder = {
    "MenOpenDB",       "MenPhotoImpFiles", "MenNMEAData",       "SBLoadLandmarks", "SBBlankMap",
    "MenSatelliteMap", "MenMapRepository", "MenStartSlideShow", "",                "MenOptions",
    "MenUpdate",       "MenHelpTopics"};

TMainMenu::TMainMenu(QMainWindow& window) {
    std::map<std::string_view, QMenu*> menus;
    for (const TMainCommand& command : MainCommands()) {
        // A menu's row must come before its entries; an unknown parent name yields null through
        // operator[], and the entry then joins no menu.
        QMenu* parent = command.Parent.empty() ? nullptr : menus[command.Parent];
        switch (command.Kind) {
            case ckMenu: {
                QMenu* menu = parent != nullptr ? parent->addMenu(Q(command.Caption))
                                                : window.menuBar()->addMenu(Q(command.Caption));
                menu->setObjectName(Q(command.Name));
                menu->setSeparatorsCollapsible(true);
                // Registers the menu so that later rows can find it as their parent.
                menus[command.Name] = menu;
                // Storing the menu action lets Apply show or hide a whole submenu like any
                // command; emplace keeps the first action of a duplicated name.
                actions_.emplace(command.Name, menu->menuAction());
                break;
            }
            case ckSeparator:
                // A separator outside any menu is dropped.
                if (parent != nullptr) parent->addSeparator();
                break;
            case ckCommand: {
                // Parented to the window, so Qt deletes the action with it; a command with no
                // parent still gets an action for the toolbar and for Connect.
                auto* action = new QAction(Q(command.Caption), &window);
                action->setObjectName(Q(command.Name));
                if (!command.Icon.empty()) action->setIcon(QIcon(":/icons/" + Q(command.Icon) + ".png"));
                if (!command.Hint.empty()) action->setToolTip(Q(command.Hint));
                if (parent != nullptr) parent->addAction(action);
                actions_.emplace(command.Name, action);
                break;
            }
        }
    }
    toolBar_ = window.addToolBar("BF_Toolbar");
    toolBar_->setObjectName("ToolBarMain");
    toolBar_->setMovable(false);
    // Names without an action are skipped, because Action returns null for them.
    for (std::string_view name : kToolBarOrder) {
        if (name.empty())
            toolBar_->addSeparator();
        else if (QAction* action = Action(name))
            toolBar_->addAction(action);
    }
}

QAction* TMainMenu::Action(std::string_view name) const {
    const auto found = actions_.find(name);
    return found == actions_.end() ? nullptr : found->second;
}

void TMainMenu::Connect(std::string_view name, std::function<void()> handler) {
    QAction* action = Action(name);
    if (action == nullptr) return;
    // Only a name that has an action becomes built; unknown names are ignored without notice.
    built_.emplace(name);
    // The action is the context object, so the connection ends when the action is destroyed.
    QObject::connect(action, &QAction::triggered, action, [handler = std::move(handler)] { handler(); });
}

void TMainMenu::Apply(const TCommandContext& context) {
    // Entries come after their menu in the table: walking it backwards
    // settles every menu's entries before the menu itself.
    std::map<std::string_view, bool> menuHasVisible;
    const std::vector<TMainCommand>& table = MainCommands();
    for (auto it = table.rbegin(); it != table.rend(); ++it) {
        if (it->Kind == ckSeparator) continue;
        QAction* action = Action(it->Name);
        const bool built =
            built_.contains(it->Name) || (it->Kind == ckMenu && menuHasVisible[it->Name]);
        const bool visible = CommandVisible(*it, built, context);
        action->setVisible(visible);
        action->setEnabled(CommandEnabled(*it, context));
        // Marks the parent so that its own row, reached later, counts as built.
        if (visible && !it->Parent.empty()) menuHasVisible[it->Parent] = true;
    }
}

}  // namespace velmora
