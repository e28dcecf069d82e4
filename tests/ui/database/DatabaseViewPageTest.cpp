// The database page through the main window: filters and the count label,
// making an entry current, the search field, column sets, sorting, the view
// history and the preview.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "DatabaseController.h"
#include "BlobHeaderFields.h"
#include "KVL_GeoDB.h"
#include "MainWindowHome.h"
#include "ScriptedPrompt.h"
#include "TDatabasePage.h"
#include "TEntryPreview.h"
#include "TFrmMain.h"
#include "TNeighbourList.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Each test calls MakeDatabase before Start, so the settings it writes (the database to open,
// filter 3 and expert mode) are in place when the window opens.
class DatabaseViewPage : public TMainWindowRun {
protected:
    // Photos "photo1".."photoN" (captions "Caption i", photo 2 with the
    // keywords "xABCx"), then an import filter holding text and a map image
    // holding a real JPEG.
    void MakeDatabase(int photos) {
        TGeoDB db;
        db.SetDBName(home / "trip");
        TMemoryStream bytes;
        // The photo blobs are sixteen zero bytes; only the map image holds a real picture.
        bytes.Data.assign(16, 0);
        for (int i = 1; i <= photos; ++i) {
            TEntryFields fields;
            fields.Tag = btPhoto;
            fields.LowLat = 47.0f + 0.01f * static_cast<float>(i);
            fields.LowLong = 11.0f;
            TBlobHeader header;
            SetCaption(header, "Caption " + std::to_string(i));
            if (i == 2) SetKeywords(header, "xABCx");
            // Photos take entry numbers 1 to photos in the order added, and the tests use those
            // numbers directly.
            db.AddBlobFromStream("photo" + std::to_string(i) + ".jpg", bytes, fields, header);
        }
        TEntryFields filter;
        filter.Tag = btImportFilter;
        TMemoryStream text;
        const std::string script = "line one\nline two";
        text.Data.assign(script.begin(), script.end());
        textEntry = db.AddBlobFromStream("filter.txt", text, filter, TBlobHeader{});
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPG");
        TMemoryStream image;
        image.Data.assign(jpeg.begin(), jpeg.end());
        TEntryFields map;
        map.Tag = btMapImg;
        imageEntry = db.AddBlobFromStream("valley.jpg", image, map, TBlobHeader{});
        store.Write("LastDB", home / "trip");
        store.Write("DataSelector", "3");
        store.Write("ExpertMode", "TRUE");
    }
    static std::vector<std::string> ShownNames(TDatabasePage& page) {
        std::vector<std::string> names;
        for (int r = 1; r <= page.RowCount(); ++r)
            names.push_back(page.EntryOfRow(r) > 0 ? std::to_string(page.EntryOfRow(r)) : "?");
        return names;
    }

    int textEntry = 0, imageEntry = 0;
};

TEST_F(DatabaseViewPage, FiltersThatAdmitNoPhotoShowZeroInDarkRed) {
    MakeDatabase(6);
    auto window = Start();
    TDatabasePage& page = window->Database().Page();
    // The total counts every entry, including the filter and the map image.
    const int total = window->GeoDB1().NumEntries();
    auto* count = window->findChild<QLabel*>("LblEntryCount");
    // Filters 9 and 17 admit none of these entries, so the label reads "0 [total]".
    for (int filter : {9, 17}) {
        window->findChild<QComboBox*>("CBoxSelect")->setCurrentIndex(filter);
        EXPECT_EQ(page.RowCount(), 0);
        EXPECT_EQ(count->text(), QString("0 [%1]").arg(total));
        EXPECT_TRUE(count->styleSheet().contains("#912525")) << count->styleSheet().toStdString();
    }
    // Filter 0 shows all entries, so both numbers in the label are equal.
    window->findChild<QComboBox*>("CBoxSelect")->setCurrentIndex(0);
    EXPECT_EQ(count->text(), QString("%1 [%1]").arg(total));
    EXPECT_TRUE(count->styleSheet().contains("#008000")) << "green when all are shown";
    Quit(*window);
}

