// The editor's slide list under drag and drop, the available photos and the
// picking dialog's filter.
#include <gtest/gtest.h>

#include "BlobHeaderFields.h"
#include "CatalogueFixture.h"
#include "SlideList.h"
#include "TGrep.h"

namespace velmora::test {
namespace {

// Each row gets its entry number, item id entry+100, title "t" plus the entry, and an empty last
// field, so Entries can read the order back.
std::vector<TSlideRow> Rows(std::initializer_list<int> entries) {
    std::vector<TSlideRow> out;
    for (int e : entries) out.push_back({e, e + 100, "t" + std::to_string(e), ""});
    return out;
}

std::vector<int> Entries(const std::vector<TSlideRow>& rows) {
    std::vector<int> out;
    for (const TSlideRow& r : rows) out.push_back(r.Entry);
    return out;
}

TEST(SlideListEdit, DropInsertsKeepsOrderAppendsBelowAndRemovesEmptyRows) {
    std::vector<TSlideRow> list = Rows({1, 2, 3, 4, 5});
    // Inserting at 1 puts the new rows before the old second row, in the order they were given.
    InsertSlides(list, 1, Rows({7, 8, 9}));
    EXPECT_EQ(Entries(list), (std::vector<int>{1, 7, 8, 9, 2, 3, 4, 5}));
    // An index past the end appends the rows.
    InsertSlides(list, 99, Rows({6}));
    EXPECT_EQ(Entries(list).back(), 6);
    // When the list is a single empty row, inserting replaces it instead of keeping it.
    std::vector<TSlideRow> fresh(1);  // a new show's one empty row
    InsertSlides(fresh, 0, Rows({4}));
    EXPECT_EQ(Entries(fresh), std::vector<int>{4});
}

TEST(SlideListEdit, MoveShiftsTheRowsBetweenAndDeleteTakesAnyOrder) {
    struct Case {
        size_t From, To;
        std::vector<int> Expected;
    };
    // MoveSlide takes out the row at From and puts it at To in the shortened list. For example, 0
    // to 3 gives 2,3,4,1,5, and a To past the end moves the row to the back.
    const Case cases[] = {{0, 3, {2, 3, 4, 1, 5}}, {4, 1, {1, 5, 2, 3, 4}}, {2, 2, {1, 2, 3, 4, 5}}, {1, 99, {1, 3, 4, 5, 2}}};
    for (const Case& k : cases) {
        std::vector<TSlideRow> list = Rows({1, 2, 3, 4, 5});
        MoveSlide(list, k.From, k.To);
        EXPECT_EQ(Entries(list), k.Expected) << k.From << "->" << k.To;
    }
    std::vector<TSlideRow> block = Rows({1, 2, 3, 4, 5});
    // Indexes 3 and 0 (entries 4 and 1) move as one block in list order, so 1,4 lands at index 1
    // of the remaining 2,3,5, giving 2,1,4,3,5.
    MoveSlides(block, {3, 0}, 1);
    EXPECT_EQ(Entries(block), (std::vector<int>{2, 1, 4, 3, 5}));
    std::vector<TSlideRow> list = Rows({1, 2, 3, 4, 5});
    // The duplicate index 3 and the out-of-range 17 are ignored, so only rows 0 and 3 go.
    DeleteSlides(list, {3, 0, 3, 17});
    EXPECT_EQ(Entries(list), (std::vector<int>{2, 3, 5}));
    EXPECT_TRUE(SlideListUsable(list));
    // A row for a missing photo (entry 0) makes the list unusable, and so does an empty list.
    list.insert(list.begin(), TSlideRow{0, 9, "missing photo: x", "x"});
    EXPECT_FALSE(SlideListUsable(list));
    EXPECT_FALSE(SlideListUsable({}));
}

// The catalogue list holds four photos and one map image. gone.jpg is deleted from the database
// but stays in the list, and city.jpg carries a state flag whose text is set here.
struct PickingTest : ::testing::Test {
    TCatalogueDB c;
    std::vector<TThumbRecord> catalogue;
    TStateFlagNames names;

