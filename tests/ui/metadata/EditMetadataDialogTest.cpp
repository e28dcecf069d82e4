// The metadata dialog: what it shows for each sort of entry, its buttons,
// the editing keys, and what OK writes.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimeEdit>

#include "BlobHeaderFields.h"
#include "KVL_GeoDB.h"
#include "LanguageFiles.h"
#include "MemFileSystem.h"
#include "ScriptedPrompt.h"
#include "ScriptedSelect.h"
#include "ShellFixture.h"
#include "TFrmEditMetadata.h"
#include "TextEditKeys.h"

namespace velmora::test {
namespace {

// Entries are added in a fixed order, so they are 1 and 2 for the photos, 3 for the system blob
// and 4 for the road polygon, and the tests open them by these numbers. The header object is
// reused, so the second photo keeps the first photo's meta text. Only its caption and keywords are
// replaced.
class EditMetadataDialog : public ::testing::Test {
protected:
    void SetUp() override {
        LoadLanguageFile(bf, SourceDir() + "data/velmora.language.english");
        db.SetDBName("/db/meta.kvlgds");
        TMemoryStream bytes;
        bytes.Data.assign(8, 0);
        TEntryFields photo;
        photo.Tag = 3;
        photo.StateFlags = 3;
        photo.DateTime = 45000.5;
        photo.LowLat = 48.5f;
        TBlobHeader header;
        SetCaption(header, "Harbour");
        SetKeywords(header, "boats");
        SetMetaText(header, "<2=x>");
        db.AddBlobFromStream("IMG_0001.jpg", bytes, photo, header);
        SetCaption(header, "Old town");
        SetKeywords(header, "roofs");
        db.AddBlobFromStream("IMG_0002.jpg", bytes, photo, header);
        TEntryFields system;
        system.Tag = 7;
        db.AddBlobFromStream("$stateflags$.sys", bytes, system, TBlobHeader{});
        TEntryFields road;
        road.ItemType = 5;
        db.AddData("A8", TgdbPolygon{{1, 2}, {3, 4}}, 0, road, TBlobHeader{}, nullptr, 0, false);
        // DefAuthor is shown in brackets when an entry names no author. The names given to flag
        // bits 0 and 1 are listed for flags 3.
        context.DefAuthor = "Me";
        context.FlagDisplayMode = 1;
        context.FlagNames[0] = "Publish It";
        context.FlagNames[1] = "Photo Album";
        // The lambda reads clipboard when it is called, not when the context is built, so a test
        // sets clipboard just before PasteClick.
        context.ClipboardText = [this] { return clipboard; };
    }
    // The dialog is shown so that the isVisible checks in the tests can report true; widgets of a
    // hidden window never do.
    std::unique_ptr<TFrmEditMetadata> Open(int n) {
        auto dialog = std::make_unique<TFrmEditMetadata>(bf, prompt, select, db, context);
        EXPECT_TRUE(dialog->Load(n));
        dialog->show();
        return dialog;
    }
    template <class T>
    T* Child(QWidget& w, const char* name) {
        T* child = w.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    TBabelfish2000 bf{"Velmora"};
    TMemFileSystem fs;
    TGeoDB db{"GeoDB1", fs};
    TScriptedPrompt prompt;
    TScriptedSelect select;
    TMetadataDialogContext context;
    std::string clipboard;
};

// The id is printed as eight digits, and the author field shows the default author in brackets.
// Kind item 9 is disabled for a photo.
TEST_F(EditMetadataDialog, ShowsAPhotoWithItsDefaultAuthorAndOnePosition) {
    auto d = Open(1);
    EXPECT_EQ(Child<QLabel>(*d, "LblItemId")->text(), "00000001");
    EXPECT_EQ(Child<QComboBox>(*d, "CBoxKind")->currentText(), "Photo");
    EXPECT_EQ(Child<QLineEdit>(*d, "EdAuthor")->text(), "(Me)");
    EXPECT_EQ(Child<QLineEdit>(*d, "EdState")->text(), "00000003:  Publish It; Photo Album");
    EXPECT_TRUE(Child<QWidget>(*d, "PanLowerLeft")->isVisible());
    EXPECT_FALSE(Child<QWidget>(*d, "PanUpperRight")->isVisible()) << "a photo is a point";
    EXPECT_TRUE(Child<QDateEdit>(*d, "DateEdit")->isVisible());
    auto* kinds = qobject_cast<QStandardItemModel*>(Child<QComboBox>(*d, "CBoxKind")->model());
    EXPECT_FALSE(kinds->item(9)->isEnabled()) << "a photo cannot become a border";
    // Changing the kind changes the coordinates shown.
    d->KindChanged(0);
    EXPECT_TRUE(Child<QWidget>(*d, "PanUpperRight")->isVisible());
    EXPECT_FALSE(Child<QDoubleSpinBox>(*d, "SpinAltitude")->isVisible());
}

// The date button switches the date to unknown and hides the pickers. Pasting parses lat, long and
// height from the clipboard text into the coordinate and altitude fields.
TEST_F(EditMetadataDialog, OkWritesEveryField) {
    auto d = Open(1);
    Child<QLineEdit>(*d, "EdName")->setText("Harbour.jpg");
    Child<QPlainTextEdit>(*d, "MemoKeywords")->setPlainText("alps\nsnow");
    Child<QLineEdit>(*d, "EdAuthor")->setText("Bob <b>");
    d->DateButtonClick();
    EXPECT_FALSE(Child<QDateEdit>(*d, "DateEdit")->isVisible());
    EXPECT_EQ(Child<QPushButton>(*d, "BtnDate")->text(), "Date unknown, click to set it");
    clipboard = "lat=48.117300;long=11.516667;height=545.000000";
    d->PasteClick(0);
    EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(*d, "SpinAltitude")->value(), 545.0);
    d->accept();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    const TGeoDBEntry e = db.GetEntry(1);
    EXPECT_EQ(e.Name, "Harbour.jpg");
    EXPECT_EQ(e.DateTime, kDateUnknown);
    EXPECT_FLOAT_EQ(e.LowLat, 48.1173f);
    EXPECT_FLOAT_EQ(e.LowLong, 11.516667f);
    EXPECT_FLOAT_EQ(e.Altitude, 545.0f);
    TBlobHeader header;
    ASSERT_TRUE(db.ReadBlobHeader(1, header));
    // The keyword lines are joined with no separator, so "alps\nsnow" is stored as "alpssnow".
    EXPECT_EQ(Keywords(header), "alpssnow");
    // The author is escaped and appended as a <1=…> item after the meta text already there, which
    // keeps the <2=x> item.
    EXPECT_EQ(MetaText(header), "<2=x><1=Bob &lt;b&gt;>");
    EXPECT_EQ(Caption(header), "Harbour") << "untouched fields stay";
    // Reopened, the unknown date hides the pickers.
    auto again = Open(1);
    EXPECT_FALSE(Child<QDateEdit>(*again, "DateEdit")->isVisible());
    again->DateButtonClick();
    EXPECT_TRUE(Child<QTimeEdit>(*again, "TimeEdit")->isVisible()) << "setting starts at the current time";
}

// Here EditFlags stands in for the flag editor: it checks the entry's name and reports the new
// flags 0x11. The field then shows the value as $-prefixed hex, not the "number: names" form used
// when the dialog loads.
TEST_F(EditMetadataDialog, ButtonsForFlagsPasteClearAndCopiedTexts) {
    auto d = std::make_unique<TFrmEditMetadata>(bf, prompt, select, db, [&] {
        TMetadataDialogContext c = context;
        c.EditFlags = [](uint32_t& flags, const std::string& name) {
            EXPECT_EQ(name, "IMG_0001.jpg");
            flags = 0x11;
            return true;
        };
        return c;
    }());
    ASSERT_TRUE(d->Load(1));
    d->StateButtonClick();
    EXPECT_EQ(Child<QLineEdit>(*d, "EdState")->text(), "$00000011");
    clipboard = "no position";
    // A position that cannot be read from the clipboard brings up a message. The queued mrOk
    // answers it.
    prompt.AnswerMessage(mrOk);
    d->PasteClick(1);
    ASSERT_EQ(prompt.MessageTexts().size(), 1u);
    EXPECT_EQ(prompt.MessageTexts()[0], bf.Translate("MSG_CLIPBD_INVALID_POSDATA"));
    Child<QDoubleSpinBox>(*d, "SpinLowLat")->setValue(10);
    d->ClearClick(0);
    EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(*d, "SpinLowLat")->value(), 0.0);
    // Copying texts offers only the entries of the same item type, 2 and 3, and takes the caption
    // and keywords of the chosen entry 2.
    select.Selections.push_back({2});
    d->CopyTextsClick();
    ASSERT_EQ(select.Chooser.size(), 1u);
    EXPECT_EQ(select.Chooser[0].Title, "Please select a database entry");
    ASSERT_TRUE(select.Chooser[0].Entries);
    EXPECT_EQ(*select.Chooser[0].Entries, std::vector<int>({2, 3})) << "entries of the same item type";
    EXPECT_EQ(Child<QPlainTextEdit>(*d, "MemoCaption")->toPlainText(), "Old town");
    EXPECT_EQ(Child<QPlainTextEdit>(*d, "MemoKeywords")->toPlainText(), "roofs");
    d->accept();
    EXPECT_EQ(db.GetEntry(1).StateFlags, 0x11u);
}

// For the road polygon the caption is read-only, only one corner is shown and text copying is off.
// The system entry shows no coordinates and does not let its author be edited.
TEST_F(EditMetadataDialog, PolygonsAndSystemDataKeepWhatTheyCannotChange) {
    auto road = Open(4);
    EXPECT_EQ(Child<QComboBox>(*road, "CBoxKind")->currentText(), "Road");
    EXPECT_TRUE(Child<QPlainTextEdit>(*road, "MemoCaption")->isReadOnly());
    EXPECT_FALSE(Child<QWidget>(*road, "PanUpperRight")->isVisible());
    EXPECT_FALSE(Child<QPushButton>(*road, "BtnCopyTexts")->isEnabled());
    auto system = Open(3);
    EXPECT_FALSE(Child<QWidget>(*system, "PanLowerLeft")->isVisible());
    EXPECT_TRUE(Child<QLineEdit>(*system, "EdAuthor")->isReadOnly());
    // An empty name is refused and nothing is written.
    Child<QLineEdit>(*system, "EdName")->setText("");
    prompt.AnswerMessage(mrOk);
    system->accept();
    EXPECT_NE(system->result(), QDialog::Accepted);
    EXPECT_EQ(db.GetEntry(3).Name, "$stateflags$.sys");
}

// Return typed in the comment box accepts the whole dialog instead of adding a line, and the typed
// text is written.
TEST_F(EditMetadataDialog, EnterInAMultiLineFieldIsOk) {
    auto d = Open(2);
    QPlainTextEdit* comment = Child<QPlainTextEdit>(*d, "MemoComment");
    comment->setFocus();
    QTest::keyClicks(comment, "calm");
    QTest::keyClick(comment, Qt::Key_Return);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    TBlobHeader header;
    ASSERT_TRUE(db.ReadBlobHeader(2, header));
    EXPECT_EQ(Comment(header), "calm");
}

// Going by the rows, A and F move a word left or right; at 7, A goes to 0 and F skips ", " to 13.
// S and D move one character and stop at either end. Q followed by S or D goes to the start or
// end. G deletes the character at the cursor, and T deletes from the cursor up to the next word,
// so "alpine lake" at 2 becomes "al lake".
TEST(TextEditKeys, MoveAndDeleteByWordsAndCharacters) {
    struct TCase {
        const char* Text;
        int Cursor;
        std::vector<int> Keys;
        const char* Result;
        int ResultCursor;
    };
    const TCase cases[] = {
        {"alpine lake, 2024", 9, {Qt::Key_A}, "alpine lake, 2024", 7},
        {"alpine lake, 2024", 7, {Qt::Key_A}, "alpine lake, 2024", 0},
        {"alpine lake, 2024", 2, {Qt::Key_F}, "alpine lake, 2024", 7},
        {"alpine lake, 2024", 7, {Qt::Key_F}, "alpine lake, 2024", 13},
        {"abc", 1, {Qt::Key_S}, "abc", 0},
        {"abc", 0, {Qt::Key_S}, "abc", 0},
        {"abc", 3, {Qt::Key_D}, "abc", 3},
        {"abc def", 4, {Qt::Key_Q, Qt::Key_S}, "abc def", 0},
        {"abc def", 1, {Qt::Key_Q, Qt::Key_D}, "abc def", 7},
        {"abc", 1, {Qt::Key_G}, "ac", 1},
        {"alpine lake", 2, {Qt::Key_T}, "al lake", 2},
        {"alpine  lake", 6, {Qt::Key_T}, "alpinelake", 6},
    };
    for (const TCase& c : cases) {
        TEditKeyState s;
        s.Text = c.Text;
        s.Cursor = c.Cursor;
        for (int key : c.Keys) EXPECT_TRUE(ApplyEditKey(key, s));
        EXPECT_EQ(s.Text.toStdString(), c.Result) << c.Text << " at " << c.Cursor;
        EXPECT_EQ(s.Cursor, c.ResultCursor) << c.Text << " at " << c.Cursor;
    }
    // A key outside the handled set is reported as unhandled.
    TEditKeyState s;
    EXPECT_FALSE(ApplyEditKey(Qt::Key_B, s));
}

}  // namespace
}  // namespace velmora::test
