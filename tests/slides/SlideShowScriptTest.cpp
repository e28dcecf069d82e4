// Slide show scripts: the bytes written, what loading takes from a script
// and from the database, and storing the script as an entry.
#include <gtest/gtest.h>

#include "BlobHeaderFields.h"
#include "CatalogueFixture.h"
#include "DocumentNames.h"
#include "SlideShowScript.h"
#include "TBabelfish2000.h"

namespace velmora::test {
namespace {

TBlobHeader WithCaption(const std::string& caption) {
    TBlobHeader h;
    SetCaption(h, caption);
    return h;
}

struct SlideScriptTest : ::testing::Test {
    TCatalogueDB c;
    TBabelfish2000 bf{"Velmora"};

    // show is taken by value so that each call starts from the settings passed in, letting a test
    // see which fields parsing keeps.
    TSlideShow Parse(const std::string& script, TSlideShow show = {}) {
        ParseSlideShowScript(*c.db, bf, script, show);
        return show;
    }
};

TEST_F(SlideScriptTest, ScriptIsWrittenByteForByteAndSkipsEmptyRows) {
    TSlideShow show;
    show.Settings.Delay = 12;
    show.Settings.Loop = false;
    show.Settings.ShowTitles = true;
    show.Settings.Random = true;
    show.Settings.BackgroundColor = 0x00c0ffee;
    // A slide is written as its item id, padded to eight digits, a colon and its title. A missing
    // slide writes its script title (Lake), an id longer than eight digits is written in full, and
    // the empty row is left out.
    show.Rows = {{3, 12, "Beach", ""}, {}, {0, 7, "missing photo: Lake", "Lake"}, {1, 123456789, "Big", ""}};
    EXPECT_EQ(SlideShowScriptText(show),
              "/DELAY=12\r\n/AUTOMATIC=TRUE\r\n/LOOP=FALSE\r\n/GEOMAP=FALSE\r\n/SHOWTITLES=TRUE\r\n"
              "/ADJUSTSLDSIZE=FALSE\r\n/RANDOMSLIDES=TRUE\r\n/BKGNDCOLOR=00C0FFEE\r\n"
              "00000012:Beach\r\n00000007:Lake\r\n123456789:Big\r\n");
}

TEST_F(SlideScriptTest, SlidesTakeTheEntrysCurrentCaptionOrNameAndMissingOnesTheirScriptTitle) {
    c.SkipItemIdsTo(12);
    const int32_t beach = c.Add("beach.jpg", btPhoto, "x", WithCaption("Sunset at the beach"));
    const int32_t bare = c.Add("bare.jpg", btPhoto);
    ASSERT_EQ(beach, 12);
    // The script uses leading blanks, LF-only line ends and a blank line, which is skipped, so
    // five lines give four rows. Only the first colon splits a line, so "Lake: north" keeps its
    // colon.
    const TSlideShow show = Parse("00000012:Beach\r\n  " + std::to_string(bare) +
                                  ":old\r\n\r\n00000099:Lake: north\nno number\r\n");
    ASSERT_EQ(show.Rows.size(), 4u);
    // A found slide takes the entry's current caption instead of the script's Beach, and a photo
    // with no caption takes its file name.
    EXPECT_EQ(show.Rows[0], (TSlideRow{c.Number("beach.jpg"), 12, "Sunset at the beach", ""}));
    EXPECT_EQ(show.Rows[1].Title, "bare.jpg");
    // Id 99 has no entry, so the row keeps entry 0 and its script title.
    EXPECT_EQ(show.Rows[2], (TSlideRow{0, 99, "missing photo: Lake: north", "Lake: north"}));
    EXPECT_EQ(EntryNumberText(show.Rows[2].Entry), "00000000");
    EXPECT_EQ(show.Rows[3].Title, "missing photo: ");
    // A line without a number becomes an empty row whose missing-photo title is empty.
    EXPECT_TRUE(show.Rows[3].Empty());
    // A missing slide is written back as it was read.
    EXPECT_NE(SlideShowScriptText(show).find("00000099:Lake: north\r\n"), std::string::npos);
}

TEST_F(SlideScriptTest, OptionsReadAsSubstringsWithLoadDefaults) {
    TSlideShow before;
    before.Settings = {5, true, true, true, true, true, true, 0x123};
    struct Case {
        const char* Script;
        TSlideShowSettings Expected;
    };
    // A value counts as true only when it contains TRUE: "yes TRUE" turns its option on, while a
    // bare /LOOP or an empty value does not. An unreadable number or colour keeps the default, and
    // 99999999999 is clamped to 600.
    const Case cases[] = {
        // Automatic, loop and map go off and the delay is 10; the others keep the editor's.
        {"", {10, false, false, true, true, false, true, 0x123}},
        {"/DELAY=30\r\n/LOOP=TRUE\r\n/AUTOMATIC=TRUE\r\n/GEOMAP=TRUE\r\n", {30, true, true, true, true, true, true, 0x123}},
        {"/LOOP=FALSE\r\n/SHOWTITLES=\r\n/RANDOMSLIDES=FALSE\r\n/ADJUSTSLDSIZE=FALSE\r\n",
         {10, false, false, false, false, false, false, 0x123}},
        {"/LOOP\r\n/BKGNDCOLOR=00ff8000\r\n", {10, false, false, true, true, false, true, 0xff8000}},
        {"/DELAY=x\r\n/BKGNDCOLOR=zz\r\n", {10, false, false, true, true, false, true, 0x123}},
        {"/DELAY=99999999999\r\n/X/LOOP=yes TRUE\r\n", {600, false, true, true, true, false, true, 0x123}},
    };
    for (const Case& k : cases) EXPECT_EQ(Parse(k.Script, before).Settings, k.Expected) << k.Script;
}

TEST_F(SlideScriptTest, SaveReplacesOnlyASlideShowAndLoadRoundTrips) {
    const int32_t photo = c.Add("p.jpg", btPhoto, "x", WithCaption("Caption"));
    c.Add("Trip", btPhoto, "a photo");
    TSlideShow show;
    show.Settings.Delay = 3;
    show.Rows = {SlideRowOf(*c.db, c.db->FindItemId(photo))};
    // A photo already named Trip is not replaced; the slide show is added as a new entry with the
    // given date.
    const int n = SaveSlideShowScript(*c.db, show, "Trip", 45000.5);
    EXPECT_EQ(c.db->GetEntry(c.Number("Trip")).Tag, btPhoto) << "the photo named Trip stays first";
    const TGeoDBEntry e = c.db->GetEntry(n);
    EXPECT_EQ(e.Tag, btSlideShow);
    EXPECT_EQ(e.DateTime, 45000.5);

    TGeoDBEntry flagged = e;
    // The flag is set by hand to show that the second save updates the entry in place and keeps
    // its flags.
    flagged.StateFlags = 4;
    c.db->UpdateEntryRecord(n, flagged);
    show.Settings.Delay = 4;
    const int again = SaveSlideShowScript(*c.db, show, "Trip", 45001.0);
    EXPECT_EQ(again, n);
    EXPECT_EQ(c.db->GetEntry(n).StateFlags, 4u);
    // Only the one slide show entry exists after saving twice under the same name.
    EXPECT_EQ(SlideShowEntries(*c.db), std::vector<int>{n});

    TSlideShow loaded;
    ASSERT_TRUE(LoadSlideShowScript(*c.db, bf, n, loaded));
    EXPECT_EQ(loaded.Settings.Delay, 4);
    EXPECT_EQ(loaded.Rows, show.Rows);
    // A photo entry is not a script, so loading returns false and leaves loaded untouched, with
    // the delay still 4.
    EXPECT_FALSE(LoadSlideShowScript(*c.db, bf, c.Number("Trip"), loaded)) << "a photo is no script";
    EXPECT_EQ(loaded.Settings.Delay, 4);
}

TEST(SlideNames, DefaultNameAndBracketedTitle) {
    // The fraction in the argument is the time of day, so 2.5 formats with 12:00:00.
    EXPECT_EQ(DefaultSlideShowName(2.5), "Slide Show (1900-01-01 12:00:00)");
    EXPECT_EQ(BracketedTitle("Cap", "n.jpg"), "Cap");
    EXPECT_EQ(BracketedTitle("", "n.jpg"), "[n.jpg]");
    // With an empty caption the bracketed name is cut short: the 59 a's are kept, and the two
    // bytes after them are dropped together with the z rather than split.
    EXPECT_EQ(BracketedTitle("", std::string(59, 'a') + "\xc3\xa9z"), "[" + std::string(59, 'a') + "]");
}

}  // namespace
}  // namespace velmora::test
