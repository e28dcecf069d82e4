/*
 * Connects the slide show menu items and makes the editor and player windows at their first use,
 * as children of the main window. StartClick and EditEntry load an entry into the editor first,
 * and Play always takes its show from the editor's state. The editor's hooks call back into this
 * controller and the main window for thumbnails, flag names, running, saving, help and the current
 * time.
 */
#include "SlideShowController.h"

#include <ctime>
#include <random>

#include "AlbumController.h"
#include "AppSession.h"
#include "DatabaseController.h"
#include "DocumentKinds.h"
#include "MainMenu.h"
#include "OleDate.h"
#include "SlideShowCommands.h"
#include "TDatabasePage.h"
#include "TFrmMain.h"
#include "TFrmSlideSHow.h"
#include "TFrmSlideShowEdi.h"

namespace velmora {

TSlideShowController::TSlideShowController(TFrmMain& main) : TFeatureController(main) {}

TSlideShowController::~TSlideShowController() = default;

void TSlideShowController::Connect() {
    menu_.Connect("MenStartSlideShow", [this] { StartClick(); });
    menu_.Connect("MenEditSlideShow", [this] { EditClick(); });
}

// Made on the first call and then reused, so its state survives between openings.
TFrmSlideShowEdi& TSlideShowController::Editor() {
    if (editor_ == nullptr) {
        TSlideEditorHooks hooks;
        hooks.Catalogue = [this] { return main_.Album().Thumbs(); };
        hooks.FlagNames = [this] { return session_.Options().StateFlagNames; };
        hooks.Run = [this] { Play(); };
        hooks.Saved = [this](int entry) { AfterSave(entry); };
        hooks.Help = [this](const std::string& topic) { main_.ShowHelpTopic(topic); };
        // The current local time as an OLE date, converted from the seconds of time(nullptr).
        hooks.Now = [] { return UnixToOleLocal(static_cast<int64_t>(std::time(nullptr))); };
        editor_ = new TFrmSlideShowEdi(bf_, geoDB1_, prompt_, select_, std::move(hooks), window_);
    }
    return *editor_;
}

TFrmSlideSHow& TSlideShowController::Player() {
    if (player_ == nullptr) {
        player_ = new TFrmSlideSHow(bf_, geoDB1_, prompt_, session_.WorkDir(), window_);
        player_->OnHelp = [this](const std::string& topic) { main_.ShowHelpTopic(topic); };
    }
    return *player_;
}

void TSlideShowController::EditClick() {
    // Without an open database the command does nothing and shows no message.
    if (!geoDB1_.IsOpen()) return;
    TFrmSlideShowEdi& editor = Editor();
    editor.show();
    editor.raise();
    editor.activateWindow();
}

void TSlideShowController::EditEntry(int entry) {
    Guarded([&] {
        // The editor opens only when LoadEntry succeeds; EditClick's own database check still
        // applies.
        if (Editor().LoadEntry(entry)) EditClick();
    });
}

void TSlideShowController::StartClick() {
    if (!geoDB1_.IsOpen()) return;
    Guarded([&] {
        const std::optional<int> n = ChooseSlideShow(select_, prompt_, bf_, geoDB1_);
        // A cancelled choice or a failed load stops here before anything plays.
        if (!n || !Editor().LoadEntry(*n)) return;
        Play();
    });
}

void TSlideShowController::Play() {
    TFrmSlideShowEdi& editor = Editor();
    if (editor.Show().Rows.empty()) return;
    // An empty show is not played; each play gets a fresh seed from std::random_device.
    Player().Play(editor.State(), std::random_device{}());
}

void TSlideShowController::AfterSave(int) {
    // In expert mode the database view switches to slide show entries and opens; RefreshView runs
    // in either mode.
    if (session_.ExpertMode()) {
        main_.Database().Page().SetFilterIndex(btSlideShow);
        main_.Database().MenuDatabaseWindowClick();
    }
    RefreshView();
}

// Only a player that is playing is closed; the editor is hidden, not destroyed, so it is reused
// when a database opens again.
void TSlideShowController::DatabaseClosed() {
    if (player_ != nullptr && player_->Playing()) player_->close();
    if (editor_ != nullptr) editor_->hide();
}

}  // namespace velmora
