// The state manager's list: which entries it lists, how edits mark rows,
// what saving writes (and never writes), and the question about unsaved
// edits.
#include <gtest/gtest.h>

#include "BlobHeaderFields.h"
#include "CatalogueFixture.h"
#include "KVL_GeoDB.h"
#include "ScriptedPrompt.h"
#include "StateManager.h"
#include "TBabelfish2000.h"

namespace velmora::test {
namespace {

// Builds a BLOB header that carries only a caption, which the manager then lists as the entry's
// title.
TBlobHeader Titled(const std::string& caption) {
    TBlobHeader header;
    SetCaption(header, caption);
    return header;
}

class StateManagerTest : public ::testing::Test {
protected:
    // Entries are numbered in the order they are added. Rows of a full list therefore have indexes
    // one less than these numbers, for example row 5 is entry 6, notes.txt.
    void SetUp() override {
        // Entry numbers 1..6.
        store.Add("IMG_0001.jpg", btPhoto, "a", Titled("Harbour at dawn"));
        store.Add("IMG_0002.JPG", btPhoto, "b", Titled("Old town"));
        // "alps" and "Danube" get no caption, so both list with the empty title, as the "^$" case
        // checks.
        store.Add("alps", btMapImg);
        store.AddPolygon("Danube", 0);
        store.Add("img_0003.jpg", btPhoto, "c", Titled("HARBOUR at night"));
        store.Add("notes.txt", btComment, "d", Titled("trip notes"));
        // Entry 1 starts with bits 0 and 1 set (0x3), so tests have a nonzero listed state to edit
        // and to compare against.
        WriteEntryStateFlags(db(), 1, 0x3);
    }
    TGeoDB& db() { return *store.db; }
    std::vector<std::string> ListedNames(const TStateManager& m) const {
        std::vector<std::string> names;
        for (const TStateRow& row : m.Rows()) names.push_back(row.Name);
        return names;
    }
    // Reads every entry by number, 1 to NumEntries, into copies. Tests can then compare whole
    // records before and after a save.
    std::vector<TGeoDBEntry> Records() {
        std::vector<TGeoDBEntry> records;
        for (int n = 1; n <= db().NumEntries(); ++n) records.push_back(db().GetEntry(n));
        return records;
    }

