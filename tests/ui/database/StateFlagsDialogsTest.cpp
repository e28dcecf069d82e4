// The two windows that set state flags: the check-list dialog of one entry
// (with renaming a flag) and the state manager over many entries.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "BlobHeaderFields.h"
#include "KVL_GeoDB.h"
#include "LanguageFiles.h"
#include "MemFileSystem.h"
#include "ScriptedPrompt.h"
#include "ShellFixture.h"
#include "TFrmEditStateFlags.h"
#include "TFrmOptions.h"
#include "TFrmStateManager.h"

namespace velmora::test {
namespace {

// The exact question the prompt must show when unsaved flag changes would be lost; tests compare
// the prompt's recorded message texts with it.
const char* const kQuestion = "The changed document states have not been saved. Do you want to save them?";

// Every test gets six entries in an in-memory file system, with English captions. Entry 1 starts
// with flags 3 and the others with 0; entries 1, 3 and 5 carry "Harbour" titles, which the filter
// test counts on.
class StateFlagsWindows : public ::testing::Test {
protected:
    void SetUp() override {
        UseLanguage("english");
        db.SetDBName("/db/flags.kvlgds");
        TMemoryStream bytes;
        // Each blob is eight zero bytes; only the entry fields and the header matter to these
        // windows.
        bytes.Data.assign(8, 0);
        for (int i = 1; i <= 6; ++i) {
            TEntryFields fields;
            fields.Tag = 3;
            // Only entry 1 starts with flags 3, that is bits 0 and 1, which the check list and the
            // grid show as Publish It and Photo Album.
            fields.StateFlags = i == 1 ? 3 : 0;
            TBlobHeader header;
            // i % 2 is nonzero for 1, 3 and 5, so entries 1, 3 and 5 get "Harbour 1", "Harbour 3"
            // and "Harbour 5" and entries 2, 4 and 6 get "Old town".
            SetCaption(header, i % 2 ? "Harbour " + std::to_string(i) : "Old town");
            db.AddBlobFromStream("IMG_000" + std::to_string(i) + ".jpg", bytes, fields, header);
        }
    }
    // Runs from SetUp and again in tests that switch language; the default flag names are set
    // again from the new translations, so any name written into options before the call is
    // overwritten.
    void UseLanguage(const std::string& language) {
        LoadLanguageFile(bf, SourceDir() + "data/velmora.language." + language);
        SetDefaultStateFlagNames(options, [&](std::string_view key) { return bf.Translate(key); });
    }
    // Entries are numbered from 1 to NumEntries, so index i of the vector holds entry i + 1.
    std::vector<TGeoDBEntry> Records() const {
        std::vector<TGeoDBEntry> records;
        for (int n = 1; n <= db.NumEntries(); ++n) records.push_back(db.GetEntry(n));
        return records;
    }
    // Answers the next flag rename dialog with `name` (OK) or cancels it,
    // noting the number it showed.
    void AnswerRename(std::optional<std::string> name, std::string* state) {
        QTimer::singleShot(0, [=] {
            // The active modal widget at that moment is the rename dialog just opened by the key
            // press or action.
            auto* edit = qobject_cast<TFrmEditStateFlag*>(QApplication::activeModalWidget());
            ASSERT_NE(edit, nullptr);
            *state = edit->findChild<QLineEdit*>("State")->text().toStdString();
            // The shown number is read before this point, so a cancelled rename still reports it
            // but types no name.
            if (!name) return edit->reject();
            edit->IdentifierEdit()->setText(QString::fromStdString(*name));
            edit->accept();
        });
    }

