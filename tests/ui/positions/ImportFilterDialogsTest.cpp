// The import filter dialogs: the simple-filter dialog's preview, saving and
// opening filters, the question about unsaved changes, the script editor,
// and both commands of the main window.
#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>

#include "PositionController.h"
#include "AppSession.h"
#include "DocumentKinds.h"
#include "ImportFilterEntry.h"
#include "ImportProcessor.h"
#include "KVL_GeoDB.h"
#include "LanguageFiles.h"
#include "MemFileSystem.h"
#include "MainWindowHome.h"
#include "ScriptedPrompt.h"
#include "ScriptedSelect.h"
#include "ShellFiles.h"
#include "ShellFixture.h"
#include "TFrmImportAnalysis.h"
#include "TFrmImportScript.h"
#include "TFrmMain.h"
#include "TQSettingsStore.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Finds a named child widget and records a test failure when it is missing; the test goes on, so a
// later use of the null result crashes it.
template <class W>
W* Child(QWidget* w, const char* name) {
    W* child = w->findChild<W*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}
QComboBox* Box(QWidget* w, const char* name) {
    return Child<QComboBox>(w, name);
}
// An empty cell reads "(none)", so a missing item fails a text comparison instead of dereferencing
// null.
QString Cell(QTableWidget* grid, int row, int column) {
    QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString("(none)");
}

// Each test gets a fresh database in an in-memory file system, plus a scripted prompt and select
// whose answers are queued by the test before the dialog asks.
class FilterDialogs : public ::testing::Test {
protected:
    FilterDialogs() {
        LoadLanguageFile(bf, SourceDir() + "data/velmora.language.english");
        db.SetDBName("/db/trip");
    }
    // Stores text as a blob entry of the given kind and returns the new entry's number.
    int Add(const std::string& name, int kind, const std::string& text) {
        TMemoryStream s;
        s.Data.assign(text.begin(), text.end());
        TEntryFields fields;
        fields.Tag = kind;
        return db.AddBlobFromStream(name, s, fields, TBlobHeader{});
    }
    // A filter entry that cannot be read yields "(unreadable)", so comparisons fail visibly
    // instead of throwing on an empty optional.
    std::string Text(int entry) { return ReadImportFilterText(db, entry).value_or("(unreadable)"); }

    TBabelfish2000 bf{"Velmora"};
    TMemFileSystem fs;
    TGeoDB db{"GeoDB1", fs};
    TScriptedPrompt prompt;
    TScriptedSelect select;
};