TEST_F(DatabaseViewPage, SelectingAHiddenEntrySwitchesToAllData) {
    MakeDatabase(6);
    auto window = Start();
    TDatabasePage& page = window->Database().Page();
    ASSERT_EQ(page.FilterIndex(), 3);
    // Filter 3 hides the text entry, so selecting it switches the page to filter 0. The settings
    // then store both that filter and the selected entry.
    window->Database().SelectEntry(textEntry, true);
    EXPECT_EQ(page.FilterIndex(), 0);
    EXPECT_EQ(store.Read("DataSelector"), "0");
    EXPECT_EQ(page.SelectedEntry(), textEntry);
    EXPECT_EQ(window->Database().CurrentEntry(), textEntry);
    EXPECT_EQ(store.Read("SelectedDoc"), std::to_string(textEntry));
    // Selecting the current entry again keeps it current.
    window->Database().SelectEntry(textEntry, true);
    EXPECT_EQ(window->Database().CurrentEntry(), textEntry);

    // The neighbouring photos follow photos only; the photo itself comes first.
    window->Database().SelectEntry(3, true);
    TNeighbourList& list = window->Database().NeighbourList();
    // Six rows for the six photos, with photo 3 first and marked by the asterisk in column 2.
    ASSERT_EQ(list.rowCount(), 6);
    EXPECT_EQ(list.EntryOfRow(0), 3);
    EXPECT_EQ(list.item(0, 2)->text(), "     *");
    EXPECT_EQ(list.SelectedEntry(), 3);
    window->Database().SelectEntry(textEntry, true);
    EXPECT_EQ(list.EntryOfRow(0), 3) << "not recomputed for other kinds";
    // A single click makes the photo current on the page and in the controller but keeps the list.
    // A double click rebuilds the list around that photo.
    list.OnPhotoClicked(5);
    EXPECT_EQ(window->Database().CurrentEntry(), 5);
    EXPECT_EQ(page.SelectedEntry(), 5);
    EXPECT_EQ(list.EntryOfRow(0), 3) << "a click does not recompute";
    list.OnPhotoDoubleClicked(5);
    EXPECT_EQ(list.EntryOfRow(0), 5) << "a double click does";
    Quit(*window);
}

TEST_F(DatabaseViewPage, SearchRunsOnTheTimerOrOnEnterAndKeepsRowsOnABadPattern) {
    MakeDatabase(6);
    auto window = Start();
    TDatabasePage& page = window->Database().Page();
    auto* search = window->findChild<QLineEdit*>("EdSearch");
    ASSERT_EQ(page.RowCount(), 6);
    // The store's filter value is overwritten here, so the "3" read back later can only have been
    // written by the search's rebuild.
    store.Write("DataSelector", "-1");
    // Typing only starts the timer; the rows change when it fires, within the three seconds the
    // check waits.
    QTest::keyClicks(search, "abc");
    EXPECT_TRUE(page.SearchPending());
    EXPECT_EQ(page.RowCount(), 6) << "nothing before the timer fires";
    QTRY_COMPARE_WITH_TIMEOUT(page.RowCount(), 1, 3000);
    // The match ignores case: "abc" finds only photo 2, whose keywords are "xABCx".
    EXPECT_EQ(page.EntryOfRow(1), 2) << "keywords xABCx";
    EXPECT_EQ(store.Read("DataSelector"), "3") << "stored with the rebuild";

    search->clear();
    // With six photos, only "Caption 1" starts with "caption 1".
    QTest::keyClicks(search, "^caption 1");
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_FALSE(page.SearchPending());
    EXPECT_EQ(page.RowCount(), 1) << "Enter searches at once";

    search->clear();
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(page.RowCount(), 6) << "an empty pattern shows all";

    // The message box is answered with OK in advance, so the error for the invalid pattern does
    // not block the test.
    prompt.AnswerMessage(mrOk);
    QTest::keyClicks(search, "*x");
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_FALSE(prompt.MessageTexts().empty());
    EXPECT_NE(prompt.MessageTexts().back().find("error in regular expression - reg.exp. must not start with"),
              std::string::npos)
        << prompt.MessageTexts().back();
    EXPECT_EQ(page.RowCount(), 6) << "the rows stay";
    Quit(*window);
}

