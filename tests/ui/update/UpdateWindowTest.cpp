// The update window against an HTTP server on 127.0.0.1: the check after
// showing, the ticks, the update, the failures and the downgrade question;
// and the command refused while a database is open.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "MainWindowHome.h"
#include "QtHttpTransport.h"
#include "ShellFixture.h"
#include "TFrmUpdate.h"
#include "TestHttpServer.h"
#include "UpdateController.h"
#include "UpdateFixture.h"

namespace velmora::test {
namespace {

// Each test gets a fresh fixture: a temporary home holding two files, a local server publishing
// its own copies of them under "upd/", and an update context that points at that folder and
// reports version 1.200.
class UpdateWindow : public ::testing::Test {
protected:
    void SetUp() override {
        bf.LoadTranslations(ReadBytes(SourceDir() + "data/velmora.language.english"));
        context.HomeDir = home.Dir();
        context.Address = server.Url("upd");
        context.ProgramFile = home / "no-such-program";
        context.CurrentVersion = "1.200";
        // same.txt matches its published copy and changed.txt does not, so after the check only
        // changed.txt should come up ticked.
        WriteBytes(home / "same.txt", "same");
        WriteBytes(home / "changed.txt", "old");
        server.Serve("upd/same.txt", "same");
        server.Serve("upd/changed.txt", "new");
    }
    // Publishes the definition with the given version, listing both files with the size and CRC of
    // the published contents as RowFor computes them.
    void Definition(const std::string& version) {
        server.Serve("upd/vlm_updtdef.txt",
                     DefinitionText(version, {RowFor("same.txt", "same"), RowFor("changed.txt", "new")}));
    }
    // Shows the window and waits for its check.
    std::unique_ptr<TFrmUpdate> Open() {
        auto window = std::make_unique<TFrmUpdate>(bf, prompt, context, transport, nullptr);
        window->show();
        // Waiting 400 ms stays under the 500 ms delay the next assertion expects, so the server
        // must not have been asked for anything yet; then up to 10 s is allowed for a request to
        // arrive and for Busy() to turn false.
        QTest::qWait(400);
        EXPECT_EQ(server.Requests().size(), 0u) << "the check waits 500 ms after showing";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !server.Requests().empty() && !window->Busy(); }, 10000));
        return window;
    }
    // These helpers dereference findChild directly, so they rely on the window having a child with
    // exactly that object name.
    QTableWidget& List(TFrmUpdate& w) { return *w.findChild<QTableWidget*>("FileList"); }
    QPushButton& Button(TFrmUpdate& w, const char* name) { return *w.findChild<QPushButton*>(name); }

    TBabelfish2000 bf{"Velmora"};
    TTempHome home;
    TTestHttpServer server;
    TQtHttpTransport transport{2000};
    TScriptedPrompt prompt;
    TUpdateContext context;
};