    void SetUp() override {
        // Flag texts default to "undefined", so only names[1] can match "album".
        names.fill("undefined");
        names[1] = "Photo Album";
        AddPhoto("harbour.jpg", "Boats", "sea");
        AddPhoto("forest.jpg", "", "trees moss");
        AddPhoto("gone.jpg", "", "");
        const int32_t album = AddPhoto("city.jpg", "Town hall", "");
        TGeoDBEntry e = c.db->GetEntry(c.db->FindItemId(album));
        // StateFlags 2 sets the flag whose text is names[1], so the filter finds city.jpg through
        // "album".
        e.StateFlags = 2;
        c.db->UpdateEntryRecord(c.db->FindItemId(album), e);
        // gone.jpg leaves the database while its catalogue record remains, so the result lists
        // must skip it.
        c.db->DeleteEntry(c.Number("gone.jpg"));
        // A catalogue record that is no photo is never offered for picking.
        const int32_t map = c.Add("map.jpg", btMapImg, "m");
        catalogue.push_back({"map.jpg", map, 0, 1, 1});
    }
    // Each photo goes into both the database and the catalogue list, and the results follow the
    // list's order.
    int32_t AddPhoto(const std::string& name, const std::string& caption, const std::string& keywords) {
        TBlobHeader h;
        SetCaption(h, caption);
        SetKeywords(h, keywords);
        const int32_t id = c.Add(name, btPhoto, "x", h);
        catalogue.push_back({name, id, 0, 1, 1});
        return id;
    }
    std::vector<std::string> Picked(const std::string& pattern) {
        std::vector<std::string> out;
        for (const TAvailablePhoto& p : PickableSlides(*c.db, catalogue, pattern, names)) out.push_back(p.Name);
        return out;
    }
};

// An empty caption falls back to the bracketed file name, and result positions count only photos
// still in the database.
TEST_F(PickingTest, AvailablePhotosFollowTheCatalogueAndSkipDeletedPhotos) {
    const std::vector<TAvailablePhoto> photos = AvailablePhotos(*c.db, catalogue);
    ASSERT_EQ(photos.size(), 4u);
    EXPECT_EQ(photos[0].Title, "Boats");
    EXPECT_EQ(photos[1].Title, "[forest.jpg]");
    EXPECT_EQ(photos[2].Name, "city.jpg");
    EXPECT_EQ(photos[2].Entry, c.Number("city.jpg"));
    const TSlideRow row = SlideRowOf(photos[1]);
    EXPECT_EQ(row.ItemId, photos[1].ItemId);
    EXPECT_EQ(row.Title, "[forest.jpg]");
    // The status line is two blanks, the item id text, two blanks, the bracketed name, two blanks
    // and the caption.
    EXPECT_EQ(PickedSlideStatus(photos[0]), "  " + ItemIdText(photos[0].ItemId) + "  [harbour.jpg]  Boats");
}

TEST_F(PickingTest, FilterSearchesNameCaptionFlagTextAndKeywordsIgnoringCase) {
    // The pattern is matched ignoring case against the name, caption, flag text and keywords, with
    // $ and + working as in regular expressions. hall$ anchors at the end of "Town hall", and mos+
    // finds "moss" among the keywords.
    EXPECT_EQ(Picked(""), (std::vector<std::string>{"harbour.jpg", "forest.jpg", "city.jpg"}));
    EXPECT_EQ(Picked("HARB"), std::vector<std::string>{"harbour.jpg"});
    EXPECT_EQ(Picked("hall$"), std::vector<std::string>{"city.jpg"});
    EXPECT_EQ(Picked("album"), std::vector<std::string>{"city.jpg"});
    EXPECT_EQ(Picked("mos+"), std::vector<std::string>{"forest.jpg"});
    // The map record is never offered, even though its name matches.
    EXPECT_TRUE(Picked("map").empty());
    EXPECT_THROW(Picked("*x"), EKVLStringlError);
}

}  // namespace
}  // namespace velmora::test