    TCatalogueDB store;
    // The translator is handed to SettleUnsavedChanges along with the prompt.
    TBabelfish2000 bf{"Velmora"};
};

// Both filters are regular expressions matched without regard to case: "harbour" matches "Harbour
// at dawn" and "HARBOUR at night". Rows keep entry order, not match order.
TEST_F(StateManagerTest, ListsMatchingNamesAndTitlesInEntryOrderIgnoringCase) {
    TStateManager m(db());
    struct TCase {
        const char* name;
        const char* title;
        std::vector<std::string> listed;
    };
    const TCase cases[] = {
        {".*", ".*", {"IMG_0001.jpg", "IMG_0002.JPG", "alps", "Danube", "img_0003.jpg", "notes.txt"}},
        {"img", ".*", {"IMG_0001.jpg", "IMG_0002.JPG", "img_0003.jpg"}},
        {"\\.jpg$", "harbour", {"IMG_0001.jpg", "img_0003.jpg"}},
        // Entries without a caption (no BLOB header, an empty one) have the
        // empty title.
        {".*", "^$", {"alps", "Danube"}},
        {"zzz", ".*", {}},
    };
    for (const TCase& c : cases) {
        EXPECT_TRUE(m.List(c.name, c.title)) << c.name << " / " << c.title;
        EXPECT_EQ(ListedNames(m), c.listed) << c.name << " / " << c.title;
    }
    ASSERT_TRUE(m.List(".*", ".*"));
    const TStateRow& first = m.Rows()[0];
    EXPECT_EQ(first.Entry, 1);
    EXPECT_EQ(first.Caption, "Harbour at dawn");
    EXPECT_EQ(first.Flags, 0x3u);
    // Flag(row, n) reads bit n of the row's Flags. 0x3 has bits 0 and 1 set, so bit 2 reads false.
    EXPECT_TRUE(m.Flag(0, 0) && m.Flag(0, 1));
    EXPECT_FALSE(m.Flag(0, 2));
    EXPECT_FALSE(m.Modified());
}

// List is filled first each time, so an invalid expression is seen to empty a list of six rows as
// well as to return false.
TEST_F(StateManagerTest, InvalidPatternListsNothing) {
    TStateManager m(db());
    for (const auto& [name, title] : {std::pair{"*a", ".*"}, std::pair{".*", "a]"}, std::pair{"[]", "[]"}}) {
        ASSERT_TRUE(m.List(".*", ".*"));
        EXPECT_FALSE(m.List(name, title)) << name << " / " << title;
        EXPECT_EQ(m.RowCount(), 0u);
    }
}

// Flag 2 is bit 0x4. Rows 0, 3 and 5 are IMG_0001.jpg (0x3 becomes 0x7), Danube and notes.txt.
// Save returns the number of records written and calls OnSaved once. Whole records are compared
// afterwards, so only StateFlags of those three entries may differ, and the caption in the header
// must survive.
TEST_F(StateManagerTest, CheckingFlagTwoInThreeRowsChangesExactlyThoseRecords) {
    const auto before = Records();
    TStateManager m(db());
    int saved = 0;
    m.OnSaved = [&] { ++saved; };
    ASSERT_TRUE(m.List(".*", ".*"));
    m.Apply({0, 3, 5}, 2, TFlagEdit::feCheck);  // a photo, the polygon, the comment
    EXPECT_TRUE(m.Modified());
    EXPECT_EQ(m.Save(), 3);
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(m.Modified());

    const auto after = Records();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        TGeoDBEntry expected = before[i];
        if (i == 0 || i == 3 || i == 5) expected.StateFlags |= 0x4;
        EXPECT_EQ(after[i], expected) << "entry " << i + 1;
    }
    TBlobHeader header;
    ASSERT_TRUE(db().ReadBlobHeader(1, header));
    EXPECT_EQ(Caption(header), "Harbour at dawn");
}

TEST_F(StateManagerTest, DiscardedEditsWriteNothing) {
    const auto before = Records();
    TStateManager m(db());
    int saved = 0;
    m.OnSaved = [&] { ++saved; };
    ASSERT_TRUE(m.List(".*", ".*"));
    m.Apply({0, 1, 2}, 2, TFlagEdit::feCheck);
    // Discard puts the listed flags back, so row 0 returns to 0x3. A Save with nothing changed
    // then writes 0 records and does not call OnSaved.
    m.Discard();
    EXPECT_FALSE(m.Modified());
    EXPECT_EQ(m.Rows()[0].Flags, 0x3u);
    EXPECT_EQ(m.Save(), 0);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(Records(), before);
}

TEST_F(StateManagerTest, CheckUncheckAndInvert) {
    // Entry 2 gets bit 31 and bit 2, so inverting bit 31 is tested in both directions.
    WriteEntryStateFlags(db(), 2, 0x80000004);
    TStateManager m(db());
    ASSERT_TRUE(m.List(".*", ".*"));
    struct TCase {
        TFlagEdit edit;
        int flag;
        uint32_t first, second;  // rows 0 (0x3) and 1 (0x80000004) afterwards
    };
    const TCase cases[] = {
        {TFlagEdit::feCheck, 2, 0x7, 0x80000004},   {TFlagEdit::feUncheck, 2, 0x3, 0x80000000},
        {TFlagEdit::feInvert, 31, 0x80000003, 0x4}, {TFlagEdit::feInvert, 0, 0x2, 0x80000005},
        {TFlagEdit::feCheck, 32, 0x3, 0x80000004},  // no such flag
        {TFlagEdit::feCheck, -1, 0x3, 0x80000004},
    };
    for (const TCase& c : cases) {
        // Each case starts from the listed flags again. Row 99 lies beyond the six rows and must
        // be ignored, and row 2 is not in the index list, so it keeps 0. Example: inverting bit 31
        // turns 0x3 into 0x80000003 and 0x80000004 into 0x4. Flags 32 and -1 lie outside 0 to 31
        // and change nothing.
        m.Discard();
        m.Apply({0, 1, 99}, c.flag, c.edit);
        EXPECT_EQ(m.Rows()[0].Flags, c.first) << "flag " << c.flag;
        EXPECT_EQ(m.Rows()[1].Flags, c.second) << "flag " << c.flag;
        EXPECT_EQ(m.Rows()[2].Flags, 0u);
    }
}

TEST_F(StateManagerTest, EditBackToTheListedValueStillCountsAsAChange) {
    TStateManager m(db());
    ASSERT_TRUE(m.List(".*", ".*"));
    // The flag ends where it was listed (0x3), yet row 0 stays marked Changed. Row 1, which was
    // not touched, does not.
    m.SetFlag(0, 0, false);
    m.SetFlag(0, 0, true);
    EXPECT_TRUE(m.Modified());
    EXPECT_TRUE(m.Rows()[0].Changed);
    EXPECT_FALSE(m.Rows()[1].Changed);
}

// Deleting an entry moves the last one into its number; flags of a row must
// follow its document, not the number it had when listed.
TEST_F(StateManagerTest, SaveFollowsEntriesThatMovedAndSkipsDeletedOnes) {
    TStateManager m(db());
    ASSERT_TRUE(m.List(".*", ".*"));
    m.SetFlag(1, 7, true);  // IMG_0002.JPG, entry 2
    m.SetFlag(5, 8, true);  // notes.txt, entry 6
    // After the delete, IMG_0002.JPG is gone and notes.txt takes number 2. Save must skip the lost
    // row, so it writes 1 record, and that record is bit 8 (0x100) on notes.txt at its new number.
    db().DeleteEntry(2);    // notes.txt becomes entry 2
    EXPECT_EQ(m.Save(), 1);
    ASSERT_EQ(store.Number("notes.txt"), 2);
    for (int n = 1; n <= db().NumEntries(); ++n) {
        const TGeoDBEntry e = db().GetEntry(n);
        EXPECT_EQ(e.StateFlags, e.Name == "notes.txt"      ? 0x100u
                                : e.Name == "IMG_0001.jpg" ? 0x3u
                                                           : 0u)
            << e.Name;
    }
}

TEST_F(StateManagerTest, FailedWriteKeepsTheEditsForAnotherTry) {
    TStateManager m(db());
    ASSERT_TRUE(m.List(".*", ".*"));
    m.Apply({4}, 9, TFlagEdit::feCheck);
    // The next write through the store's file system fails. Save throws EInOutError and the row
    // keeps its Changed mark. A second Save then writes bit 9 (0x200) to entry 5, img_0003.jpg.
    store.fs.FailAt(store.fs.MutationCount() + 1, TFaultKind::fkIoError);
    EXPECT_THROW(m.Save(), EInOutError);
    EXPECT_TRUE(m.Modified());
    EXPECT_TRUE(m.Rows()[4].Changed);
    EXPECT_EQ(m.Save(), 1);
    EXPECT_EQ(db().GetEntry(5).StateFlags, 1u << 9);
}

TEST_F(StateManagerTest, UnsavedEditsAskBeforeLeaving) {
    const std::string question = "Changes of document states not saved. Do you want to save them ?";
    struct TCase {
        int answer;
        bool leaves;
        uint32_t stored;  // entry 3 afterwards
        bool modified;
    };
    const TCase cases[] = {{mrYes, true, 0x10, false}, {mrNo, true, 0, false}, {mrCancel, false, 0, true}};
    for (const TCase& c : cases) {
        // The Yes round writes 0x10 to entry 3, and each new manager lists from the database, so
        // each round starts by resetting the entry to 0.
        WriteEntryStateFlags(db(), 3, 0);
        TStateManager m(db());
        int saved = 0;
        m.OnSaved = [&] { ++saved; };
        ASSERT_TRUE(m.List(".*", ".*"));
        TScriptedPrompt quiet;
        EXPECT_TRUE(m.SettleUnsavedChanges(quiet, bf)) << "no edits, no question";
        EXPECT_TRUE(quiet.Asked().empty());

        m.SetFlag(2, 4, true);
        TScriptedPrompt prompt;
        // Yes saves bit 4 (0x10) to entry 3, "alps", and leaves. No drops the edit and leaves.
        // Cancel keeps the edit and stays. Each answer asks exactly one question with the three
        // buttons.
        prompt.AnswerMessage(c.answer);
        EXPECT_EQ(m.SettleUnsavedChanges(prompt, bf), c.leaves) << c.answer;
        ASSERT_EQ(prompt.Asked().size(), 1u);
        const TMessageRequest& asked = prompt.Asked()[0].Message;
        EXPECT_EQ(asked.Text, question);
        EXPECT_EQ(asked.Buttons, (TMsgDlgButtons{mbYes, mbNo, mbCancel}));
        EXPECT_EQ(db().GetEntry(3).StateFlags, c.stored) << c.answer;
        EXPECT_EQ(saved, c.answer == mrYes ? 1 : 0);
        EXPECT_EQ(m.Modified(), c.modified) << c.answer;
        EXPECT_EQ(m.Flag(2, 4), c.answer != mrNo) << "No drops the edit, Cancel keeps it";
    }
}

// A name is hidden under the defined-flags choice when, ignoring case and surrounding whitespace,
// it equals "undefined" or the given translation. That hides " UNDEFINED " and "Undefined\t".
// "undefiniert" is hidden only when the translation matches it, and "not undefined" is never
// hidden. Choice kFirstFlagChoice + n shows only flag n, while -1 and kFirstFlagChoice + 32 show
// all 32.
TEST(StateFlagColumns, ChoiceShowsAllDefinedOrOneFlag) {
    TStateFlagNames names;
    names.fill("undefined");
    names[0] = "Publish It";
    names[1] = "Photo Album";
    names[2] = " UNDEFINED ";
    names[3] = "Undefined\t";
    names[4] = "undefiniert";
    names[5] = "Printed";
    names[6] = "not undefined";
    const auto shown = [&](int choice, std::string_view undefinedTranslation) {
        std::vector<int> flags;
        const auto visible = VisibleFlagColumns(choice, names, undefinedTranslation);
        for (int i = 0; i < kStateFlagCount; ++i)
            if (visible[size_t(i)]) flags.push_back(i);
        return flags;
    };
    EXPECT_EQ(shown(kDefinedFlagsChoice, "undefined"), (std::vector<int>{0, 1, 4, 5, 6}));
    EXPECT_EQ(shown(kDefinedFlagsChoice, "Undefiniert"), (std::vector<int>{0, 1, 5, 6}));
    EXPECT_EQ(shown(kAllFlagsChoice, "undefined").size(), 32u);
    EXPECT_EQ(shown(kFirstFlagChoice + 3, "undefined"), (std::vector<int>{3}));
    EXPECT_EQ(shown(kFirstFlagChoice + 31, "undefined"), (std::vector<int>{31}));
    EXPECT_EQ(shown(-1, "undefined").size(), 32u) << "no choice yet";
    EXPECT_EQ(shown(kFirstFlagChoice + 32, "undefined").size(), 32u);

    TBabelfish2000 bf("Velmora");
    bf.LoadTranslations("[all flags]=alle|$$[all defined flags]=definierte|$$");
    // The list holds the two fixed items, translated, followed by the 32 flag names: 2 + 32 = 34
    // items.
    const auto items = ColumnChoiceItems(names, bf);
    ASSERT_EQ(items.size(), 34u);
    EXPECT_EQ(items[0], "alle");
    EXPECT_EQ(items[1], "definierte");
    EXPECT_EQ(items[2], "Publish It");
    EXPECT_EQ(items[33], "undefined");
}

TEST(WriteEntryStateFlags, ChangesOnlyTheFlags) {
    TCatalogueDB store;
    store.Add("a.jpg", btPhoto, "x", Titled("A"));
    const TGeoDBEntry before = store.db->GetEntry(1);
    EXPECT_TRUE(WriteEntryStateFlags(*store.db, 1, 0xA5));
    TGeoDBEntry expected = before;
    expected.StateFlags = 0xA5;
    EXPECT_EQ(store.db->GetEntry(1), expected);
    // False is returned for numbers outside 1 to NumEntries (2 with one entry, or 0) and for a
    // TGeoDB that was never opened.
    EXPECT_FALSE(WriteEntryStateFlags(*store.db, 2, 1));
    EXPECT_FALSE(WriteEntryStateFlags(*store.db, 0, 1));
    TGeoDB closed;
    EXPECT_FALSE(WriteEntryStateFlags(closed, 1, 1));
}

}  // namespace
}  // namespace velmora::test
