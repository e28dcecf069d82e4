// The data selector and the entry name dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "BlobHeaderFields.h"
#include "KVL_GeoDB.h"
#include "MemFileSystem.h"
#include "TFrmDbSaveDiag.h"
#include "TFrmSelector.h"

namespace velmora::test {
namespace {

// The fixture adds four entries in a fixed order, and the tests read them back as numbers 1 to 4:
// beach.jpg 1, bay.jpg 2, alps 3 and hill.jpg 4. Only alps is kind 1; the other three are kind 3.
class Selector : public ::testing::Test {
protected:
    Selector() {
        db.SetDBName("/db/sel.kvlgds");
        Add("beach.jpg", 3, "Sunset");
        Add("bay.jpg", 3, "");
        Add("alps", 1, "");
        Add("hill.jpg", 3, "Beach walk");
    }
    void Add(const std::string& name, int kind, const std::string& caption) {
        TMemoryStream bytes;
        bytes.Data.assign(4, 0);
        TEntryFields fields;
        fields.Tag = kind;
        TBlobHeader header;
        SetCaption(header, caption);
        db.AddBlobFromStream(name, bytes, fields, header);
    }
    // Requests only kind 3 entries. multiple and extended switch on multi-selection and the
    // extended columns.
    TSelectorRequest Photos(bool multiple = false, bool extended = false) {
        TSelectorRequest r;
        r.Db = &db;
        r.Title = "Pick";
        r.TypeMask = KindBit(3);
        r.KindItem = 3;
        r.Multiple = multiple;
        r.Extended = extended;
        return r;
    }
    // Collects column 2, which holds the name; column 0 is hidden.
    static std::vector<std::string> Names(TFrmSelector& s) {
        std::vector<std::string> names;
        for (int r = 0; r < s.RowCount(); ++r) names.push_back(s.Grid()->item(r, 2)->text().toStdString());
        return names;
    }