TEST_F(UpdateWindow, ChecksAfterShowingTicksWhatDiffersAndUpdatesIt) {
    Definition("1.250");
    auto window = Open();
    EXPECT_EQ(window->findChild<QLabel*>("LblCurrentVersion")->text(), "1.200");
    EXPECT_EQ(window->findChild<QLabel*>("LblLatestVersion")->text(), "1.250");
    QTableWidget& list = List(*window);
    ASSERT_EQ(list.rowCount(), 2);
    // "changed.txt" sorts before "same.txt", so row 0 is the changed file; its tick comes from the
    // CRC mismatch, while the matching file stays unticked.
    EXPECT_EQ(list.item(0, 0)->text(), "changed.txt");  // sorted by name
    EXPECT_EQ(list.item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(list.item(1, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list.horizontalHeaderItem(2)->text(), "CRC");
    EXPECT_TRUE(Button(*window, "BtnUpdate").isEnabled());
    EXPECT_TRUE(Button(*window, "BtnAbort").isHidden());
    // When an update is available the check asks nothing.
    EXPECT_TRUE(prompt.Asked().empty());

    // A successful update accepts and hides the dialog, and Result() lists only the ticked file,
    // whose content is now the published one.
    Button(*window, "BtnUpdate").click();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(window->Result().has_value());
    EXPECT_EQ(window->Result()->Updated, std::vector<std::string>{"changed.txt"});
    EXPECT_EQ(ReadBytes(home / "changed.txt"), "new");
}

// Update is enabled only while at least one row is ticked; row 0 is the only ticked row, so
// unticking it leaves none.
TEST_F(UpdateWindow, UntickingEveryRowDisablesUpdate) {
    Definition("1.250");
    auto window = Open();
    List(*window).item(0, 0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(Button(*window, "BtnUpdate").isEnabled());
    List(*window).item(0, 0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(Button(*window, "BtnUpdate").isEnabled());
}

TEST_F(UpdateWindow, UpToDateLeavesUpdateDisabledAndSaysSo) {
    // The only row matches the local file, so nothing is ticked and the window reports that the
    // copy is up to date.
    server.Serve("upd/vlm_updtdef.txt", DefinitionText("1.250", {RowFor("same.txt", "same")}));
    // Scripted answer for that one message; after it is dismissed the window stays open.
    prompt.AnswerMessage(mrOk);
    auto window = Open();
    EXPECT_FALSE(Button(*window, "BtnUpdate").isEnabled());
    ASSERT_EQ(prompt.MessageTexts().size(), 1u);
    EXPECT_EQ(prompt.MessageTexts()[0], "Your Velmora copy is already up to date.");
    EXPECT_TRUE(window->isVisible());
}

// No definition is served, so the server answers 404 and the check fails before any file is
// touched.
TEST_F(UpdateWindow, MissingDefinitionShowsTheErrorAndClosesTheWindow) {
    prompt.AnswerMessage(mrOk);
    auto window = Open();
    ASSERT_EQ(prompt.Asked().size(), 1u);
    EXPECT_EQ(prompt.Asked()[0].Message.Type, mtError);
    // The argument is the check's error bits as eight hex digits, the same form CheckFailureText
    // uses.
    EXPECT_EQ(prompt.Asked()[0].Message.Text, bf.Translate("MSG_EF_INVALIDSRVURL", {"00000008"}));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(ReadBytes(home / "changed.txt"), "old");
}

// The definition's version equals the current one, so clicking Update asks the downgrade question
// first; answering No leaves the definition as the only request ever made and leaves the files
// unchanged.
TEST_F(UpdateWindow, SameVersionAsksBeforeAnyDownload) {
    Definition("1.200");
    auto window = Open();
    prompt.AnswerMessage(mrNo);
    Button(*window, "BtnUpdate").click();
    ASSERT_EQ(prompt.Asked().size(), 1u);
    EXPECT_EQ(prompt.Asked()[0].Message.Text, bf.Translate("MSG_DOWNGRADE", {"1.200", "1.200"}));
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"upd/vlm_updtdef.txt"});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ReadBytes(home / "changed.txt"), "old");
}

TEST_F(UpdateWindow, AbortStopsTheTransferAndKeepsTheWindowOpen) {
    Definition("1.250");
    // The request for changed.txt is never answered, so the transfer stays in progress until it is
    // aborted.
    server.Serve("upd/changed.txt", TTestAnswer{.Hang = true});
    auto window = Open();
    QPushButton& abort = Button(*window, "BtnAbort");
    bool wasVisible = false;
    // This timer fires inside the event loop that runs while click() is still transferring. It
    // records whether Abort was showing, then clicks it.
    QTimer::singleShot(200, window.get(), [&] {
        wasVisible = abort.isVisible();
        abort.click();
    });
    Button(*window, "BtnUpdate").click();
    EXPECT_TRUE(wasVisible);
    // After the abort the window stays open: the row keeps its tick, the selection and progress
    // bar are reset, and Update can be clicked again.
    EXPECT_TRUE(abort.isHidden());
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(window->Result().has_value());
    EXPECT_TRUE(window->Result()->Aborted);
    EXPECT_EQ(List(*window).item(0, 0)->checkState(), Qt::Checked);
    EXPECT_TRUE(List(*window).selectedItems().isEmpty());
    EXPECT_EQ(window->findChild<QProgressBar*>("ProgressUpdate")->value(), 0);
    EXPECT_TRUE(Button(*window, "BtnUpdate").isEnabled());
    EXPECT_EQ(ReadBytes(home / "changed.txt"), "old");
}

class UpdateCommand : public TMainWindowRun {};

TEST_F(UpdateCommand, RefusedWhileADatabaseIsOpen) {
    auto window = Start();
    // Naming a database and announcing it opened puts the main window into the state in which the
    // update command refuses to run.
    window->GeoDB1().SetDBName(home / "trip");
    window->DatabaseOpened();
    // On the Help menu and the toolbar, and enabled: the command itself says
    // what is in the way.
    auto* command = window->findChild<QAction*>("MenUpdate");
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isVisible() && command->isEnabled());
    bool onHelpMenu = false, onToolBar = false;
    // associatedObjects gives every menu and toolbar the action was added to; the Help menu is
    // recognised by its object name.
    for (QObject* o : command->associatedObjects()) {
        onHelpMenu = onHelpMenu || o->objectName() == "MenHelp";
        onToolBar = onToolBar || qobject_cast<QToolBar*>(o) != nullptr;
    }
    EXPECT_TRUE(onHelpMenu && onToolBar);
    prompt.AnswerMessage(mrOk);
    command->trigger();
    ASSERT_EQ(prompt.MessageTexts().size(), 1u);
    EXPECT_EQ(prompt.MessageTexts()[0], window->Translator().Translate("MSG_UPDATE_CLOSEDB"));
    // The refusal happens before any update window is created.
    EXPECT_EQ(window->findChild<TFrmUpdate*>(), nullptr);
    Quit(*window);
}

}  // namespace
}  // namespace velmora::test
