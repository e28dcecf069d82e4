// What the main window's photo strips show: marks, pictures, caption lines,
// the slide a photo scrolls to, the panel caption and the hint lines.
#include <stdlib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BlobHeaderFields.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "KVL_GeoDB.h"
#include "PhotoStrips.h"
#include "ThumbLayout.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Each case leaves out one property or sets one flag value and lists which catalogue modes mark
// the photo. The map strip is asked with every mode and must give the seventh value each time, so
// on the map the mode plays no part.
TEST(PhotoStrips, MarksPerModeAndStrip) {
    struct TCase {
        const char* What;
        float Lat, Long;
        uint32_t Flags;
        const char* Caption;
        const char* Keywords;
        // marked in catalogue modes 0..5, then on the map strip
        std::array<bool, 7> Marked;
    };
    // Read across the cases: mode 0 marks none of them, mode 1 a photo whose latitude and
    // longitude are both 0 (latitude 0 alone is not enough), mode 2 an empty caption, mode 3 empty
    // keywords, mode 4 the flag value 2, and mode 5 each of the non-zero flag values 2, 1 and
    // 0x80000000.
    const TCase cases[] = {
        {"complete photo", 47, 11, 0, "t", "k", {false, false, false, false, false, false, false}},
        {"no position", 0, 0, 0, "t", "k", {false, true, false, false, false, false, true}},
        {"only latitude 0", 0, 11, 0, "t", "k", {false, false, false, false, false, false, false}},
        {"no title", 47, 11, 0, "", "k", {false, false, true, false, false, false, false}},
        {"no keywords", 47, 11, 0, "t", "", {false, false, false, true, false, false, false}},
        {"album bit", 47, 11, 2, "t", "k", {false, false, false, false, true, true, false}},
        {"published only", 47, 11, 1, "t", "k", {false, false, false, false, false, true, false}},
        {"other bit", 47, 11, 0x80000000u, "t", "k", {false, false, false, false, false, true, false}},
    };
    // Entry and header are built fresh per case, so no field carries over from one case into the
    // next.
    for (const TCase& c : cases) {
        TGeoDBEntry e;
        e.LowLat = c.Lat;
        e.LowLong = c.Long;
        e.StateFlags = c.Flags;
        TBlobHeader h;
        SetCaption(h, c.Caption);
        SetKeywords(h, c.Keywords);
        // Mode numbers 0 up to kMarkModeCount - 1 index the first entries of Marked.
        for (int mode = 0; mode < kMarkModeCount; ++mode)
            EXPECT_EQ(SlideMarked(TPhotoStrip::Catalogue, mode, e, &h), c.Marked[size_t(mode)])
                << c.What << ", mode " << mode;
        for (int mode = 0; mode < kMarkModeCount; ++mode)
            EXPECT_EQ(SlideMarked(TPhotoStrip::Map, mode, e, &h), c.Marked[6]) << c.What << ", map strip";
        // A mode number past the known ones marks nothing, even for cases that other modes mark.
        EXPECT_FALSE(SlideMarked(TPhotoStrip::Catalogue, 6, e, &h)) << "unknown mode";
        // With a null header the title-missing mode gives no mark, even for the "no title" case
        // that it marks when that case's header with the empty caption is passed.
        EXPECT_FALSE(SlideMarked(TPhotoStrip::Catalogue, mmTitleMissing, e, nullptr)) << "no header, no mark";
    }
}

// A word longer than a line is cut after thirteen characters, as "abcdefghijklm" shows. An empty
// caption gives no lines at all, and "short" stays a single line.
TEST(PhotoStrips, CaptionLinesBesideMapSlides) {
    struct TCase {
        const char* Caption;
        std::vector<std::string> Lines;
    };
    const TCase cases[] = {
        {"Lake shore view", {"Lake shore", "view"}},
        {"Hi there", {"Hi", "there"}},
        {"abcdefghijklmnopqrst", {"abcdefghijklm", "nopqrst"}},
        {"", {}},
        {"short", {"short"}},
        // A line ends behind the last blank or sign before a cut word.
        {"Up the hill, then down", {"Up the hill,", "then", "down"}},
        {"a-b-c-d-e-f-g-h-i", {"a-b-c-d-e-f-", "g-h-", "i"}},
        // Letters outside ASCII end a line like signs but are never split.
        {"Stra\xc3\x9f" "enb\xc3\xa4" "ckerei", {"Stra\xc3\x9f" "enb\xc3\xa4", "ckerei"}},
    };
    // The whole vector is compared, so both the number of lines and their text must match.
    for (const TCase& c : cases) EXPECT_EQ(WrapSlideCaption(c.Caption), c.Lines) << c.Caption;
    std::string many;
    // Forty repeats of "ab " make 120 characters. Seven lines of "ab ab ab ab" hold 77 of them, so
    // the rest is dropped and no line keeps a trailing blank.
    for (int i = 0; i < 40; ++i) many += "ab ";
    EXPECT_EQ(WrapSlideCaption(many), std::vector<std::string>(7, "ab ab ab ab")) << "seven lines at most";
}

