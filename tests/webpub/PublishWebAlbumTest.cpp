/*
 * End-to-end tests of PublishWebAlbum on the fixture database. SetUp writes the templates to the
 * source folder; a run writes pages, scaled images, thumbnails, edit metadata and a manifest into
 * the destination. The result carries message keys with parameters and the lists of kept and
 * refused names. Because the manifest records what a run wrote, a later run replaces those files
 * but leaves any others.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "AlbumFolder.h"
#include "KVL_Error.h"
#include "PublishWebAlbum.h"
#include "WebPubFixture.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

class PublishTest : public TWebPubFixture {
protected:
    void SetUp() override {
        TWebPubFixture::SetUp();
        WriteSource("template_photo_ls.html", "<h1>[#title#]</h1>\n[#image:80#]\n"
                                              "[#vicpalette:2:0:30:<td>:</td>#][#vicpalette:2:0:30:<td>:</td>#]\n");
        WriteSource("template_photo_po.html", "portrait [#title#]\n");
        WriteSource("template_toc.html", "<ul>[#toclist:, #]</ul>\n[#overview#]\n");
        WriteSource("style.css", "body{}\n");
        // nomap.xml is never written, so a map tag reading MAP2 names a missing map list.
        settings.Variables.push_back({"MAP2", "nomap.xml:1:60:40:6:FFFFFF:0000FF"});
        settings.AuxFiles = {"style.css"};
        settings.HtmlFiles = {{"index.html", "template_toc.html"}};
        options.HomeDir = home.string() + "/";
        options.DefaultAuthor = "Ann";
    }
    TPublishResult Publish() { return PublishWebAlbum(db, settings, artist, options); }
    // Empty string when the run reported nothing.
    std::string LastKey(const TPublishResult& r) { return r.Messages.empty() ? "" : r.Messages.back().Key; }
    TPublishOptions options;
};

TEST_F(PublishTest, WritesPagesPicturesAndNothingTemporary) {
    AddToAlbum(AddPhoto("wide.jpg", 160, 120, 0, 0, "Wide"));
    // A 160x120 photo uses the landscape template and a 120x160 one the portrait template, as
    // tall.html shows.
    AddToAlbum(AddPhoto("tall.jpg", 120, 160, 0, 0, "Tall"));
    // Not in settings.Photos, and PublishAll is off in the fixture, so it gets no page.
    AddPhoto("outside.jpg", 160, 120, 0, 0, "Not in the album");
    const TPublishResult r = Publish();
    EXPECT_FALSE(r.Failed);
    EXPECT_EQ(LastKey(r), "MSG_WEBPUB_DONE");
    // The done message's only parameter is the destination folder in double quotes.
    EXPECT_EQ(r.Messages.back().Params, std::vector<std::string>{"\"" + dest.string() + "\""});
    for (const char* f : {"index.html", "wide.html", "tall.html", "style.css", "imgs/wide.jpg", "thumbs/wide_210x150.jpg",
                          "thumbs/tall_210x150.jpg", "thumbs/thumb_tall.jpg", "edit/wide.meta", "maps"})
        EXPECT_TRUE(DestHas(f)) << f;
    EXPECT_EQ(ReadDest("tall.html"), "portrait Tall\r\n");
    EXPECT_NE(ReadDest("index.html").find("<a href=\"wide.html\">Wide</a>, <a href=\"tall.html\">Tall</a>"), std::string::npos);
    // Written with CRLF lines; AUTHOR comes from DefaultAuthor, and a 0,0 position is written as
    // zeros.
    EXPECT_EQ(ReadDest("edit/wide.meta"), "LATLONG=0.000000,0.000000\r\nAUTHOR=Ann\r\nTITLE=Wide\r\nKEYWORDS=\r\nCOMMENT=\r\n");
    // The two palette tags of a page name the same photo at one size: one thumbnail.
    EXPECT_EQ(DecodeImage((dest / "thumbs" / "thumb_tall.jpg").string()).Height, 30);
    EXPECT_FALSE(DestHas("VRDATA__.dat"));
    EXPECT_FALSE(DestHas("NASAWW__.xml"));
    EXPECT_FALSE(DestHas("outside.html"));
    const TBitmap thumb = DecodeImage((dest / "thumbs" / "wide_210x150.jpg").string());
    EXPECT_EQ(thumb.Width, 210);
    // Thumbnails take exactly the configured 210x150 size.
    EXPECT_EQ(thumb.Height, 150);
}

TEST_F(PublishTest, MapTagNamingAMissingMapStopsTheRun) {
    AddToAlbum(AddPhoto("wide.jpg", 160, 120, 0, 0, "Wide"));
    // The var tag inside the map tag is expanded first, so the map tag names nomap.xml.
    WriteSource("template_photo_ls.html", "<img src=\"[#map:[#var:MAP2#]#]\" alt=\"\">\n");
    EXPECT_THROW(Publish(), ETVError);
    // What the run wrote is in the manifest, so the next run may replace it.
    EXPECT_NE(ReadDest(kManifestName).find("wide.html"), std::string::npos);
}

TEST_F(PublishTest, DataOnlyMakesNoPages) {
    AddToAlbum(AddPhoto("a.jpg", 40, 30, 1, 2, "A"));
    settings.DataOnly = true;
    settings.WebEditMeta = false;
    EXPECT_FALSE(Publish().Failed);
    for (const char* folder : {"maps", "imgs", "edit", "thumbs"}) EXPECT_TRUE(fs::is_directory(dest / folder));
    // Counts every entry below dest, recursing into the folders.
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(dest), {}), 5);  // four folders and the manifest

    settings.WebEditMeta = true;
    // With WebEditMeta on, files under home/webedit_phpengine are copied into edit even in a
    // data-only run.
    fs::create_directories(home / "webedit_phpengine" / "lib");
    std::ofstream(home / "webedit_phpengine" / "lib" / "edit.php") << "<?php ?>";
    EXPECT_FALSE(Publish().Failed);
    EXPECT_TRUE(DestHas("edit/a.meta"));
    EXPECT_TRUE(DestHas("edit/lib/edit.php"));
    EXPECT_FALSE(DestHas("a.html"));
    EXPECT_FALSE(DestHas("index.html"));
}

TEST_F(PublishTest, FilesNoPublicationWroteAreLeftAndNamed) {
    AddToAlbum(AddPhoto("a.jpg", 40, 30, 0, 0, "A"));
    fs::create_directories(dest);
    // A page the user made before any publication.
    std::ofstream(dest / "index.html") << "my own page";
    const TPublishResult first = Publish();
    EXPECT_FALSE(first.Failed);
    EXPECT_EQ(ReadDest("index.html"), "my own page");
    // A kept file turns the final message from DONE into FILES_KEPT.
    EXPECT_EQ(first.Kept, std::vector<std::string>{"index.html"});
    EXPECT_EQ(first.Messages.back().Key, "MSG_WEBPUB_FILES_KEPT");
    // A page the last run wrote is replaced; the user's page still is not.
    std::ofstream(dest / "a.html") << "stale";
    const TPublishResult second = Publish();
    EXPECT_NE(ReadDest("a.html"), "stale");
    EXPECT_EQ(ReadDest("index.html"), "my own page");

    // An auxiliary name that leaves the source folder is refused, the run fails and the name is
    // listed.
    settings.AuxFiles.push_back("../../etc/hosts");
    const TPublishResult third = Publish();
    EXPECT_TRUE(third.Failed);
    EXPECT_EQ(third.Refused, std::vector<std::string>{"../../etc/hosts"});
    EXPECT_EQ(third.Messages.back().Key, "MSG_WEBPUB_NAMES_REFUSED");
}

TEST_F(PublishTest, MissingFilesFailTheRunBeforeAnyPhotoPage) {
    AddToAlbum(AddPhoto("a.jpg", 40, 30, 0, 0, "A"));
    settings.AuxFiles = {"missing.gif"};
    TPublishResult r = Publish();
    EXPECT_TRUE(r.Failed);
    // A missing auxiliary file fails the run before any photo page is written; the first message
    // is marked as an error, and the last one is MSG_WEBPUB_ERROR.
    EXPECT_EQ(r.Messages.front(), (TPublishMessage{"MSG_WEBPUB_AUX_COPY_FAILED", {"missing.gif", "2"}, true}));
    EXPECT_EQ(LastKey(r), "MSG_WEBPUB_ERROR");
    EXPECT_FALSE(DestHas("a.html"));
    EXPECT_TRUE(DestHas("VRDATA__.dat"));  // kept for a look after a failure

    settings.AuxFiles.clear();
    // A template missing from the source folder is reported first, again before any page.
    settings.HtmlFiles = {{"toc.html", "no_such_template.html"}};
    r = Publish();
    EXPECT_EQ(r.Messages.front().Key, "MSG_WEBPUB_TEMPLATE_MISSING");
    EXPECT_FALSE(DestHas("a.html"));

    settings.DestDir = " ";  // would write into the current folder
    // This case throws instead of returning a failed result.
    EXPECT_THROW(Publish(), EInOutError);
}

TEST_F(PublishTest, WrongImageSpecStopsThePhotoLoop) {
    AddToAlbum(AddPhoto("a.jpg", 40, 30, 0, 0, "A"));
    AddToAlbum(AddPhoto("b.jpg", 40, 30, 0, 0, "B"));
    settings.HtmlFiles.clear();
    // The bare image tag on the template's second line makes the first photo's page fail.
    WriteSource("template_photo_ls.html", "ok\n[#image#]\n");
    const TPublishResult r = Publish();
    EXPECT_TRUE(r.Failed);
    EXPECT_EQ(r.Messages.front(), (TPublishMessage{"MSG_TMPLT_WRONG_IMG_SPECS", {"2"}, true}));
    // The loop stops at the failing photo, so b never gets a page.
    EXPECT_FALSE(DestHas("b.html"));
}

TEST_F(PublishTest, FlaggedPhotosGetPagesAndCancelStops) {
    AddToAlbum(AddPhoto("a.jpg", 40, 30, 0, 0, "A"));
    // Not in the album list; it is published only through PublishAll and the matching flag mask.
    AddPhoto("flagged.jpg", 40, 30, 0, 0, "F", 0x4);
    settings.HtmlFiles.clear();
    settings.PublishAll = true;
    settings.FlagMask = 0x4;
    WriteSource("template_photo_ls.html", "[#fnameprev#] [#fnamenext#]\n");
    EXPECT_FALSE(Publish().Failed);
    // The flagged page's previous and next both name itself.
    EXPECT_EQ(ReadDest("flagged.html"), "flagged.html flagged.html\r\n");

    // Returning false from Progress cancels the run; it goes false once progress reaches 6
    // percent.
    options.Progress = [](int percent) { return percent < 6; };
    const TPublishResult r = Publish();
    EXPECT_TRUE(r.Cancelled);
    EXPECT_EQ(LastKey(r), "MSG_WEBPUB_CANCELLED");
}

TEST(AlbumFolderTest, NamesMustStayInside) {
    // Parent steps with either slash, absolute paths, an empty name and even a leading "./" are
    // all rejected.
    for (const char* bad : {"../x", "/etc/passwd", "a/../../x", "", "a\\..\\x", "./x"})
        EXPECT_FALSE(ConfinedPath("/tmp/album", bad).has_value()) << bad;
    // A plain relative name is joined to the root with "/".
    EXPECT_EQ(ConfinedPath("/tmp/album", "css/site.css").value_or(""), "/tmp/album/css/site.css");
}

}  // namespace
}  // namespace velmora::test