    TMemFileSystem fs;
    TGeoDB db{"GeoDB1", fs};
    TBabelfish2000 bf{"Velmora"};
};

// The pattern is a regular expression on the name. "^b.a" matches beach.jpg, but not bay.jpg,
// whose third letter is y. List returns the row count. When it finds no rows, it clears the
// pattern and lists again, giving 3. RemoveRestrictions resets the kind box to index 0, which
// lists all four entries, and clears the pattern.
TEST_F(Selector, ListsByKindAndPatternAndRetriesWithoutThePattern) {
    TFrmSelector s(bf, Photos(), {});
    EXPECT_EQ(Names(s), (std::vector<std::string>{"beach.jpg", "bay.jpg", "hill.jpg"}));
    EXPECT_EQ(s.Grid()->columnCount(), 3);
    EXPECT_TRUE(s.Grid()->isColumnHidden(0));
    s.PatternEdit()->setText("^b.a");
    EXPECT_EQ(s.List(), 1);
    EXPECT_EQ(Names(s), (std::vector<std::string>{"beach.jpg"}));
    s.PatternEdit()->setText("nothing like it");
    EXPECT_EQ(s.List(), 3) << "no rows: the pattern is cleared and the list built again";
    EXPECT_TRUE(s.PatternEdit()->text().isEmpty());

    s.KindBox()->setCurrentIndex(1);
    EXPECT_EQ(Names(s), (std::vector<std::string>{"alps"}));
    s.PatternEdit()->setText("alp");
    s.RemoveRestrictions();
    EXPECT_EQ(s.KindBox()->currentIndex(), 0);
    EXPECT_EQ(s.RowCount(), 4);
    EXPECT_TRUE(s.PatternEdit()->text().isEmpty());
}

// Extended mode has eight columns, and the pattern also matches captions regardless of case.
// "beach" finds beach.jpg by name and hill.jpg by its caption "Beach walk". Column 1 shows the
// entry number as six digits.
TEST_F(Selector, ExtendedModeSearchesCaptionsAndShowsSevenColumns) {
    TFrmSelector s(bf, Photos(true, true), {});
    EXPECT_EQ(s.Grid()->columnCount(), 8);
    s.PatternEdit()->setText("beach");
    s.List();
    EXPECT_EQ(Names(s), (std::vector<std::string>{"beach.jpg", "hill.jpg"}));
    EXPECT_EQ(s.Grid()->item(1, 3)->text(), "Beach walk");
    EXPECT_EQ(s.Grid()->item(0, 1)->text(), "000001");
    // SelectAll selects every listed row, and SelectedEntries returns their entry numbers.
    s.SelectAll();
    EXPECT_EQ(s.SelectedEntries(), (std::vector<int>{1, 4}));
}

// With KindChoice off, the kind box is disabled and stays put through RemoveRestrictions. A given
// Entries list is shown in its own order even though it includes alps, which the kind 3 mask would
// leave out. Double-clicking row 1, bay.jpg, accepts the dialog with entry 2.
TEST_F(Selector, FixedKindListsAndDoubleClickAccepts) {
    TSelectorRequest r = Photos();
    r.KindChoice = false;
    r.Entries = std::vector<int>{3, 2};
    TFrmSelector s(bf, r, {});
    EXPECT_FALSE(s.KindBox()->isEnabled());
    EXPECT_EQ(Names(s), (std::vector<std::string>{"alps", "bay.jpg"})) << "a given list is taken as it is";
    s.RemoveRestrictions();
    EXPECT_EQ(s.KindBox()->currentIndex(), 3) << "a fixed kind stays";
    s.show();
    const QRect cell = s.Grid()->visualItemRect(s.Grid()->item(1, 2));
    // An item view takes a double click only after the press on the same cell.
    QTest::mouseClick(s.Grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(s.Grid()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(s.result(), QDialog::Accepted);
    EXPECT_EQ(s.SelectedEntries(), (std::vector<int>{2}));
}

// Each key typed filters the list, and an empty result is kept while typing. Enter in the pattern
// field calls the list step, which clears the pattern that found nothing and lists all three
// photos again, without accepting the dialog.
TEST_F(Selector, TypingFiltersAndEnterAppliesThePatternWithoutAccepting) {
    TFrmSelector s(bf, Photos(true), {});
    s.show();
    QTest::keyClicks(s.PatternEdit(), "^h");
    EXPECT_EQ(Names(s), (std::vector<std::string>{"hill.jpg"})) << "each key filters";
    QTest::keyClicks(s.PatternEdit(), "zz");
    EXPECT_EQ(s.RowCount(), 0) << "while typing, a pattern that finds nothing stays";
    EXPECT_EQ(s.PatternEdit()->text(), "^hzz");
    QTest::keyClick(s.PatternEdit(), Qt::Key_Return);
    EXPECT_TRUE(s.isVisible()) << "Enter in the pattern is not OK";
    EXPECT_EQ(s.RowCount(), 3) << "Enter applies the pattern: none found, so all are listed again";
}

// By default the first listed entry, number 1, starts selected. With SelectFirst false, nothing
// does, so pressing OK at once picks nothing.
TEST_F(Selector, NothingStartsSelectedWhereOkWouldDestroy) {
    TSelectorRequest r = Photos(true);
    TFrmSelector preselected(bf, r, {});
    EXPECT_EQ(preselected.SelectedEntries(), (std::vector<int>{1}));
    r.SelectFirst = false;
    TFrmSelector s(bf, r, {});
    EXPECT_TRUE(s.SelectedEntries().empty());
}

// "*x" is not a valid regular expression. List returns 0 and shows the LblMessage label.
TEST_F(Selector, BadPatternListsNothingAndSaysWhy) {
    TFrmSelector s(bf, Photos(), {});
    s.PatternEdit()->setText("*x");
    EXPECT_EQ(s.List(), 0);
    EXPECT_FALSE(s.findChild<QLabel*>("LblMessage")->isHidden());
}

// The name dialog lists the three kind 3 entries, and row 2 is hill.jpg, numbered 000004. Clicking
// row 1's name copies "bay.jpg" into the name field. Enter in that field accepts the dialog.
TEST_F(Selector, EntryNameDialogListsTheKindAndTakesAClickedName) {
    TEntryNameRequest r;
    r.Db = &db;
    r.Caption = "Save the map";
    r.ProposedName = "new map";
    r.Kind = 3;
    TFrmDbSaveDiag d(bf, r);
    EXPECT_EQ(d.windowTitle(), "Save the map");
    EXPECT_EQ(d.Name(), "new map");
    ASSERT_EQ(d.Grid()->rowCount(), 3);
    EXPECT_EQ(d.Grid()->item(2, 1)->text(), "000004");
    d.show();
    QTest::mouseClick(d.Grid()->viewport(), Qt::LeftButton, {},
                      d.Grid()->visualItemRect(d.Grid()->item(1, 2)).center());
    EXPECT_EQ(d.Name(), "bay.jpg");
    QTest::keyClick(d.NameEdit(), Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace velmora::test