// A non-empty caption is shown as it is; an empty one falls back to the file name in square
// brackets.
TEST(PhotoStrips, PanelCaptionFallsBackToTheCutName) {
    EXPECT_EQ(PhotoPanelCaption("Harbour", "img_001.jpg"), "Harbour");
    EXPECT_EQ(PhotoPanelCaption("", "img_001.jpg"), "[img_001.jpg]");
    const std::string longName(70, 'x');
    // Seventy characters are cut to sixty, so the result is 62 characters with the brackets.
    EXPECT_EQ(PhotoPanelCaption("", longName), "[" + std::string(60, 'x') + "]");
    std::string umlauts;
    for (int i = 0; i < 61; ++i) umlauts += "\xc3\xa4";
    const std::string cut = PhotoPanelCaption("", umlauts);
    // Each "ä" is two bytes in UTF-8, so 61 of them are 122 bytes. Two brackets plus sixty
    // two-byte characters also give 122 bytes: the cut counts characters, not bytes, and keeps
    // every two-byte sequence whole.
    EXPECT_EQ(cut.size(), 2 + 60 * 2u) << "sixty characters, none split";
}

// Index is the photo's place in the thumbnail list counted from 0, while slides count from 1.
// TopSlide is the first slide of the row holding slide Index + 1. For example, index 5 with three
// columns is slide 6, whose row holds slides 4 to 6, so slide 4 is on top.
TEST(PhotoStrips, ScrollToPhotoPutsTheItemsRowOnTop) {
    struct TCase {
        int Index, Columns, TopSlide;
    };
    const TCase cases[] = {{7, 3, 7}, {8, 3, 7}, {6, 3, 7}, {5, 3, 4}, {0, 2, 1}, {9, 2, 9}, {4, 1, 5}};
    for (const TCase& c : cases) {
        EXPECT_EQ(TopSlideOfIndex(c.Index, c.Columns), c.TopSlide) << c.Index << " / " << c.Columns;
        // and the strip scrolled there shows the slide of the item in its top row
        TThumbLayout l;
        // Width 132 * columns + 18 gives (132 * columns + 2 - 20) div 132 = columns, so the layout
        // has exactly the case's column count.
        l.SetControlSize(132 * c.Columns + 18, 700);
        // Distance 2 and margin 5 with the default slide size of 120 give the catalogue strip's
        // pitch of 132.
        l.SetSlideDistance(2);
        l.SetSlideMargin(5);
        l.SetMax(50);
        ASSERT_EQ(l.Columns(), c.Columns);
        l.ScrollToSlide(TopSlideOfIndex(c.Index, c.Columns));
        EXPECT_EQ(l.VisibleSlides().front().Slide, c.TopSlide);
        const TSlidePoint origin = l.SlideOrigin(c.Index + 1);
        // When no row is half scrolled, Y 12 is where the top row's slides start, so slide Index +
        // 1 must sit in the top row.
        EXPECT_EQ(origin.Y, 12) << "slide " << c.Index + 1 << " in the top row";
    }
}