TEST_F(FilterDialogs, PreviewShowsTheFieldsAndWhatTheFilterMakesOfThem) {
    TFrmImportAnalysis dialog(bf, prompt, select, db);
    EXPECT_EQ(dialog.LineState()->text().toStdString(),
              bf.Translate("Type a line of your file above to see what the filter makes of it."));
    dialog.SetSampleLine("48.137154,11.575382,1706,2023-07-16,10:03:00,Town hall");
    // Combo index n picks field n of the sample line for that value; index 0 leaves the value
    // unassigned.
    for (auto [name, field] : {std::pair{"CBoxLatitude", 1},
                               {"CBoxLongitude", 2},
                               {"CBoxAltitude", 3},
                               {"CBoxDate", 4},
                               {"CBoxTime", 5},
                               {"CBoxText", 6}})
        Box(&dialog, name)->setCurrentIndex(field);
    Box(&dialog, "CBoxConversion")->setCurrentIndex(acFeetToMetres);
    // Index 1 of the date-format box must map to "yyyy-MM-dd" for the date in the sample to parse.
    Box(&dialog, "CBoxDateFmt")->setCurrentIndex(1);  // yyyy-MM-dd, one of those offered
    EXPECT_EQ(dialog.Filter().DateFmt, "yyyy-MM-dd");

    QTableWidget* fields = dialog.FieldGrid();
    ASSERT_EQ(fields->rowCount(), 6);
    EXPECT_EQ(Cell(fields, 3, 1), "2023-07-16");
    EXPECT_EQ(Cell(fields, 0, 2), "Latitude");
    // The field grid colours its rows alternately, so rows 0 and 2 match and row 1 differs.
    EXPECT_NE(fields->item(0, 1)->background(), fields->item(1, 1)->background()) << "alternating colours";
    EXPECT_EQ(fields->item(0, 1)->background(), fields->item(2, 1)->background());
    const QString html = dialog.SampleView()->text();
    // One highlighted span per field of the six-field sample line.
    EXPECT_EQ(html.count("background-color"), 6);
    EXPECT_TRUE(html.contains(">Town hall</span>"));

    QTableWidget* values = dialog.ValueGrid();
    ASSERT_EQ(values->rowCount(), 5);
    // The altitude is converted from feet: 1706 × 0.3048 = 519.99 m, shown as 520. Date and time
    // come from two fields and are listed as "4, 5".
    const char* expected[][3] = {{"Latitude", "1", "48.137154"},
                                 {"Longitude", "2", "11.575382"},
                                 {"Altitude", "3", "520"},
                                 {"Date and time", "4, 5", "2023-07-16 10:03:00"},
                                 {"Additional text", "6", "Town hall"}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(Cell(values, r, c), expected[r][c]) << r << "," << c;
    EXPECT_EQ(dialog.LineState()->text().toStdString(), bf.Translate("The import takes this line."));

    // Every value that does not convert says why; the line is turned away.
    dialog.SetSampleLine("north,11.575382,1706,2023-07-16,10:03:00");
    // "north" is not an angle, so the latitude cell carries the message with its field number;
    // longitude, still a number, converts as before.
    EXPECT_EQ(Cell(values, 0, 2).toStdString(), bf.Translate("MSG_FILTERPREVIEW_NOANGLE", {"1"}));
    EXPECT_EQ(Cell(values, 1, 2), "11.575382");
    // The new line has only five fields, so the text assigned to field 6 reports that the field is
    // absent.
    EXPECT_EQ(Cell(values, 4, 2).toStdString(), bf.Translate("MSG_FILTERPREVIEW_NOFIELD", {"6"}));
    EXPECT_EQ(dialog.LineState()->text().toStdString(), bf.Translate("The import turns this line away."));
}

TEST_F(FilterDialogs, SeparatorChoicesAndTheTypedSeparatorFollowEachOther) {
    TFrmImportAnalysis dialog(bf, prompt, select, db);
    QComboBox* choice = Box(&dialog, "CBoxSeparator");
    auto* text = Child<QLineEdit>(&dialog, "EditSeparator");
    // Each preset separator choice writes its text into the edit box and into the filter; the edit
    // box then follows the last choice made.
    const std::pair<int, const char*> presets[] = {{2, "\\#9"}, {3, "\\#129"}, {4, "\\#130"}, {1, ";"}};
    for (auto [item, separator] : presets) {
        choice->setCurrentIndex(item);
        EXPECT_EQ(text->text(), separator);
        EXPECT_EQ(dialog.Filter().Separator, separator);
    }
    text->setText("|");
    // Text that matches no preset selects the last entry ("other"); typing a comma selects index 0
    // again.
    EXPECT_EQ(choice->currentIndex(), 5) << "typed text is \"other\"";
    text->setText(",");
    EXPECT_EQ(choice->currentIndex(), 0);

    // With this separator, "  a  b\tc" splits into exactly three fields and the last is "c".
    text->setText("\\#129");
    dialog.SetSampleLine("  a  b\tc");
    ASSERT_EQ(dialog.FieldGrid()->rowCount(), 3);
    EXPECT_EQ(Cell(dialog.FieldGrid(), 2, 1), "c");
}

// Return in the sample box and Enter in the separator box must not close the dialog through a
// default button.
TEST_F(FilterDialogs, TypingUpdatesThePreviewAndEnterDoesNotLeave) {
    TFrmImportAnalysis dialog(bf, prompt, select, db);
    dialog.show();
    QTest::keyClicks(dialog.SampleEdit(), "48.1;11.5");
    QTest::keyClick(dialog.SampleEdit(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "Enter in a field pressed a button";
    auto* separator = Child<QLineEdit>(&dialog, "EditSeparator");
    separator->selectAll();
    QTest::keyClicks(separator, ";");
    QTest::keyClick(separator, Qt::Key_Enter);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(dialog.FieldGrid()->rowCount(), 2);
    EXPECT_EQ(Cell(dialog.FieldGrid(), 1, 1), "11.5");
    // Typing ";" into the separator box selects the matching preset at index 1, as choosing it
    // would.
    EXPECT_EQ(Box(&dialog, "CBoxSeparator")->currentIndex(), 1);
    // Nothing in this sequence may open a question; a question here would find no scripted answer.
    EXPECT_TRUE(prompt.Asked().empty());
}

TEST_F(FilterDialogs, SavedFilterIsAFilterEntryThatReadsBackTheSame) {
    // A photo entry is added first, so the filter list must leave out entries of other kinds; it
    // also makes the count of 2 at the end meaningful.
    Add("IMG_0001.jpg", btPhoto, "jpeg");
    TFrmImportAnalysis dialog(bf, prompt, select, db);
    EXPECT_FALSE(dialog.Modified());
    Child<QSpinBox>(&dialog, "SpinSkip")->setValue(2);
    Box(&dialog, "CBoxSeparator")->setCurrentIndex(2);
    Box(&dialog, "CBoxLatitude")->setCurrentIndex(3);
    Box(&dialog, "CBoxLongitude")->setCurrentIndex(4);
    Box(&dialog, "CBoxTime")->setCurrentIndex(1);
    Box(&dialog, "CBoxTimeFmt")->setCurrentText("HH:mm");
    Child<QLineEdit>(&dialog, "EditStartTrig")->setText("^TRK");
    EXPECT_TRUE(dialog.Modified());

    // The padded name is stored trimmed, as the entry name check below shows.
    select.Names = {"  Tab track  "};
    ASSERT_TRUE(dialog.SBSaveClick());
    ASSERT_EQ(select.NameRequests.size(), 1u);
    EXPECT_EQ(select.NameRequests[0].Caption, "Saving Data Import Script");
    EXPECT_EQ(select.NameRequests[0].Kind, btImportFilter);
    EXPECT_FALSE(dialog.Modified());
    const std::vector<TFilterChoice> filters = ImportFilterChoices(db);
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].Name, "Tab track");
    const TSimpleFilter read = SimpleFilterFromText(Text(filters[0].Entry));
    EXPECT_EQ(SimpleFilterToText(read), SimpleFilterToText(dialog.Filter()));
    EXPECT_EQ(read.Name, "Tab track");
    EXPECT_EQ(read.Separator, "\\#9");
    // Columns run latitude, longitude, altitude, date, time, text; combo indices 3, 4 and 1 land
    // in slots 0, 1 and 4.
    EXPECT_EQ(read.Columns, (std::array<int, 6>{3, 4, 0, 0, 1, 0}));
    EXPECT_EQ(read.TimeFmt, "HH:mm");
    EXPECT_EQ(read.StartTrig, "^TRK");

    // The same name again replaces the entry after the question.
    Child<QSpinBox>(&dialog, "SpinSkip")->setValue(5);
    select.Names = {"Tab track"};
    // Saving under an existing name asks whether to replace it; Yes is queued before the click.
    prompt.AnswerMessage(mrYes);
    ASSERT_TRUE(dialog.SBSaveClick());
    EXPECT_EQ(select.NameRequests[1].ProposedName, "Tab track");
    EXPECT_EQ(ImportFilterChoices(db).size(), 1u);
    // The entry number read before the second save still gives the new text, so the entry is
    // overwritten in place and not added again.
    EXPECT_EQ(SimpleFilterFromText(Text(filters[0].Entry)).Skip, 5);
    // The photo and the one filter: replacing adds no entry.
    EXPECT_EQ(db.NumEntries(), 2);
}

TEST_F(FilterDialogs, OpenLoadsSimpleFiltersAndRefusesScripts) {
    TFrmImportAnalysis dialog(bf, prompt, select, db);
    // With no filter entry in the database, Open reports that none is available and shows no
    // selector.
    EXPECT_FALSE(dialog.SBOpenClick());
    EXPECT_EQ(prompt.MessageTexts().back(), bf.Translate("MSG_IMPFILTERS_AVAILABLE"));
    EXPECT_TRUE(select.Chooser.empty());

    TSimpleFilter simple;
    simple.Name = "name in the text";
    simple.Separator = ";";
    simple.Columns = {2, 1, 0, 3, 0, 4};
    simple.DateFmt = "d.M.yy";
    simple.StopTrig = "end";
    Add("IMG_0001.jpg", btPhoto, "jpeg");
    // A script filter stored with CRLF line ends, which Open must refuse because only simple
    // filters load.
    const int script = Add("Ozi track", btImportFilter, "pos(1)\r\ncopyuntil(',',lat)\r\n");
    const int wizard = Add("Semicolons", btImportFilter, SimpleFilterToText(simple));

    // The scripted selection is what the selector returns; picking the script gives an error
    // message naming the entry.
    select.Selections = {{script}};
    EXPECT_FALSE(dialog.SBOpenClick());
    EXPECT_EQ(prompt.Asked().back().Message.Type, mtError);
    EXPECT_EQ(prompt.MessageTexts().back(), bf.Translate("MSG_IMPORTFILT_NOTWIZZ", {"Ozi track"}));
    const TSelectorRequest& asked = select.Chooser.back();
    EXPECT_EQ(asked.Title, bf.Translate("MSG_SELECT_IMPFILT"));
    // The selector offers both filter entries and not the photo, with its kind fixed to import
    // filters.
    EXPECT_EQ(asked.Entries, (std::vector<int>{script, wizard})) << "only filter entries";
    EXPECT_FALSE(asked.KindChoice);
    EXPECT_EQ(asked.TypeMask, KindBit(btImportFilter));

    select.Selections = {{wizard}};
    ASSERT_TRUE(dialog.SBOpenClick());
    // A filter just loaded counts as unchanged.
    EXPECT_FALSE(dialog.Modified());
    EXPECT_EQ(Child<QLineEdit>(&dialog, "EditSeparator")->text(), ";");
    EXPECT_EQ(Box(&dialog, "CBoxSeparator")->currentIndex(), 1);
    EXPECT_EQ(Box(&dialog, "CBoxLatitude")->currentIndex(), 2);
    EXPECT_EQ(Box(&dialog, "CBoxDateFmt")->currentText(), "d.M.yy");
    EXPECT_EQ(Child<QLineEdit>(&dialog, "EditStopTrig")->text(), "end");
    // The label takes the entry name even though the stored text carries a different Name.
    EXPECT_EQ(Child<QLabel>(&dialog, "LblFilterName")->text(), "Semicolons")
        << "the entry's name, not the text's";
    TSimpleFilter expected = simple;
    expected.Name = "Semicolons";
    EXPECT_EQ(SimpleFilterToText(dialog.Filter()), SimpleFilterToText(expected));

    // Opening over unsaved changes asks first; Cancel keeps them.
    Child<QSpinBox>(&dialog, "SpinSkip")->setValue(9);
    // Cancel on the unsaved-changes question stops Open before the selector, so the changed skip
    // value stays; no queued answer is left over.
    prompt.AnswerMessage(mrCancel);
    EXPECT_FALSE(dialog.SBOpenClick());
    EXPECT_EQ(prompt.MessageTexts().back(), bf.Translate("MSG_IMPORTANALCHANGED"));
    EXPECT_EQ(dialog.Filter().Skip, 9);
    EXPECT_EQ(prompt.PendingAnswers(), 0u);
}

TEST_F(FilterDialogs, LeavingWithUnsavedChangesAsks) {
    {
        TFrmImportAnalysis dialog(bf, prompt, select, db);
        dialog.show();
        // Closing an unchanged dialog asks nothing and hides it.
        dialog.reject();
        EXPECT_FALSE(dialog.isVisible()) << "nothing changed: no question";
        EXPECT_TRUE(prompt.Asked().empty());
    }
    TFrmImportAnalysis dialog(bf, prompt, select, db);
    dialog.show();
    Child<QLineEdit>(&dialog, "EditStartTrig")->setText("^start");
    // Changing only the sample line does not mark the dialog as modified; the question comes from
    // the start trigger set above.
    dialog.SetSampleLine("the sample line is no setting");
    prompt.AnswerMessage(mrCancel);
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompt.MessageTexts().back(), bf.Translate("MSG_IMPORTANALCHANGED"));
    EXPECT_EQ(prompt.Asked().back().Message.Type, mtConfirmation);

    // Yes saves; when the name dialog is cancelled the dialog stays.
    prompt.AnswerMessage(mrYes);
    // Yes leads to the name request; a cancelled name saves nothing and keeps the dialog open.
    select.Names = {std::nullopt};
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(ImportFilterChoices(db).empty());

    prompt.AnswerMessage(mrYes);
    select.Names = {"Started"};
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(ImportFilterChoices(db).size(), 1u);
    EXPECT_EQ(SimpleFilterFromText(Text(ImportFilterChoices(db)[0].Entry)).StartTrig, "^start");

    dialog.show();
    Child<QSpinBox>(&dialog, "SpinSkip")->setValue(1);
    // No closes the dialog without saving, so the stored filter keeps its skip of 0 from the
    // earlier save.
    prompt.AnswerMessage(mrNo);
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible()) << "No leaves without saving";
    EXPECT_EQ(SimpleFilterFromText(Text(ImportFilterChoices(db)[0].Entry)).Skip, 0);

    // Closing the window asks as well.
    dialog.show();
    Child<QSpinBox>(&dialog, "SpinSkip")->setValue(2);
    prompt.AnswerMessage(mrCancel);
    // close() goes through the same question; Cancel makes it return false and leaves the window
    // shown.
    EXPECT_FALSE(dialog.close());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompt.MessageTexts().back(), bf.Translate("MSG_IMPORTANALCHANGED"));
    EXPECT_EQ(prompt.PendingAnswers(), 0u);
}