TEST_F(DatabaseViewPage, ColumnSetsHideAndSizeColumns) {
    MakeDatabase(3);
    auto window = Start();
    TDatabasePage& page = window->Database().Page();
    auto* sets = window->findChild<QComboBox*>("CBoxColumnSet");
    sets->setCurrentIndex(csMostImportant);
    EXPECT_FALSE(page.ColumnShown(1));
    EXPECT_EQ(page.ColumnWidth(2), 200);
    EXPECT_EQ(page.ColumnWidth(11), 260);
    EXPECT_FALSE(page.ColumnShown(12));
    EXPECT_EQ(page.ColumnWidth(13), 150);
    sets->setCurrentIndex(csCoordinates);
    for (int c = 4; c <= 7; ++c) EXPECT_EQ(page.ColumnWidth(c), 100) << c;
    EXPECT_FALSE(page.ColumnShown(9));
    EXPECT_FALSE(page.ColumnShown(14));
    EXPECT_EQ(page.ColumnWidth(13), 70);
    sets->setCurrentIndex(csDocumentStates);
    EXPECT_EQ(page.ColumnWidth(8), 250);
    EXPECT_FALSE(page.ColumnShown(4));
    // In the all-entries set columns 1 to 15 are shown and column 0 stays hidden.
    sets->setCurrentIndex(csAllEntries);
    for (int c = 1; c <= 15; ++c) EXPECT_TRUE(page.ColumnShown(c)) << c;
    EXPECT_FALSE(page.ColumnShown(0));
    Quit(*window);
}

TEST_F(DatabaseViewPage, HeaderSortKeepsTheSelectionAndUnsortRestoresFillOrder) {
    MakeDatabase(12);
    auto window = Start();
    TDatabasePage& page = window->Database().Page();
    page.SelectRow(2);
    auto* header = window->findChild<QTableView*>("GridDatabase")->horizontalHeader();
    // Sorting by caption compares text, so among twelve photos "Caption 9" comes first and
    // "Caption 1" last.
    header->setSortIndicator(9, Qt::DescendingOrder);  // Caption
    // "Caption 9" > "Caption 8" > ... > "Caption 12" > "Caption 11" > "Caption 10" > "Caption 1".
    EXPECT_EQ(page.EntryOfRow(1), 9);
    EXPECT_EQ(page.EntryOfRow(12), 1);
    EXPECT_EQ(page.SelectedEntry(), 2) << "the selection follows its row";
    window->findChild<QComboBox*>("CBoxSelect")->setCurrentIndex(0);
    EXPECT_EQ(page.Sort().Column, 9) << "the sort survives a rebuild";
    EXPECT_EQ(page.EntryOfRow(1), 9);
    // Unsorting puts the rows back in entry order, with row r showing entry r, including the
    // filter and map entries added after the photos.
    window->Database().MenUnsortDatabaseClick();
    for (int r = 1; r <= page.RowCount(); ++r) EXPECT_EQ(page.EntryOfRow(r), r);
    Quit(*window);
}