// The translate function wraps its text in angle brackets, so a value that went through it shows
// as "<...>". The labels come back as the bare "BF_" keys.
TEST(PhotoStrips, HintLines) {
    TGeoDBEntry e;
    e.ItemId = 42;
    e.DateTime = 45000.5;  // 2023-03-15 12:00:00
    e.LowLat = 47.25f;
    e.LowLong = -11.5f;
    // 0xA3 must come back as eight hex digits, "000000A3", while ItemId 42 comes back as eight
    // decimal digits, "00000042".
    e.StateFlags = 0xA3;
    TBlobHeader h;
    SetCaption(h, "Harbour");
    SetKeywords(h, "sea; boats");
    TThumbRecord item;
    item.Name = "harbour.jpg";
    const auto translate = [](std::string_view s) { return "<" + std::string(s) + ">"; };
    const std::vector<THintLine> expected = {
        {"BF_DB Entry:", "00000042"},        {"BF_Title:", "Harbour"},
        {"BF_Keywords:", "sea; boats"},      {"BF_Date:", "2023-03-15  12:00:00"},
        {"BF_Filename:", "harbour.jpg"},     {"BF_Position:", "[47.25000/-11.50000]"},
        {"BF_State:", "000000A3"},
    };
    EXPECT_EQ(PhotoHintLines(e, h, item, translate), expected);

    // A negative date and a 0/0 position replace the values by texts that went through translate,
    // as the angle brackets show.
    e.DateTime = -9999;
    e.LowLat = e.LowLong = 0;
    const std::vector<THintLine> unknown = PhotoHintLines(e, h, item, translate);
    EXPECT_EQ(unknown[3].Value, "<date unknown>");
    EXPECT_EQ(unknown[5].Value, "<not available>");
}

