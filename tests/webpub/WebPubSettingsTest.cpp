/*
 * Tests the web publishing parameter file. WebPubParamsText writes settings as a fixed XML-like
 * text with CRLF lines. LoadWebPubParams reads such a text into a TWebPubSettings, checks the
 * database it names and reports a message key with parameters. Writing and reading back gives
 * equal settings, and an invalid file leaves them untouched. A file naming another database stops
 * at that element, and older files with odd spellings still load.
 */
#include <gtest/gtest.h>

#include "WebPubFixture.h"

namespace velmora::test {
namespace {

class WebPubParams : public TWebPubFixture {};

TEST_F(WebPubParams, FileHasTheFixedLayoutAndReadsBackEqual) {
    AddToAlbum(AddPhoto("beach.jpg", 40, 30, 10, 20, "Beach"));
    settings.HtmlFiles = {{"index.html", "template_toc.html"}};
    settings.AuxFiles = {"style.css"};
    settings.Variables = {{"SITE", "example.org/a/$PATH$"}};
    settings.FlagMask = 0x21;
    settings.PublishAll = true;
    const std::string text = WebPubParamsText(settings, db.DBName());
    const std::string expectedStart =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<!-- Web Publishing Parameters / Trevanto -->\r\n"
        "<tvwebpub sig=\"vlm_webpub\" vers=\"1.0\">\r\n<database>" + db.DBName() + "</database>\r\n";
    EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart);
    // The flag mask is written as eight hex digits after TRUE, and each list carries its count in
    // nrfiles.
    for (const char* line : {"<makethumbs width=210; height=150;>TRUE</makethumbs>\r\n",
                             "<publishall>TRUE 00000021</publishall>\r\n",
                             "<auxfiles nrfiles=\"1\">\r\nstyle.css\r\n</auxfiles>\r\n",
                             "<textreplace nrfiles=\"1\">\r\nSITE=example.org/a/$PATH$\r\n</textreplace>\r\n",
                             "<photolist nrfiles=\"1\">\r\nbeach.jpg\r\n</photolist>\r\n</tvwebpub>\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The HTML option is written only when on, so default files stay as they were.
    EXPECT_EQ(text.find("captionshtml"), std::string::npos);

    // Turned on so the round trip also covers the optional element.
    settings.CaptionsHoldHtml = true;
    TWebPubSettings loaded = DefaultWebPubSettings("");
    loaded.Changed = true;
    ASSERT_TRUE(LoadWebPubParams(WebPubParamsText(settings, db.DBName()), db, loaded).Ok());
    // A successful load clears Changed.
    EXPECT_FALSE(loaded.Changed);
    EXPECT_EQ(loaded, settings);
}

TEST_F(WebPubParams, InvalidFileChangesNothing) {
    TWebPubSettings s = settings;
    // Without the tvwebpub root the text is invalid, and s stays equal to the settings it was
    // copied from.
    const TWebPubLoadResult r = LoadWebPubParams("<?xml version=\"1.0\"?>\n<other>\n<destdir>x</destdir>\n", db, s);
    EXPECT_EQ(r.Key, "MSG_INVALID_WEBPUB_PARAMS");
    EXPECT_EQ(s, settings);
}

TEST_F(WebPubParams, OtherDatabaseStopsReadingKeepingWhatCameBefore) {
    const std::string text = "<tvwebpub sig=\"vlm_webpub\" vers=\"1.0\">\n<photols>mine.html</photols>\n"
                             "<database>/elsewhere/Trip</database>\n<photopt>late.html</photopt>\n</tvwebpub>\n";
    TWebPubSettings s = settings;
    const TWebPubLoadResult r = LoadWebPubParams(text, db, s);
    EXPECT_EQ(r.Key, "MSG_WEBPUB_PARAMS_DB_NOMATCH");
    // The parameters are the name in the file and the current database's name, "album".
    EXPECT_EQ(r.Params, (std::vector<std::string>{"/elsewhere/Trip", "album"}));
    EXPECT_EQ(s.LandscapeTemplate, "mine.html");
    // Only elements read before the database element are applied.
    EXPECT_EQ(s.PortraitTemplate, settings.PortraitTemplate);
}

TEST_F(WebPubParams, OlderFilesReadWithTheirQuirks) {
    // Stored in the database, so it gets its caption; gone.jpg is not stored.
    AddPhoto("kept.jpg", 40, 30, 0, 0, "Kept");
    // Database name in another case and folder, ignored elements, lists
    // with CR left at line starts, a missing photo, lower-case flags.
    const std::string text =
        "junk before\r\n<TVWEBPUB sig=\"vlm_webpub\" vers=\"1.0\">\r\n<database>C:\\Data\\ALBUM.kvlgds</database>\r\n"
        "<tocfile>x</tocfile>\r\n<photosame>true</photosame>\r\n<makethumbs width=99; height=77;>false</makethumbs>\r\n"
        "<publishall>trueish 0000000A</publishall>\r\n<textreplace nrfiles=2>\r\n\rA=b=c\r\nNOEQUALS\r\n</textreplace>\r\n"
        "<photolist nrfiles=\"2\">\r\nkept.jpg\r\ngone.jpg\r\n</photolist>\r\n</tvwebpub>\r\n";
    TWebPubSettings s = settings;
    ASSERT_TRUE(LoadWebPubParams(text, db, s).Ok());
    // photosame sets SameTemplate, while tocfile is skipped.
    EXPECT_TRUE(s.SameTemplate);
    // Lower-case "false" reads as false, and the size attributes are still read.
    EXPECT_FALSE(s.MakeThumbs);
    EXPECT_EQ(s.ThumbWidth, 99);
    EXPECT_EQ(s.ThumbHeight, 77);
    // "trueish" still counts as true, and the mask is parsed from lower-case-free hex.
    EXPECT_TRUE(s.PublishAll);
    EXPECT_EQ(s.FlagMask, 0xAu);
    // A leading CR is dropped, the text splits at the first "=", and a line without "=" gives an
    // empty value.
    EXPECT_EQ(s.Variables, (std::vector<TNamedText>{{"A", "b=c"}, {"NOEQUALS", ""}}));
    ASSERT_EQ(s.Photos.size(), 2u);
    EXPECT_EQ(s.Photos[0].Caption, "Kept");
    // A photo missing from the database keeps its file name, with a placeholder id and caption.
    EXPECT_EQ(s.Photos[1], (TAlbumRow{"#missing#", "gone.jpg", "#### invalid name in configuration file ####"}));
}

}  // namespace
}  // namespace velmora::test
