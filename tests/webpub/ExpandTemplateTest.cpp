/*
 * Drives ExpandTemplate over one-line templates against a real album database built by
 * TWebPubFixture. SetUp opens a TAlbumFolder on the destination and builds a TAlbumRun over it.
 * Photo reads an entry and appends it to run->Album, the list that the previous/next,
 * table-of-contents and neighbour tags walk. Expand returns the written text, which ends in CRLF,
 * and checks the result code unless the caller asks for it. Tests also inspect state that
 * expansion leaves in the run, such as Palette, MapQueue and Variables.
 */
#include <gtest/gtest.h>

#include "AlbumRun.h"
#include "AlbumText.h"
#include "ExpandTemplate.h"
#include "WebPubFixture.h"

namespace velmora::test {
namespace {

class ExpandTemplateTest : public TWebPubFixture {
protected:
    void SetUp() override {
        TWebPubFixture::SetUp();
        folder = std::make_unique<TAlbumFolder>(dest.string());
        // Image tags write their scaled copies here, so the folder has to exist first.
        std::filesystem::create_directories(dest / "imgs");
        // Declared after folder, so it is destroyed before the folder it was built from.
        run = std::make_unique<TAlbumRun>(db, settings, *folder, artist);
    }
    TAlbumPhotoPtr Photo(int entry) {
        auto p = ReadAlbumPhoto(db, entry);
        run->Album.push_back(p);
        return p;
    }
    // The third entry of TExpandEntries names the next photo, and the fourth is set for the
    // neighbour tags.
    std::string Expand(const std::string& templ, const TExpandEntries& e, TExpandResult* result = nullptr) {
        std::string out;
        const TExpandResult r = ExpandTemplate(*run, templ, e, out);
        if (result) *result = r;
        else EXPECT_EQ(r.Result, 0) << templ;
        return out;
    }
    std::unique_ptr<TAlbumFolder> folder;
    std::unique_ptr<TAlbumRun> run;
};

TEST_F(ExpandTemplateTest, SinglePhotoLinksToItselfAndUsesTheOffImages) {
    auto p = Photo(AddPhoto("solo.jpg", 40, 30, 0, 0, "Solo"));
    // With a single photo, previous and next wrap to itself, the link tag shows its second ("off")
    // image without an anchor, and titlenext is empty.
    EXPECT_EQ(Expand("[#fnameprev#]|[#fnamenext#]|[#linkprev:p.gif:p_off.gif#]|[#titlenext#]", {p.get()}),
              "solo.html|solo.html|<img src=\"p_off.gif\" border=0>|\r\n");
    auto q = Photo(AddPhoto("next.jpg", 40, 30, 0, 0, "Next one"));
    // With q as the next entry the link gets an anchor and the first image; tag names match
    // regardless of case.
    EXPECT_EQ(Expand("[#LinkNext:n.gif:n_off.gif#] [#titlenext#]", {p.get(), nullptr, q.get()}),
              "<a href=\"next.html\"><img src=\"n.gif\" border=0></a> Next one\r\n");
}

TEST_F(ExpandTemplateTest, ImageTagFollowsThePhotosAspectRatio) {
    auto p = Photo(AddPhoto("tall.jpg", 120, 160, 0, 0, "Tall \"one\""));
    // 120x160 fitted to 40 scales the long side 160 to 40, a factor of 1/4, so the width is 30;
    // quotes in the caption are escaped in both alt and title.
    EXPECT_EQ(Expand("[#image:40#]", {p.get()}),
              "<img src=\"imgs/tall.jpg\" width=\"30\" height=\"40\" alt=\"Tall &quot;one&quot;\" "
              "title=\"Tall &quot;one&quot;\">\r\n");
    const TBitmap written = DecodeImage((dest / "imgs" / "tall.jpg").string());
    EXPECT_EQ(written.Width, 30);
    EXPECT_EQ(written.Height, 40);
    // imageurl only returns the path, while thumb writes a copy 16 pixels wide at the destination
    // root and returns its bare name.
    EXPECT_EQ(Expand("[#imageurl:20:10#] [#thumb:16:12#]", {p.get()}), "imgs/tall.jpg tall.jpg\r\n");
    EXPECT_EQ(DecodeImage((dest / "tall.jpg").string()).Width, 16);
}

TEST_F(ExpandTemplateTest, InvalidPictureTagsReportTheirLine) {
    auto p = Photo(AddPhoto("a.jpg", 40, 30, 0, 0, ""));
    // Each tag has a missing, zero or non-numeric size, or an empty map-list name.
    for (const char* bad : {"[#image#]", "[#image:0#]", "[#thumb:x:3#]", "[#map::1:10:10:6:0:0#]",
                            "[#map:m.xml:0:10:10:6:0:0#]", "[#map:m.xml:1:10:0:6:0:0#]", "[#overview:::10#]"}) {
        TExpandResult r;
        // The bad tag sits on the second template line, so r.Line must be 2, and nothing after it
        // is written.
        const std::string out = Expand(std::string("line one\nline two ") + bad + "\nnever reached", {p.get()}, &r);
        EXPECT_EQ(r.Result, -1) << bad;
        EXPECT_EQ(r.Line, 2) << bad;
        EXPECT_EQ(out.find("never"), std::string::npos) << bad;
    }
}

TEST_F(ExpandTemplateTest, VariablesExpandTagsTheyHoldAndCannotLoopForever) {
    auto p = Photo(AddPhoto("a.jpg", 40, 30, 0, 0, ""));
    // Variable names match regardless of case, a value is expanded again so a tag inside it works,
    // varlc lowercases, and an unknown name gives nothing.
    run->Variables["when"] = "taken [#date:DD.MM.YYYY#]";
    run->Variables["self"] = "x[#var:SELF#]";
    run->Variables["site"] = "Example.ORG";
    EXPECT_EQ(Expand("[#var:WHEN#] [#varlc:site#] [#var:unknown#].", {p.get()}), "taken 15.03.2023 example.org .\r\n");
    // A variable that names itself must stop growing once the line reaches kMaxExpandedLine; 1000
    // bytes of overshoot are allowed.
    const std::string looped = Expand("[#var:self#]", {p.get()});
    EXPECT_LE(looped.size(), kMaxExpandedLine + 1000);
}

TEST_F(ExpandTemplateTest, CaptionsAreEscapedUnlessTheyMayHoldHtml) {
    auto p = Photo(AddPhoto("a.jpg", 40, 30, 0, 0, "<i>Sun</i> & sea\\nnext", 0, "k1;k2"));
    // title escapes and then applies codes, indexkwd turns semicolons into commas, and toclist
    // escapes without applying the \n code.
    EXPECT_EQ(Expand("[#title#]|[#indexkwd#]|[#toclist:, #]", {p.get()}),
              "&lt;i&gt;Sun&lt;/i&gt; &amp; sea<BR>next|k1,k2|<a href=\"a.html\">&lt;i&gt;Sun&lt;/i&gt; &amp; sea\\nnext</a>\r\n");
    // The run sees this change made after it was built: the caption is no longer escaped, but
    // codes still apply.
    settings.CaptionsHoldHtml = true;
    EXPECT_EQ(Expand("[#title#]", {p.get()}), "<i>Sun</i> & sea<BR>next\r\n");
}

TEST_F(ExpandTemplateTest, PositionsAndNeighbours) {
    auto a = Photo(AddPhoto("a.jpg", 40, 30, 10.5f, -20.25f, "A"));
    auto b = Photo(AddPhoto("b.jpg", 40, 30, 10.6f, -20.25f, "B"));
    auto c = Photo(AddPhoto("c.jpg", 40, 30, 0, 0, "C"));
    // A position of 0,0 counts as unknown for every position tag.
    EXPECT_EQ(Expand("[#latitude:1:1#] [#geolong:0:2#] [#longitude#]", {c.get()}), "unknown unknown unknown\r\n");
    // With style 0, a negative longitude is written as a positive value followed by W.
    EXPECT_EQ(Expand("[#latitude:1:1#] [#geolong:0:2#]", {a.get()}), "10\xC2\xB0 30.0' 20.25\xC2\xB0 W\r\n");
    // b lies 0.1 degree north of a, which gives 11.132 km. c has no position, so it gets dots.
    // &colon; stands for the colon that would otherwise split the fields.
    const std::string list = Expand("[#viclist:5:1:<li>:&colon;: km</li>#]", {a.get(), nullptr, nullptr, true});
    EXPECT_EQ(list, "<li><a href=\"b.html\">B</a>:11.132 km</li>\r\n<li><a href=\"c.html\">C</a>:.......... km</li>\r\n\r\n");
    const std::string palette = Expand("[#vicpalette:3:0:40:<td>:</td>#]", {a.get(), nullptr, nullptr, true});
    EXPECT_NE(palette.find("<td><a href=\"b.html\"><img src=\"thumbs/thumb_b.jpg\" border=0 alt=\"B\"></a></td>\r\n"),
              std::string::npos);
    // Places left over are filled with empty thumblist cells.
    EXPECT_NE(palette.find("<td class=thumblist>&nbsp;</td>\r\n"), std::string::npos);
    Expand("[#vicpalette:3:0:40:<td>:</td>#]", {a.get(), nullptr, nullptr, true});
    // Expanding the same palette tag a second time adds no entries.
    EXPECT_EQ(run->Palette.size(), 4u);  // made once per name and size later
}

TEST_F(ExpandTemplateTest, MapTagNamesItsPictureByTheMapListsCrc) {
    auto p = Photo(AddPhoto("a.jpg", 40, 30, 0, 0, ""));
    // The picture is named map_, then the CRC of the map-list text (here the check input, giving
    // CBF43926), then a letter. The map is queued for drawing, with its size and hex colours
    // parsed.
    EXPECT_EQ(Expand("[#map:123456789:0.5:60:40:6:FFFFFF:0000FF#]", {p.get()}), "maps/map_CBF43926a.jpg\r\n");
    ASSERT_EQ(run->MapQueue.size(), 1u);
    EXPECT_EQ(run->MapQueue[0].Width, 60);
    EXPECT_EQ(run->MapQueue[0].Marker.Colour2, 0x0000FFu);
}

TEST_F(ExpandTemplateTest, RandomInsertStaysInTheSourceFolder) {
    WriteSource("quotes.txt", "1\nthe only line\n");
    // The quotes file's first line is not written; with a single quote left, the pick is certain.
    EXPECT_EQ(Expand("[#randominsert:quotes.txt#]", {}), "the only line\r\n");
    // A missing name or one leading out of the source folder throws rather than returning -1.
    EXPECT_THROW(Expand("[#randominsert#]", {}), ETVError);
    EXPECT_THROW(Expand("[#randominsert:../secret.txt#]", {}), ETVError);
}

}  // namespace
}  // namespace velmora::test