TEST_F(DatabaseViewPage, HistoryBackAndPreviewOfTextAndImage) {
    MakeDatabase(3);
    auto window = Start();
    TDatabasePage& page = window->Database().Page();
    window->Database().SelectEntry(textEntry, true);
    // The text entry is shown on the text page. The map image is written to $auximg.jpg in the
    // working folder and shown at its 40 by 30 size.
    EXPECT_EQ(page.Preview().Page(), TEntryPreview::ppText);
    EXPECT_EQ(page.Preview().TextPage()->toPlainText(), "line one\nline two");
    window->Database().SelectEntry(imageEntry, true);
    EXPECT_EQ(page.Preview().Page(), TEntryPreview::ppImage);
    EXPECT_EQ(page.Preview().Image().size(), QSize(40, 30));
    EXPECT_TRUE(fs::exists(fs::path(home / "work") / "$auximg.jpg"));
    page.Preview().SetScale(100);
    // Each wheel step moves the scale by 10 from 100; SetScale clamps to kMaxScale.
    page.Preview().WheelStep(true);
    EXPECT_EQ(page.Preview().Scale(), 110);
    page.Preview().WheelStep(false);
    EXPECT_EQ(page.Preview().Scale(), 100);
    page.Preview().SetScale(1000);
    EXPECT_EQ(page.Preview().Scale(), TEntryPreview::kMaxScale);

    auto* history = window->findChild<QComboBox*>("CBoxHistory");
    ASSERT_GE(history->count(), 2);
    // A history line starts with the ItemId padded with zeros to eight digits, then the name in
    // brackets. The newest entry is on top.
    EXPECT_TRUE(history->itemText(0).startsWith(
        QString("%1 [valley.jpg]").arg(window->GeoDB1().GetEntry(imageEntry).ItemId, 8, 10, QChar('0'))));
    page.Back();
    EXPECT_EQ(window->Database().CurrentEntry(), textEntry);
    EXPECT_TRUE(history->itemText(0).contains("[filter.txt]"));
    const int lines = history->count();
    // Going back twice returns to the image entry. Each entry keeps a single line, so the count
    // does not grow.
    page.Back();
    EXPECT_EQ(window->Database().CurrentEntry(), imageEntry);
    EXPECT_EQ(history->count(), lines) << "one line per entry";
    Quit(*window);
}

TEST_F(DatabaseViewPage, PubToggleSwitchesBetweenPublishedAndUnpublished) {
    MakeDatabase(2);
    auto window = Start();
    auto* filter = window->findChild<QComboBox*>("CBoxPosFilter");
    auto* pub = window->findChild<QToolButton*>("BtnPub");
    ASSERT_TRUE(filter && pub);
    // Item 3's caption must come back translated.
    EXPECT_EQ(filter->itemText(3).toStdString(), "show photos marked by \"album\"") << "translated caption";
    filter->setCurrentIndex(5);
    const int expected[] = {1, 2, 1};
    // From index 5 the button first goes to 1, then flips between 2 and 1.
    for (int index : expected) {
        pub->click();
        EXPECT_EQ(filter->currentIndex(), index);
    }
    Quit(*window);
}

TEST_F(DatabaseViewPage, EditDatabaseEntryStoresWhatTheEditorChanged) {
    MakeDatabase(2);
    // The "editor" appends a line to the file it is given.
    const fs::path editor = fs::path(home.Dir()) / "editor.sh";
    // The script waits a second, then appends "line three" without a newline to the file named by
    // its first argument.
    std::ofstream(editor) << "#!/bin/sh\nsleep 1\nprintf 'line three' >> \"$1\"\n";
    // Owner rights include execute, so the script can run.
    fs::permissions(editor, fs::perms::owner_all);
    auto window = Start();
    window->Database().SelectEntry(textEntry, true);
    window->Database().PrepareGridMenu();
    auto* edit = window->findChild<QAction*>("MenEditDatabaseEntry1");
    ASSERT_TRUE(edit != nullptr);
    EXPECT_TRUE(edit->isEnabled());

    prompt.AnswerMessage(mrOk);
    window->Database().MenEditDatabaseEntry1Click();
    // With no editor set, the message that was answered with OK reports that no external editor is
    // there.
    EXPECT_NE(prompt.MessageTexts().back().find("No external editor"), std::string::npos);

    window->Session().Options().TxtEditor = editor.string();
    // With the script as editor, the changed bytes are stored back into the same entry under its
    // old name. The file written to the working folder is removed afterwards.
    window->Database().MenEditDatabaseEntry1Click();
    TMemoryStream data;
    TBlobHeader header;
    ASSERT_TRUE(window->GeoDB1().RetrieveBLOB(textEntry, data, header));
    EXPECT_EQ(std::string(data.Data.begin(), data.Data.end()), "line one\nline twoline three");
    EXPECT_EQ(window->GeoDB1().GetEntry(textEntry).Name, "filter.txt");
    EXPECT_FALSE(fs::exists(fs::path(home / "work") / "filter.txt")) << "the temporary file goes";
    Quit(*window);
}

}  // namespace
}  // namespace velmora::test