TEST_F(FilterDialogs, WithoutADatabaseNothingIsSavedOrOpened) {
    // This database never gets a name, so it is closed; Save and Open each report the missing
    // database once and do nothing else.
    TGeoDB closed("GeoDB1", fs);
    TFrmImportAnalysis dialog(bf, prompt, select, closed);
    Child<QSpinBox>(&dialog, "SpinSkip")->setValue(1);
    EXPECT_FALSE(dialog.SBSaveClick());
    EXPECT_FALSE(dialog.SBOpenClick());
    EXPECT_EQ(prompt.MessageTexts(),
              (std::vector<std::string>{bf.Translate("MSG_NOINITIALDB"), bf.Translate("MSG_NOINITIALDB")}));
}

TEST_F(FilterDialogs, ScriptEditorLoadsTheTemplateAndSavesUnderTheProposedName) {
    TTempHome home;
    const std::string templ = SourceDir() + "data/" + kImportScriptTemplate;
    TImportScriptHooks hooks;
    // The injected clock gives a day count whose fraction .41875 is 10 h 3 min, the time in the
    // proposed name checked below.
    hooks.Now = [] { return 45123.41875; };
    int saved = 0;
    hooks.OnSaved = [&] { ++saved; };
    TFrmImportScript editor(bf, prompt, select, db, home.Dir(), hooks);
    editor.show();
    EXPECT_EQ(editor.windowTitle(), "Editing Data Import Script");

    // The queued file answer is taken as the chosen template; the request must start in the home
    // directory and propose the template file name.
    prompt.AnswerOpenFiles({templ});
    ASSERT_TRUE(editor.SBTemplateClick());
    EXPECT_EQ(prompt.Asked().back().File.StartDir, home.Dir());
    EXPECT_EQ(prompt.Asked().back().File.FileName, kImportScriptTemplate);
    EXPECT_EQ(editor.Script(), ReadBytes(templ));
    // Loading over text asks first.
    prompt.AnswerOpenFiles({templ}).AnswerMessage(mrNo);
    editor.Editor()->appendPlainText("# mine");
    EXPECT_FALSE(editor.SBTemplateClick());
    EXPECT_NE(editor.Script().find("# mine"), std::string::npos);

    // No name: nothing saved, the editor stays with the text.
    select.Names = {std::nullopt};
    // Accepting asks for a name built from the clock; with no name nothing is stored and the
    // editor stays open.
    editor.accept();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(ImportFilterChoices(db).empty());
    ASSERT_EQ(select.NameRequests.size(), 1u);
    EXPECT_EQ(select.NameRequests[0].ProposedName, "Data Import Script (2023-07-16 10:03:00)");
    EXPECT_EQ(select.NameRequests[0].Caption, "Saving Data Import Script");
    EXPECT_EQ(select.NameRequests[0].Kind, btImportFilter);

    select.Names = {"Data Import Script (2023-07-16 10:03:00)"};
    editor.accept();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    ASSERT_EQ(ImportFilterChoices(db).size(), 1u);
    const int entry = ImportFilterChoices(db)[0].Entry;
    // The entry holds the editor text byte for byte, tagged as an import filter, and OnSaved runs
    // once.
    EXPECT_EQ(Text(entry), editor.Script());
    EXPECT_EQ(db.GetEntry(entry).Tag, btImportFilter);
    EXPECT_EQ(saved, 1);

    // The same name again replaces that entry.
    TFrmImportScript second(bf, prompt, select, db, home.Dir(), hooks);
    second.SetScript("pos(1)");
    select.Names = {"Data Import Script (2023-07-16 10:03:00)"};
    prompt.AnswerMessage(mrYes);
    second.accept();
    ASSERT_EQ(ImportFilterChoices(db).size(), 1u);
    EXPECT_EQ(Text(entry), "pos(1)");
    EXPECT_EQ(prompt.PendingAnswers(), 0u);
}

