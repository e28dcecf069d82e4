#pragma once
// The base of every feature's controller. A controller holds one feature's
// commands and state; it reaches the open database and the program's
// services through the references below, and the other features through
// the frame.
#include <QObject>
#include <string>
#include <utility>

#include "Guarded.h"

class QWidget;

namespace velmora {

class ISelectPrompt;
class TAppSession;
class TBabelfish2000;
class TDatabaseAdmin;
class TFrmMain;
class TGeoDB;
class TMainMenu;
class TQSettingsStore;

class TFeatureController : public QObject {
public:
    explicit TFeatureController(TFrmMain& main);

protected:
    // Runs a command; what it raises is shown as an error message.
    template <class F>
    void Guarded(F&& command);
    // Rebuilds the database view and keeps its selected row.
    void RefreshView();

    TFrmMain& main_;
    QWidget* window_;  // the parent of the feature's dialogs
    TBabelfish2000& bf_;
    IPrompt& prompt_;
    ISelectPrompt& select_;
    TQSettingsStore& store_;
    TGeoDB& geoDB1_;
    TAppSession& session_;
    TDatabaseAdmin& admin_;
    TMainMenu& menu_;
    const std::string& homeDir_;
};

template <class F>
void TFeatureController::Guarded(F&& command) {
    velmora::Guarded(prompt_, std::forward<F>(command));
}

}  // namespace velmora