    // The members are built in declaration order, and db needs fs, so fs must stay declared above
    // db.
    TBabelfish2000 bf{"Velmora"};
    TProgramOptions options;
    TMemFileSystem fs;
    TGeoDB db{"GeoDB1", fs};
    // Answers the windows' questions from queued answers and keeps what was asked, for Asked() and
    // MessageTexts().
    TScriptedPrompt prompt;
};

// ---------------------------------------------------------------- check list

TEST_F(StateFlagsWindows, CheckListShowsTheEntrysFlagsAndReturnsTheBoxes) {
    // Flag 7 gets a name the user typed, which the list must show as it stands and not look up as
    // a caption.
    options.StateFlagNames[7] = "BF_Off";  // the user's text, not a caption
    // Both passes make the same edits; only the accepted pass writes the boxes back into flags.
    for (const bool ok : {true, false}) {
        // 3 sets bits 0 and 1, so rows 0 and 1 start checked and all others unchecked.
        uint32_t flags = 3;
        TEditStateFlagsHooks hooks;
        hooks.Run = [&](TFrmEditStateFlags& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Document States: IMG_0001.jpg");
            QListWidget* list = dialog.FlagList();
            // One row for each bit of the 32-bit flags value.
            EXPECT_EQ(list->count(), 32);
            EXPECT_EQ(list->item(0)->text(), "Publish It");
            EXPECT_EQ(list->item(1)->text(), "Photo Album");
            EXPECT_EQ(list->item(2)->text(), "undefined");
            EXPECT_EQ(list->item(7)->text(), "BF_Off");
            for (int i = 0; i < 32; ++i)
                EXPECT_EQ(list->item(i)->checkState(), i < 2 ? Qt::Checked : Qt::Unchecked) << i;
            // From 3, unchecking bit 0 and checking bit 31 leaves bit 1 plus bit 31: 0x2 |
            // 0x80000000 = 0x80000002.
            list->item(0)->setCheckState(Qt::Unchecked);
            list->item(31)->setCheckState(Qt::Checked);
            // The value returned here becomes the dialog's result, and EditStateFlags returns true
            // only for Accepted.
            return ok ? QDialog::Accepted : QDialog::Rejected;
        };
        EXPECT_EQ(EditStateFlags(bf, options, flags, "IMG_0001.jpg", hooks), ok);
        // Accepted gives 0x80000002; rejected leaves the 3 that went in.
        EXPECT_EQ(flags, ok ? 0x80000002u : 3u);
    }
}

TEST_F(StateFlagsWindows, CheckListTitleIsTranslated) {
    // UseLanguage resets the flag names from the German file too, so the first row's text changes
    // along with the title.
    UseLanguage("deutsch");
    uint32_t flags = 0;
    std::string title, first;
    // The designated initializer sets only Run, so the other hooks stay empty.
    EditStateFlags(bf, options, flags, "alps", {.Run = [&](TFrmEditStateFlags& dialog) {
                       title = dialog.windowTitle().toStdString();
                       first = dialog.FlagList()->item(0)->text().toStdString();
                       return int(QDialog::Rejected);
                   }});
    EXPECT_EQ(title, "Dokumentstatus: alps");
    EXPECT_EQ(first,
              "Ver\xC3\xB6"
              "ffentlichen");
}

// Flag 5 is renamed with F2 and flag 6 through the context action, whose first attempt is
// cancelled; the flags dialog itself is then rejected.
TEST_F(StateFlagsWindows, RenamingAFlagFromTheCheckListCallsBackWithTheNewName) {
    std::vector<std::pair<int, std::string>> renamed;
    std::string optionAtCallback;
    TEditStateFlagsHooks hooks;
    // Records each rename together with what options held at that moment, which shows the option
    // is written before the callback runs.
    hooks.OnFlagRenamed = [&](int flag, const std::string& name) {
        renamed.emplace_back(flag, name);
        optionAtCallback = options.StateFlagNames[size_t(flag)];
    };
    std::string state;
    hooks.Run = [&](TFrmEditStateFlags& dialog) {
        QListWidget* list = dialog.FlagList();
        dialog.show();
        dialog.activateWindow();
        // The key press reaches the list only when the dialog is shown and active and the list has
        // focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        list->setFocus();
        list->setCurrentRow(5);
        // Queued before F2 is pressed, because the press opens the modal rename dialog and does
        // not return until it is closed.
        AnswerRename("Printed", &state);
        QTest::keyClick(list, Qt::Key_F2);
        // The rename dialog shows the flag number with two digits: row 5 shows "05".
        EXPECT_EQ(state, "05");
        EXPECT_EQ(list->item(5)->text(), "Printed");

        // The context menu's command; a cancelled rename changes nothing.
        list->setCurrentRow(6);
        // The action is a child of the list and is in its actions(), which is how it reaches the
        // list's context menu.
        auto* action = list->findChild<QAction*>("ActRenameFlag");
        EXPECT_EQ(action->text(), "&Rename Document State");
        EXPECT_TRUE(list->actions().contains(action));
        // The cancelled rename still reports "06", since the number is read before rejecting, but
        // it makes no callback and changes no name.
        AnswerRename(std::nullopt, &state);
        action->trigger();
        EXPECT_EQ(state, "06");
        // The second trigger renames flag 6 to "Sent"; as the last rename, it leaves
        // optionAtCallback at "Sent".
        AnswerRename("Sent", &state);
        action->trigger();
        return int(QDialog::Rejected);
    };
    // 0x20 is bit 5; rejecting the dialog must leave it as it was, even though flag 5's name
    // changes.
    uint32_t flags = 0x20;
    EXPECT_FALSE(EditStateFlags(bf, options, flags, "IMG_0001.jpg", hooks));
    EXPECT_EQ(renamed, (std::vector<std::pair<int, std::string>>{{5, "Printed"}, {6, "Sent"}}));
    EXPECT_EQ(optionAtCallback, "Sent") << "the options hold the name when the callback runs";
    // A rename goes into options at once and is kept whether or not the check list is accepted.
    EXPECT_EQ(options.StateFlagNames[5], "Printed") << "a rename stays even when the flags are cancelled";
    EXPECT_EQ(flags, 0x20u);
}

// ---------------------------------------------------------------- state manager

class StateManagerWindow : public StateFlagsWindows {
protected:
    // The hooks count saves and keep the last help topic. The window is shown, so close(), Escape
    // and the visibility checks behave as for a user; the caller owns it through the returned
    // pointer.
    std::unique_ptr<TFrmStateManager> Open() {
        auto window = std::make_unique<TFrmStateManager>(
            bf, prompt, db, options,
            TStateManagerHooks{.OnSaved = [this] { ++saved; },
                               .OnHelp = [this](const std::string& topic) { help = topic; }});
        window->show();
        return window;
    }
    // Collects the flag numbers, 0 to 31, whose grid columns are visible.
    static std::vector<int> ShownFlags(const TFrmStateManager& window) {
        std::vector<int> flags;
        for (int i = 0; i < 32; ++i)
            if (window.FlagColumnShown(i)) flags.push_back(i);
        return flags;
    }
    // A point 4 pixels right of the column's left edge and 4 pixels down, in viewport coordinates,
    // for preparing the context menu over that column.
    static QPoint OverColumn(const TFrmStateManager& window, int column) {
        return {window.Grid()->columnViewportPosition(column) + 4, 4};
    }
    // Replaces the selection with whole rows; selecting column 1 with the Rows flag takes each
    // full row.
    static void SelectRows(TFrmStateManager& window, std::initializer_list<int> rows) {
        QItemSelectionModel* selection = window.Grid()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(window.Model()->index(row, 1),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Checks flag 2 in rows 0, 2 and 4 through the context menu.
    static void CheckFlagTwoInThreeRows(TFrmStateManager& window) {
        // All flags are shown first so flag 2 gets a column; by default only flags 0 and 1 are
        // shown.
        window.ChooseColumns(kAllFlagsChoice);
        SelectRows(window, {0, 2, 4});
        // Preparing the menu over flag 2's column makes its commands act on that column; the
        // Change State entry is enabled only over a flag column.
        window.PrepareContextMenu(OverColumn(window, TStateRowsModel::kFirstFlagColumn + 2));
        ASSERT_TRUE(window.ChangeStateAction()->isEnabled());
        window.ContextMenu()->findChild<QAction*>("PopCheck")->trigger();
    }

    // saved counts OnSaved calls and help keeps the topic OnHelp received.
    int saved = 0;
    std::string help;
};

TEST_F(StateManagerWindow, ListsEveryDocumentWithTheDefinedFlags) {
    auto window = Open();
    // In Fatal mode the model tester aborts the test at the first broken model rule while the grid
    // uses the model.
    QAbstractItemModelTester tester(window->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(window->windowTitle(), "State Manager - 6 documents");
    QTableView* grid = window->Grid();
    TStateRowsModel* model = window->Model();
    ASSERT_EQ(model->rowCount(), 6);
    // 35 columns: entry number, file name, title and 32 flag columns, flag n sitting at column 3 +
    // n; the entry-number column is hidden.
    EXPECT_EQ(model->columnCount(), 35);
    EXPECT_TRUE(grid->isColumnHidden(TStateRowsModel::kEntryColumn));
    EXPECT_EQ(grid->columnWidth(TStateRowsModel::kNameColumn), 250);
    EXPECT_EQ(grid->columnWidth(TStateRowsModel::kTitleColumn), 250);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "File Name");
    EXPECT_EQ(model->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Title");
    EXPECT_EQ(model->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "Publish It");
    EXPECT_EQ(model->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), "Photo Album");
    // Column 0 holds the entry number, 1 for the first row.
    EXPECT_EQ(model->index(0, 0).data().toInt(), 1);
    EXPECT_EQ(model->index(0, 1).data().toString(), "IMG_0001.jpg");
    EXPECT_EQ(model->index(0, 2).data().toString(), "Harbour 1");
    // Row 0 is entry 1 with flags 3: columns 3 and 4 are checked, column 5 is not.
    for (int flag = 0; flag < 3; ++flag)
        EXPECT_EQ(model->index(0, 3 + flag).data(Qt::CheckStateRole).toInt(),
                  flag < 2 ? Qt::Checked : Qt::Unchecked);
    EXPECT_EQ(model->index(1, 3).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

    QComboBox* choice = window->ColumnChoiceBox();
    // Two group choices come first, then one per flag, so flag n is item kFirstFlagChoice + n:
    // item 2 is flag 0 and item 33 is flag 31.
    ASSERT_EQ(choice->count(), 34);
    EXPECT_EQ(choice->itemText(0), "all flags");
    EXPECT_EQ(choice->itemText(1), "all defined flags");
    EXPECT_EQ(choice->itemText(2), "Publish It");
    EXPECT_EQ(choice->itemText(33), "undefined");
    // The default choice shows only the defined flags; after the English defaults, only flags 0
    // and 1 have a name other than "undefined".
    EXPECT_EQ(choice->currentIndex(), kDefinedFlagsChoice);
    EXPECT_EQ(ShownFlags(*window), (std::vector<int>{0, 1}));

    window->ChooseColumns(kAllFlagsChoice);
    EXPECT_EQ(ShownFlags(*window).size(), 32u);
    // Choosing a single flag shows only that flag's column.
    window->ChooseColumns(kFirstFlagChoice + 1);
    EXPECT_EQ(ShownFlags(*window), (std::vector<int>{1}));
    window->ChooseColumns(kFirstFlagChoice + 20);
    EXPECT_EQ(ShownFlags(*window), (std::vector<int>{20}));
    window->Manager().Discard();
    window->close();
}

// The defined-flags choice leaves out names equal to "undefined" in any case and with spaces
// around them, and the current language's own word for it.
TEST_F(StateManagerWindow, DefinedFlagsLeaveOutUndefinedNamesInAnyCaseAndTheTranslation) {
    struct TCase {
        const char* language;
        std::vector<std::string> names;  // flags 2, 3, 4 ...
        std::vector<int> shown;
    };
    // English: flags 2 and 3 are left out, "undefiniert" on flag 4 stays since it is not the
    // English word, and flag 5 stays, giving {0, 1, 4, 5}. German: flags 2, 3 and 4, the last with
    // a trailing space, are left out, giving {0, 1, 5}.
    const TCase cases[] = {
        {"english", {" UNDEFINED ", "Undefined", "undefiniert", "Printed"}, {0, 1, 4, 5}},
        {"deutsch", {" UNDEFINED ", "Undefiniert", "undefiniert ", "Gedruckt"}, {0, 1, 5}},
    };
    for (const TCase& c : cases) {
        // UseLanguage resets all names first, then flags 2 onward are overwritten; flags 0 and 1
        // keep their translated names.
        UseLanguage(c.language);
        for (size_t i = 0; i < c.names.size(); ++i) options.StateFlagNames[2 + i] = c.names[i];
        // A new window for each case, so the choice box is built from this case's names.
        auto window = Open();
        EXPECT_EQ(ShownFlags(*window), c.shown) << c.language;
        window->close();
    }
}

TEST_F(StateManagerWindow, ColumnChoiceIsRebuiltWhenFlagNamesChanged) {
    auto window = Open();
    window->ChooseColumns(kAllFlagsChoice);
    // Closing and showing again while the names are unchanged keeps the chosen columns.
    window->close();
    window->show();
    EXPECT_EQ(window->ColumnChoice(), kAllFlagsChoice) << "the choice stays while the names do";
    EXPECT_EQ(ShownFlags(*window).size(), 32u);
    window->close();

    // Naming flag 7 makes it defined; the next show rebuilds the choice box, goes back to the
    // defined flags and adds column 7.
    options.StateFlagNames[7] = "BF_Off";
    window->show();
    EXPECT_EQ(window->ColumnChoiceBox()->itemText(kFirstFlagChoice + 7), "BF_Off");
    EXPECT_EQ(window->ColumnChoice(), kDefinedFlagsChoice);
    EXPECT_EQ(ShownFlags(*window), (std::vector<int>{0, 1, 7}));
    EXPECT_EQ(window->Model()->headerData(3 + 7, Qt::Horizontal, Qt::DisplayRole).toString(), "BF_Off");
    window->close();
    // Showing again translates the window once more, and the user's name for flag 7 must survive
    // that.
    window->show();
    EXPECT_EQ(window->ColumnChoiceBox()->itemText(kFirstFlagChoice + 7), "BF_Off")
        << "translating the window leaves the names alone";
    window->close();
}

TEST_F(StateManagerWindow, CheckingFlagTwoInThreeRowsThenOkChangesExactlyThoseRecords) {
    const auto before = Records();
    auto window = Open();
    CheckFlagTwoInThreeRows(*window);
    // Row 2, column 5 is flag 2 of entry 3, now checked in the model only.
    EXPECT_EQ(window->Model()->index(2, 5).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(Records(), before) << "nothing is written before OK";
    window->findChild<QPushButton*>("OK")->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(saved, 1);
    // OK saves at once, without the unsaved-changes question.
    EXPECT_TRUE(prompt.Asked().empty());
    const auto after = Records();
    for (size_t i = 0; i < after.size(); ++i) {
        TGeoDBEntry expected = before[i];
        // Flag 2 is bit 0x4, and rows 0, 2 and 4 of the unfiltered list are entries 1, 3 and 5.
        if (i == 0 || i == 2 || i == 4) expected.StateFlags |= 0x4;
        EXPECT_EQ(after[i], expected) << "entry " << i + 1;
    }
}

TEST_F(StateManagerWindow, CancelChangesNothingAndAsksNothing) {
    const auto before = Records();
    auto window = Open();
    CheckFlagTwoInThreeRows(*window);
    // Unlike closing the window, the Cancel button drops the changes without asking.
    window->findChild<QPushButton*>("Cancel")->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Records(), before);
    EXPECT_EQ(saved, 0);
    EXPECT_TRUE(prompt.Asked().empty());
}

TEST_F(StateManagerWindow, ContextMenuActsOnFlagColumnsOnly) {
    auto window = Open();
    window->ChooseColumns(kAllFlagsChoice);
    QMenu* menu = window->ContextMenu();
    EXPECT_EQ(window->ChangeStateAction()->text(), "Change &State");
    // Over the name column, Change State is disabled while the other menu commands still work.
    window->PrepareContextMenu(OverColumn(*window, TStateRowsModel::kNameColumn));
    EXPECT_FALSE(window->ChangeStateAction()->isEnabled());
    menu->findChild<QAction*>("PopSelectAll")->trigger();
    EXPECT_EQ(window->Grid()->selectionModel()->selectedRows().size(), 6);
    // With no flag column under the menu, Invert does nothing and the manager stays unmodified.
    menu->findChild<QAction*>("PopInvert")->trigger();  // disabled: no column
    EXPECT_FALSE(window->Manager().Modified());

    // Over flag 1's column Invert acts on the selection, all six rows after Select All.
    window->PrepareContextMenu(OverColumn(*window, TStateRowsModel::kFirstFlagColumn + 1));
    EXPECT_TRUE(window->ChangeStateAction()->isEnabled());
    menu->findChild<QAction*>("PopInvert")->trigger();
    std::vector<int> album;
    for (int row = 0; row < 6; ++row)
        album.push_back(window->Model()->index(row, 4).data(Qt::CheckStateRole).toInt());
    // 0 is Qt::Unchecked and 2 is Qt::Checked: entry 1 had flag 1 set and flips off, the other
    // five flip on.
    EXPECT_EQ(album, (std::vector<int>{0, 2, 2, 2, 2, 2}));
    SelectRows(*window, {0, 1});
    // Uncheck acts on rows 0 and 1 only: row 1 goes off and row 2 stays checked.
    menu->findChild<QAction*>("PopUncheck")->trigger();
    EXPECT_EQ(window->Model()->index(1, 4).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(window->Model()->index(2, 4).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    window->findChild<QPushButton*>("Cancel")->click();
}

TEST_F(StateManagerWindow, ClickingACheckBoxTogglesIt) {
    auto window = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTableView* grid = window->Grid();
    const QModelIndex cell = window->Model()->index(3, TStateRowsModel::kFirstFlagColumn + 1);
    // The option describes the cell as the style sees it, so subElementRect gives where the check
    // box is drawn, and the click lands on the box rather than elsewhere in the cell.
    QStyleOptionViewItem option;
    option.initFrom(grid->viewport());
    option.rect = grid->visualRect(cell);
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    option.checkState = Qt::Unchecked;
    const QPoint box =
        grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, grid).center();
    // The first click checks flag 1 in row 3, which is entry 4.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(cell.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(window->Manager().Modified());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(cell.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // The row stays marked as changed even though the second click brought back its first value.
    EXPECT_TRUE(window->Manager().Rows()[3].Changed);
    window->findChild<QPushButton*>("OK")->click();
    // After OK, entry 4's stored flags are back to 0.
    EXPECT_EQ(db.GetEntry(4).StateFlags, 0u);
}

TEST_F(StateManagerWindow, ClosingWithUnsavedChangesAsks) {
    struct TCase {
        int answer;
        bool closed;
        uint32_t stored;  // entry 2 afterwards
    };
    // Yes saves and closes, No closes without saving, and Cancel keeps the window open with the
    // change.
    for (const TCase& c : {TCase{mrYes, true, 0x4}, TCase{mrNo, true, 0}, TCase{mrCancel, false, 0}}) {
        // Entry 2 is reset to 0 each round, because the Yes round stores 0x4 in it.
        WriteEntryStateFlags(db, 2, 0);
        TScriptedPrompt answers;
        answers.AnswerMessage(c.answer);
        saved = 0;
        TFrmStateManager window(bf, answers, db, options, {.OnSaved = [this] { ++saved; }});
        window.show();
        // Row 1 is entry 2; flag 2 is bit 0x4.
        window.Manager().SetFlag(1, 2, true);
        window.close();
        EXPECT_EQ(answers.MessageTexts(), std::vector<std::string>{kQuestion});
        EXPECT_EQ(answers.Asked()[0].Message.Buttons, (TMsgDlgButtons{mbYes, mbNo, mbCancel}));
        EXPECT_EQ(window.isVisible(), !c.closed) << c.answer;
        EXPECT_EQ(db.GetEntry(2).StateFlags, c.stored) << c.answer;
        EXPECT_EQ(saved, c.answer == mrYes ? 1 : 0);
        EXPECT_EQ(window.Manager().Modified(), !c.closed);
        // The window Cancel left open is closed with its Cancel button, which does not ask.
        if (!c.closed) window.findChild<QPushButton*>("Cancel")->click();
    }
    // Escape closes the same way; without changes nothing is asked.
    TScriptedPrompt answers;
    answers.AnswerMessage(mrNo);
    TFrmStateManager window(bf, answers, db, options);
    window.show();
    // Flag 9 is set in row 0. Escape then asks like close(), and the queued No drops the change.
    window.Manager().SetFlag(0, 9, true);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    // Showing and closing again asks nothing, since nothing is changed: one question in all, and
    // entry 1 still holds 3.
    window.show();
    window.close();
    EXPECT_EQ(answers.MessageTexts().size(), 1u);
    EXPECT_EQ(db.GetEntry(1).StateFlags, 3u);
}

TEST_F(StateManagerWindow, ChangingAFilterListsAgainAndAsksAboutUnsavedChanges) {
    auto window = Open();
    QLineEdit* name = window->NameFilter();
    QLineEdit* title = window->TitleFilter();
    // Both filters start as ".*", which matches every document.
    EXPECT_EQ(name->text(), ".*");
    EXPECT_EQ(title->text(), ".*");
    // "HARBOUR" still finds the three "Harbour" titles, so the title filter does not depend on
    // case.
    title->setText("HARBOUR");
    window->ApplyFilters();
    EXPECT_EQ(window->Model()->rowCount(), 3);
    EXPECT_EQ(window->windowTitle(), "State Manager - 3 documents");
    EXPECT_TRUE(prompt.Asked().empty());

    // Yes saves and lists again; No lists again; Cancel keeps list and patterns.
    struct TCase {
        int answer;
        const char* pattern;
        int rows;
        const char* shownPattern;
        uint32_t stored;  // entry 3 (row 1 of the harbour list)
    };
    // Cancel keeps the three harbour rows and puts ".*" back in the name field; No lists again,
    // and with the title filter still on, IMG_000[35] matches entries 3 and 5. Neither stores
    // anything in entry 3.
    const TCase cases[] = {
        {mrCancel, "IMG_0003", 3, "", 0},
        {mrNo, "IMG_000[35]", 2, "IMG_000[35]", 0},
    };
    for (const TCase& c : cases) {
        // Row 1 of the harbour list is entry 3, so flag 2 sets bit 0x4 there.
        window->Manager().SetFlag(1, 2, true);
        prompt.AnswerMessage(c.answer);
        name->setText(c.pattern);
        window->ApplyFilters();
        EXPECT_EQ(prompt.MessageTexts().back(), kQuestion);
        EXPECT_EQ(window->Model()->rowCount(), c.rows) << c.answer;
        EXPECT_EQ(name->text().toStdString(), *c.shownPattern ? c.shownPattern : ".*") << c.answer;
        EXPECT_EQ(db.GetEntry(3).StateFlags, c.stored) << c.answer;
        // Only Cancel keeps the change; No drops it.
        EXPECT_EQ(window->Manager().Modified(), c.answer == mrCancel);
    }
    // After the No case the list holds entries 3 and 5, so row 0 is entry 3.
    window->Manager().SetFlag(0, 2, true);  // IMG_0003.jpg
    prompt.AnswerMessage(mrYes);
    // "*a" is not a valid regular expression; the question still comes first, Yes stores entry 3's
    // bit 0x4, and then no rows are listed.
    name->setText("*a");
    window->ApplyFilters();
    EXPECT_EQ(db.GetEntry(3).StateFlags, 0x4u);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(window->Model()->rowCount(), 0) << "a pattern that doesn't compile lists nothing";
    EXPECT_EQ(window->windowTitle(), "State Manager - 0 documents");

    // Return in a filter field lists again but doesn't press OK.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    name->setFocus();
    name->setText("IMG");
    // Return in the name field lists again, "IMG" with the harbour title giving three rows, and
    // the window stays open.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Model()->rowCount(), 3);
    window->close();
}

TEST_F(StateManagerWindow, HelpShowsTheStateManagerPage) {
    auto window = Open();
    auto* button = window->findChild<QPushButton*>("Help");
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(help, kStateManagerHelpTopic);
    window->close();
    // A window built without OnHelp has its Help button disabled.
    TFrmStateManager without(bf, prompt, db, options);
    EXPECT_FALSE(without.findChild<QPushButton*>("Help")->isEnabled());
}

TEST_F(StateManagerWindow, GermanCaptions) {
    UseLanguage("deutsch");
    auto window = Open();
    EXPECT_EQ(window->windowTitle(), "Statusverwaltung \xE2\x80\x93 6 Dokumente");
    EXPECT_EQ(window->Model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Dateiname");
    EXPECT_EQ(window->ColumnChoiceBox()->itemText(1), "alle definierten Statusmarken");
    EXPECT_EQ(window->findChild<QPushButton*>("Cancel")->text(), "Abbrechen");
    window->close();
}

}  // namespace
}  // namespace velmora::test