// --- the main window's commands

class FilterCommands : public TMainWindowHome {
protected:
    // Creates a database under the test home holding one photo and records it as LastDB, so the
    // main window opens it at start-up.
    void SetUp() override {
        TMainWindowHome::SetUp();
        const std::string base = home / "trip";
        // This local handle goes out of scope at the end of SetUp, before the main window opens
        // the same database by name.
        TGeoDB db;
        db.SetDBName(base);
        TMemoryStream bytes;
        bytes.Data.assign(4, 0);
        TEntryFields fields;
        fields.Tag = btPhoto;
        db.AddBlobFromStream("photo", bytes, fields, TBlobHeader{});
        store.Write("LastDB", base);
    }
    void TearDown() override {
        TMainWindowHome::TearDown();
    }

    TScriptedPrompt prompt;
    TScriptedSelect select;
};

TEST_F(FilterCommands, OpenTheirWindowsAndSaveIntoTheOpenDatabase) {
    auto window = std::make_unique<TFrmMain>(&prompt, &select);
    ASSERT_TRUE(window->Created());
    window->show();
    QApplication::processEvents();
    ASSERT_TRUE(window->GeoDB1().IsOpen());
    ASSERT_NE(window->findChild<QAction*>("MenSimpleFilter"), nullptr);
    ASSERT_NE(window->findChild<QAction*>("MenNewIFilter"), nullptr);

    bool ran = false;
    // trigger() only returns once the modal dialog closes, so the timer runs the checks inside the
    // dialog's loop; ran shows the dialog was really found.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TFrmImportAnalysis*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ran = true;
        EXPECT_EQ(dialog->windowTitle(), "GPS Data Import Analysis");
        Box(dialog, "CBoxLatitude")->setCurrentIndex(1);
        select.Names = {"Latitude only"};
        prompt.AnswerMessage(mrYes);
        dialog->reject();
    });
    window->findChild<QAction*>("MenSimpleFilter")->trigger();
    EXPECT_TRUE(ran);
    const auto filters = ImportFilterChoices(window->GeoDB1());
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].Name, "Latitude only");

    ran = false;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TFrmImportScript*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        ran = true;
        EXPECT_EQ(editor->windowTitle(), "Editing Data Import Script");
        editor->SetScript("pos(1)");
        // The script is saved under the simple filter's name, so the replace question is answered
        // Yes and the one entry ends up with script text.
        select.Names = {"Latitude only"};  // a script replaces the simple filter
        prompt.AnswerMessage(mrYes);
        editor->accept();
    });
    window->Positions().MenNewIFilterClick();
    EXPECT_TRUE(ran);
    ASSERT_EQ(ImportFilterChoices(window->GeoDB1()).size(), 1u);
    // The entry number taken from the first save now reads back the script, so a script replaced
    // the simple filter in place.
    EXPECT_EQ(ReadImportFilterText(window->GeoDB1(), filters[0].Entry), std::optional<std::string>("pos(1)"));

    // Yes is queued in case closing the main window asks a question; close() must then succeed.
    prompt.AnswerMessage(mrYes);
    EXPECT_TRUE(window->close());
}

}  // namespace
}  // namespace velmora::test
