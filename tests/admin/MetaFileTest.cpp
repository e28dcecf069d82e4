// The metadata file of an exported document, byte for byte.
#include <gtest/gtest.h>

#include "MetaFile.h"
#include "OleDate.h"

namespace velmora::test {
namespace {

// Every line ends in CRLF. ItemId 42 and flags 3 are padded to eight digits, and the date prints
// as yyyymmddhhmmss ("20240517090307"). The two set coordinates print at six decimals and the two
// unset ones as 0.000000, while "<", ">", "&" and "é" are escaped.
TEST(MetaFile, EveryElementOnItsLine) {
    TMetaRecord r;
    r.ItemId = 42;
    r.Name = "Beach 1.jpg";
    r.OriginalPath = "/photos/<2024>/Beach 1.jpg";
    r.Caption = "Café & sea";
    r.Keywords = "beach;sea";
    r.Comment = "";
    r.Descriptor = "<1=Anna>";
    r.StateFlags = 3;
    r.FlagText = " Publish It; Photo Album";
    r.DateTime = EncodeOleDate({2024, 5, 17, 9, 3, 7});
    r.KindName = "btPhoto";
    r.LowLat = 47.5f;
    r.LowLong = -11.25f;
    const std::string expected =
        "<?xml version=\"1.0\"?>\r\n"
        "<!-- Velmora Database Meta Information -->\r\n"
        "<tv_tmxrec id=\"velmoradb\" vers=\"0.100\" rev=\"2\" dbpath=\"/data/trip\">\r\n"
        "<tv_version>4</tv_version>\r\n"
        "<tv_fileid>00000042</tv_fileid>\r\n"
        "<tv_orgfname>Beach 1.jpg</tv_orgfname>\r\n"
        "<tv_orgfpath>/photos/&lt;2024&gt;/Beach 1.jpg</tv_orgfpath>\r\n"
        "<tv_title>Caf&#233; &amp; sea</tv_title>\r\n"
        "<tv_indexkwd>beach;sea</tv_indexkwd>\r\n"
        "<tv_comment></tv_comment>\r\n"
        "<tv_descriptor>&lt;1=Anna&gt;</tv_descriptor>\r\n"
        "<tv_state code=\"00000003\"> Publish It; Photo Album</tv_state>\r\n"
        "<tv_dtcreation>20240517090307</tv_dtcreation>\r\n"
        "<tv_itemkind>btPhoto</tv_itemkind>\r\n"
        "<tv_position>47.500000 -11.250000 0.000000 0.000000</tv_position>\r\n"
        "</tv_tmxrec>\r\n";
    EXPECT_EQ(MetaFileText(r, MetaVersion("0.1.0"), 2, "/data/trip"), expected);
    // The date -9999 prints as "date unknown" instead of a number.
    r.DateTime = -9999;
    EXPECT_NE(MetaFileText(r, "0.100", 2, "x").find("<tv_dtcreation>date unknown</tv_dtcreation>"),
              std::string::npos);
}

TEST(MetaFile, EscapesByCodePoint) {
    EXPECT_EQ(EscapeMetaText("a<b>c&d &lt;"), "a&lt;b&gt;c&amp;d &amp;lt;");
    // Valid UTF-8 is decoded to code points: ä is 228 and € is 8364.
    EXPECT_EQ(EscapeMetaText("\xC3\xA4\xE2\x82\xAC"), "&#228;&#8364;");  // ä €
    EXPECT_EQ(EscapeMetaText("\xE4x"), "&#228;x") << "a Windows-1252 byte keeps its value";
    // MetaVersion writes minor times 100 plus patch after the point: 2 × 100 + 3 gives "1.203", as
    // 1 × 100 + 0 gave "0.100" above.
    EXPECT_EQ(MetaVersion("1.2.3"), "1.203");
}

}  // namespace
}  // namespace velmora::test
