// The metadata dialog and the commands on many entries from the main
// window: where they open and what the views show afterwards.
#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <filesystem>

#include "BlobHeaderFields.h"
#include "DatabaseController.h"
#include "KVL_GeoDB.h"
#include "MainWindowHome.h"
#include "MetadataController.h"
#include "ShellFiles.h"
#include "TDatabasePage.h"
#include "TFrmEditMetadata.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

class MetadataCommands : public TMainWindowRun {
protected:
    void SetUp() override {
        TMainWindowHome::SetUp();
        // The database sits under the temporary home; writing its path as LastDB lets the main
        // window open it when it starts.
        const std::string base = home / "trip";
        TGeoDB db;
        db.SetDBName(base);
        TMemoryStream bytes;
        // Both entries share 16 zero bytes and Tag 3, so only their names tell them apart; the
        // first test relies on that.
        bytes.Data.assign(16, 0);
        TEntryFields fields;
        fields.Tag = 3;
        for (const char* name : {"a.jpg", "b.jpg"}) db.AddBlobFromStream(name, bytes, fields, TBlobHeader{});
        store.Write("LastDB", base);
        store.Write("DataSelector", "0");
        store.Write("ExpertMode", "TRUE");  // the database page shows
    }
    void TearDown() override { TMainWindowHome::TearDown(); }
};

TEST_F(MetadataCommands, DoubleClickOnAGridRowEditsItAndTheViewShowsIt) {
    auto window = Start(QSize(1200, 800));
    TDatabasePage& page = window->Database().Page();
    window->findChild<QTabWidget*>("PageControl")->setCurrentWidget(&page);
    // Page rows count from 1. Selecting each row in turn finds the one holding b.jpg, and 0 means
    // it was not found, which stops the test at the assert below.
    const int row = [&] {
        for (int r = 1; r <= page.RowCount(); ++r) {
            page.SelectRow(r);
            if (window->GeoDB1().GetEntry(page.SelectedEntry()).Name == "b.jpg") return r;
        }
        return 0;
    }();
    ASSERT_GT(row, 0);
    const int entry = page.SelectedEntry();
    int opened = 0;
    // The hook takes the place of running the dialog modally: it types a caption, accepts and
    // returns the result, so nothing blocks and each opening is counted.
    window->Metadata().RunDialog = [&](QDialog& dialog) {
        ++opened;
        dialog.findChild<QPlainTextEdit*>("MemoCaption")->setPlainText("Old harbour");
        dialog.accept();
        return dialog.result();
    };
    auto* grid = window->findChild<QTableView*>("GridDatabase");
    // The model counts rows from 0, one less than the page's row number.
    const QModelIndex index = grid->model()->index(row - 1, 1);
    const QRect cell = grid->visualRect(index);
    // The view only takes a double click on the row its press chose.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(page.SelectedEntry(), entry) << "the row stays selected";
    TBlobHeader header;
    ASSERT_TRUE(window->GeoDB1().ReadBlobHeader(entry, header));
    EXPECT_EQ(Caption(header), "Old harbour");
    bool shown = false;
    // The caption counts as shown if any column of the selected row now reads it.
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        shown |= grid->model()->index(page.SelectedRow() - 1, c).data().toString() == "Old harbour";
    EXPECT_TRUE(shown) << "the view was rebuilt";
    // The grid's menu offers the same dialog.
    auto* item = window->findChild<QAction*>("PopmenEditMetaData1");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isVisible());
    window->Database().PrepareGridMenu();
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(opened, 2);
    Quit(*window);
}

TEST_F(MetadataCommands, AuthorOfManyPhotosAndTheListOfNames) {
    auto window = Start();
    // The queued answers are used in order: the chooser selection of entries 1 and 2, the text Eve
    // for the author, then OK for the closing message.
    select.Selections.push_back({1, 2});
    prompt.AnswerText("Eve");
    prompt.AnswerMessage(mrOk);
    window->findChild<QAction*>("MenSetAuthorMulti")->trigger();
    ASSERT_FALSE(select.Chooser.empty());
    EXPECT_EQ(select.Chooser.back().KindItem, 3) << "photos preset";
    // The last message must contain the digit 2, the number of entries chosen.
    EXPECT_NE(prompt.MessageTexts().back().find("2"), std::string::npos);
    TBlobHeader header;
    ASSERT_TRUE(window->GeoDB1().ReadBlobHeader(2, header));
    EXPECT_EQ(Author(header), "Eve");

    // The second command gets its own queued selection and answers.
    select.Selections.push_back({1, 2});
    prompt.AnswerSaveFile(home / "names.txt");
    prompt.AnswerMessage(mrOk);
    window->findChild<QAction*>("MenCreateListofData")->trigger();
    // The file is expected to list entry 2's name before entry 1's, each name followed by a
    // newline.
    EXPECT_EQ(ReadWholeFile(home / "names.txt"),
              window->GeoDB1().GetEntry(2).Name + "\n" + window->GeoDB1().GetEntry(1).Name + "\n");
    Quit(*window);
}

}  // namespace
}  // namespace velmora::test
