/*
 * Puts the keyword panel on the database page and keeps the index it shows in step with the open
 * database. The controller owns the index through a unique_ptr; the panel only borrows the
 * pointer. For that reason the panel is always cleared before the index is dropped. Connect routes
 * the menu command and the panel's callbacks through Guarded. The rebuild saves the panel's state
 * and releases the index. It then builds under a wait cursor with progress, reopens the index
 * whatever happened, reports, and restores the state.
 */
#include "IndexController.h"

#include <QApplication>
#include <QShortcut>
#include <QTabWidget>
#include <ctime>
#include <functional>

#include "AppSession.h"
#include "DatabaseController.h"
#include "KVL_GeoDB.h"
#include "KVL_Tr.h"
#include "KeywordIndexBuild.h"
#include "MainMenu.h"
#include "OleDate.h"
#include "Prompt.h"
#include "QtText.h"
#include "TDatabasePage.h"
#include "TFrmIndexErrors.h"
#include "TFrmMain.h"
#include "TKeywordPanel.h"

namespace velmora {

namespace {

// Runs its action when it goes out of scope, thrown through or not.
class TAfterBuild {
public:
    explicit TAfterBuild(std::function<void()> action) : action_(std::move(action)) {}
    // Runs during stack unwinding as well, so the action also happens when the build throws.
    ~TAfterBuild() { action_(); }
    // Copying is deleted so that the action runs exactly once.
    TAfterBuild(const TAfterBuild&) = delete;
    TAfterBuild& operator=(const TAfterBuild&) = delete;

private:
    std::function<void()> action_;
};

}  // namespace

TIndexController::TIndexController(TFrmMain& main) : TFeatureController(main) {
    panel_ = new TKeywordPanel(bf_);
    main_.Database().Page().AddSidePanel(panel_);
}

TIndexController::~TIndexController() = default;

void TIndexController::Connect() {
    menu_.Connect("MenRecreateIndex", [this] { Guarded([this] { MenRecreateIndexClick(); }); });
    panel_->OnCreateIndex = [this] { Guarded([this] { MenRecreateIndexClick(); }); };
    panel_->OnReferenceChosen = [this](int32_t itemId) { Guarded([&] { ShowReference(itemId); }); };
    // Panel lookup errors are shown directly as an error box, not through Guarded.
    panel_->OnError = [this](const std::string& message) { ShowMessageBox(prompt_, message, mtError, {mbOK}); };
    auto* help = new QShortcut(QKeySequence::HelpContents, panel_);
    // Scoped to the panel and its children, so F1 opens the keyword topic only while focus is
    // inside the panel.
    help->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(help, &QShortcut::activated, panel_, [this] { main_.ShowHelpTopic(kKeywordIndexHelpTopic); });
}

void TIndexController::ShowReference(int32_t itemId) {
    const int n = geoDB1_.FindItemId(itemId);
    // The panel reports an ItemId; FindItemId turns it into an entry number, and only a positive
    // result selects an entry.
    if (n > 0) main_.Database().SelectEntry(n, true);
}

void TIndexController::LoadKeywordIndex() {
    // Clearing first means the panel never holds a pointer to an index that has already been
    // freed.
    panel_->Clear();
    index_.reset();
    // Without an open database the panel stays cleared and disabled.
    if (!geoDB1_.IsOpen()) return;
    Guarded([this] { index_ = velmora::LoadKeywordIndex(geoDB1_, session_.WorkDir()); });
    // If loading threw, index_ is still null and the panel shows its "Index undefined" text with
    // the create button usable.
    panel_->SetIndex(index_.get());
}

void TIndexController::DatabaseClosed() {
    panel_->Clear();
    index_.reset();
}

void TIndexController::MenRecreateIndexClick() {
    if (!geoDB1_.IsOpen()) return;
    if (ShowMessageBox(prompt_, bf_.Translate("MSG_REBUILD_INDEX"), mtConfirmation, {mbOK, mbCancel}) != mrOk)
        return;
    // Switches to the database page so the panel and its progress are in view during the build.
    main_.Pages().setCurrentWidget(&main_.Database().Page());
    // Taken before Clear, which empties the search field and the query.
    const TKeywordPanelState state = panel_->State();
    // The files are replaced: the open index must let go of them first.
    panel_->Clear();
    index_.reset();
    TKeywordIndexResult result;
    {
        // However the build ends: the cursor and the bar come back, and the
        // index (the new one, or the old one after a failure) is opened again.
        const TAfterBuild after([this] {
            main_.ShowProgress(0);
            QApplication::restoreOverrideCursor();
            LoadKeywordIndex();
        });
        QApplication::setOverrideCursor(Qt::WaitCursor);
        TKeywordIndexContext context{geoDB1_, session_.WorkDir(), homeDir_, UnixToOleLocal(std::time(nullptr)),
                                     [this](int done, int total) {
                                         // Percent done, e.g. done 37 of total 148 gives 3700 /
                                         // 148 = 25; a total of 0 gives 0 instead of dividing by
                                         // zero.
                                         main_.ShowProgress(total > 0 ? done * 100 / total : 0);
                                     },
                                     [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }};
        // If this throws, the guard still reloads the index and the exception leaves this method
        // before ReportBuild and Restore.
        result = BuildKeywordIndex(context);
    }
    ReportBuild(result);
    // Restore keeps only the query keywords that the new index still contains.
    panel_->Restore(state);
}

void TIndexController::ReportBuild(const TKeywordIndexResult& result) {
    // A positive value is the line of the index configuration with a syntax error; 0 means none.
    if (result.ConfigurationErrorLine > 0)
        ShowMessageBox(prompt_, bf_.Translate("MSG_INDEX_CONFIG_SYNTAX", {std::to_string(result.ConfigurationErrorLine)}),
                       mtWarning, {mbOK});
    if (!result.RefusedFiles.empty()) {
        std::string files;
        // Joins the names with newlines, e.g. {"a", "b"} gives "a\nb".
        for (const std::string& f : result.RefusedFiles) files += (files.empty() ? "" : "\n") + f;
        ShowMessageBox(prompt_, bf_.Translate("MSG_INDEX_FILE_REFUSED", {files}), mtWarning, {mbOK});
    }
    if (!result.FailedSynonyms.empty()) {
        const auto tr = [this](std::string_view key, const std::vector<std::string>& p) { return bf_.Translate(key, p); };
        // A window of its own, left open beside the program while the user
        // mends the configuration.
        auto* errors = new TFrmIndexErrors(Q(bf_.Translate(Tr("Errors in Specification of Synonyms"))),
                                           SynonymErrorLines(result.FailedSynonyms, tr), window_);
        // The window is modeless with window_ as parent and frees itself when closed.
        errors->setAttribute(Qt::WA_DeleteOnClose);
        errors->show();
    }
    // The summary of documents and keywords is shown after any warnings as well.
    ShowMessageBox(prompt_,
                   bf_.Translate("MSG_INDEX_RECREATED",
                                 {std::to_string(result.Documents), std::to_string(result.Keywords)}),
                   mtInformation, {mbOK});
}

}  // namespace velmora