// A database with three photos, two with thumbnails (one of them a broken
// JPEG), a thumbnail whose photo is gone, and an index over them.
class StripDatabase : public ::testing::Test {
protected:
    // Builds slides 1 to 4 from the thumbs list: a (album flag, empty caption, good thumbnail), b
    // (position 0, broken thumbnail), gone (thumbnail kept, photo deleted) and c (no thumbnail).
    void SetUp() override {
        // A folder per test: ctest runs the tests of this file side by side.
        std::string pattern = (fs::path(::testing::TempDir()) / "photo_strips_XXXXXX").string();
        // mkdtemp replaces the X characters inside the buffer, so pattern holds the folder's name
        // once the call returns.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        db.SetLazyWrite(false);
        db.SetDBName((dir / "db").string());
        TMemoryStream photoBytes;
        // The photo blobs are eight bytes and no picture. The picture sizes the tests see come
        // from the thumbnails and the dummy file.
        photoBytes.Data.assign(8, 1);
        const auto addPhoto = [&](const char* name, float lat, uint32_t flags, const char* caption) {
            TEntryFields f;
            f.Tag = btPhoto;
            f.LowLat = f.HighLat = lat;
            // The latitude is used for the longitude as well, so a latitude of 0 gives the photo
            // the 0/0 position that counts as missing.
            f.LowLong = f.HighLong = lat;
            f.StateFlags = flags;
            TBlobHeader h;
            SetCaption(h, caption);
            const int n = db.AddBlobFromStream(name, photoBytes, f, h);
            return db.GetEntry(n).ItemId;
        };
        const auto addThumb = [&](int32_t itemId, const std::vector<uint8_t>& jpeg) {
            TMemoryStream bytes;
            bytes.Data = jpeg;
            TEntryFields f;
            f.Tag = btThumbnail;
            // The thumbnail is stored under the name ThumbnailName builds from its photo's ItemId;
            // its own fields keep their defaults.
            db.AddBlobFromStream(ThumbnailName(itemId), bytes, f, TBlobHeader{});
        };
        const int32_t a = addPhoto("a.jpg", 47, 2, "");
        const int32_t b = addPhoto("b.jpg", 0, 0, "B");
        const int32_t c = addPhoto("c.jpg", 46, 0, "C");
        // FindItemId turns ItemIds into entry numbers, and these are the values that PhotoOfSlide
        // returns.
        photoA = db.FindItemId(a);
        photoC = db.FindItemId(c);
        TBitmap picture(90, 120, 3);
        addThumb(a, EncodeJpeg(picture, 85));
        // These three bytes do not form a picture that can be read.
        addThumb(b, {0xFF, 0xD8, 0x00});
        const int32_t gone = addPhoto("gone.jpg", 1, 0, "");
        addThumb(gone, EncodeJpeg(TBitmap(120, 80, 3), 85));
        // Deleting the photo after its thumbnail was stored leaves a thumbnail whose photo is
        // gone.
        db.DeleteEntry(db.FindItemId(gone));
        // c has no thumbnail entry at all
        thumbs = {{"a.jpg", a}, {"b.jpg", b}, {"gone.jpg", gone}, {"c.jpg", c}};
        const std::vector<uint8_t> dummy = EncodeJpeg(TBitmap(120, 120, 3), 85);
        std::ofstream((dir / "dummy.jpg").string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(dummy.data()), std::streamsize(dummy.size()));
    }
    void TearDown() override {
        // The database gets an empty name before its folder is removed. A failed removal is
        // reported into the ignored error code and does not throw.
        db.SetDBName("");
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    TSlideImage Request(int slide, TPhotoStrip strip = TPhotoStrip::Catalogue, int mode = mmNone) {
        return RequestSlideImage(db, thumbs, slide, strip, mode, (dir / "dummy.jpg").string());
    }

    fs::path dir;
    TGeoDB db{"GeoDB1"};
    std::vector<TThumbRecord> thumbs;
    int photoA = 0, photoC = 0;
};

// MarkIt is 9 for a marked slide and -1 otherwise. A slide without a readable thumbnail has a 0 by
// 0 picture.
TEST_F(StripDatabase, ImageRequestPerSlide) {
    struct TCase {
        const char* What;
        int Slide;
        TPhotoStrip Strip;
        int Mode;
        int How;
        int Mark;
        int Width, Height;
    };
    // Slide 2 on the map is marked because b sits at 0/0, even though its picture cannot be read.
    // Slide 4 in position mode is unmarked because c has a position.
    const TCase cases[] = {
        {"thumbnail, album mode marks it", 1, TPhotoStrip::Catalogue, mmAlbum, irpPicture, 9, 90, 120},
        {"thumbnail, title mode marks it", 1, TPhotoStrip::Catalogue, mmTitleMissing, irpPicture, 9, 90, 120},
        {"thumbnail, no mode", 1, TPhotoStrip::Catalogue, mmNone, irpPicture, -1, 90, 120},
        {"has a position: no mark on the map", 1, TPhotoStrip::Map, mmNone, irpPicture, -1, 90, 120},
        {"broken thumbnail: empty slide, still marked", 2, TPhotoStrip::Map, mmNone, irpNoPicture, 9, 0, 0},
        {"photo gone: picture without mark", 3, TPhotoStrip::Map, mmNone, irpPicture, -1, 120, 80},
        {"thumbnail missing: empty slide", 4, TPhotoStrip::Catalogue, mmPositionMissing, irpNoPicture, -1, 0, 0},
        {"beyond the index: the dummy", 5, TPhotoStrip::Catalogue, mmNone, irpPicture, -1, 120, 120},
    };
    for (const TCase& c : cases) {
        const TSlideImage image = Request(c.Slide, c.Strip, c.Mode);
        EXPECT_EQ(image.HowToProcess, c.How) << c.What;
        EXPECT_EQ(image.MarkIt, c.Mark) << c.What;
        EXPECT_EQ(image.Picture.Width, c.Width) << c.What;
        EXPECT_EQ(image.Picture.Height, c.Height) << c.What;
    }
    // Without the dummy file the empty catalogue's slide shows nothing.
    fs::remove(dir / "dummy.jpg");
    // With the dummy file gone, slide 5 past the list and slide 0 before it both come back as
    // irpNothing.
    EXPECT_EQ(Request(5).HowToProcess, irpNothing);
    EXPECT_EQ(Request(0).HowToProcess, irpNothing);
}

TEST_F(StripDatabase, PhotosOfSlidesAndSlidesOfPhotos) {
    EXPECT_EQ(PhotoOfSlide(db, thumbs, 1), photoA);
    // PhotoOfSlide gives 0 for a slide whose photo was deleted and for a slide past the list.
    EXPECT_EQ(PhotoOfSlide(db, thumbs, 3), 0) << "the photo is gone";
    EXPECT_EQ(PhotoOfSlide(db, thumbs, 4), photoC);
    EXPECT_EQ(PhotoOfSlide(db, thumbs, 5), 0);
    // ThumbIndexOfPhoto counts from 0, so c at slide 4 is index 3. An entry that is not in the
    // list gives -1.
    EXPECT_EQ(ThumbIndexOfPhoto(db, thumbs, photoC), 3);
    EXPECT_EQ(ThumbIndexOfPhoto(db, thumbs, 9999), -1);
    EXPECT_EQ(StripMax(thumbs), 4);
    // StripMax is the thumbnail count, but 1 for an empty list, matching the layout's Max, which
    // never drops below 1.
    EXPECT_EQ(StripMax({}), 1);
}

}  // namespace
}  // namespace velmora::test
