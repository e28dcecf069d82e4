// XML photo data: what the export writes beside a document is read back by
// the import, and the import's refusals leave the database untouched.
#include <filesystem>
#include <fstream>

#include "AdminFixture.h"
#include "BlobHeaderFields.h"
#include "MetadataEdit.h"
#include "OleDate.h"
#include "PhotoDataXml.h"
#include "ShellFiles.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Binary mode writes the text byte for byte without newline translation. The temporary stream
// closes at the end of the statement, so the file is complete when the function returns.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Wraps the given elements in an XML declaration and a tv_tmxrec root, with CRLF line ends as the
// export writes them.
std::string Record(const std::string& inner, const std::string& attributes = "") {
    return "<?xml version=\"1.0\"?>\r\n<tv_tmxrec" + attributes + ">\r\n" + inner + "</tv_tmxrec>\r\n";
}

// Both photos have tag 3. Beach carries flags with the high bit set, a position, a date and header
// texts with characters that need escaping, while hill has an unknown date and flags 10. Both are
// exported, then imported into a new, empty database.
TEST_F(AdminTest, ExportedPhotosComeBackWithAllTheirData) {
    MakeDatabase(dbs / "trip", {{"Beach 1.jpg", 3}, {"hill.jpg", 3}});
    TGeoDB trip("Trip");
    trip.SetDBName(dbs / "trip");
    TGeoDBEntry beach = trip.GetEntry(1);
    beach.StateFlags = 0x8000001A;  // flags above 9: the code is written in hex
    beach.LowLat = 47.125f;
    beach.LowLong = -11.5f;
    beach.DateTime = EncodeOleDate({2024, 5, 17, 9, 3, 7});
    trip.UpdateEntryRecord(1, beach);
    TGeoDBEntry hill = trip.GetEntry(2);
    hill.DateTime = kDateUnknown;
    hill.StateFlags = 10;
    trip.UpdateEntryRecord(2, hill);
    TBlobHeader header;
    // The caption mixes UTF-8 é with markup signs, the keywords hold a literal "&lt;" that must
    // come back as those four characters, and the comment starts with a UTF-8 euro sign.
    SetCaption(header, "Caf\xC3\xA9 & <sea>");
    SetKeywords(header, "beach &lt; sand");
    SetComment(header, "\xE2\x82\xAC 5");
    SetAuthor(header, "A<B>");
    SetMetaField(header, 2, "x");
    trip.WriteBlobHeader(1, header);
    trip.SetDBName("");

    ASSERT_TRUE(admin->OpenFile(dbs / "trip.kvlgds"));
    const std::string out = dbs / "out/";
    fs::create_directories(out);
    ASSERT_TRUE(admin->ExportEntry(1, out));
    ASSERT_TRUE(admin->ExportEntry(2, out));
    ASSERT_TRUE(fs::exists(out + "Beach_1.jpg")) << "the payload goes to the safe name";
    admin->CloseDatabase();

    TGeoDB fresh("Fresh");
    fresh.SetDBName(dbs / "fresh");
    // Each record sits beside its payload under the payload's file stem plus "_tvmeta.xml". The
    // new database holds neither document, so both are added.
    const auto results = ImportPhotoData(fresh, {out + "Beach_1_tvmeta.xml", out + "hill_tvmeta.xml"});
    ASSERT_EQ(results.size(), 2u);
    for (const auto& r : results) EXPECT_EQ(r.Outcome, pdAdded) << r.XmlFile << ": " << r.Problem;
    ASSERT_EQ(fresh.NumEntries(), 2);
    const TGeoDBEntry b = fresh.GetEntry(1);
    EXPECT_EQ(b.Name, "Beach 1.jpg") << "the entry keeps the name the record gives";
    EXPECT_EQ(b.StateFlags, 0x8000001Au);
    EXPECT_EQ(b.Tag, 3);
    EXPECT_FLOAT_EQ(b.LowLat, 47.125f);
    EXPECT_FLOAT_EQ(b.LowLong, -11.5f);
    EXPECT_DOUBLE_EQ(b.DateTime, EncodeOleDate({2024, 5, 17, 9, 3, 7}));
    TBlobHeader back;
    ASSERT_TRUE(fresh.ReadBlobHeader(1, back));
    EXPECT_EQ(Caption(back), "Caf\xC3\xA9 & <sea>");
    // The keywords return as "&lt;" and not as "<": the export escaped the ampersand and the
    // import decodes one level only.
    EXPECT_EQ(Keywords(back), "beach &lt; sand");
    EXPECT_EQ(Comment(back), "\xE2\x82\xAC 5");
    EXPECT_EQ(Author(back), "A<B>");
    EXPECT_EQ(MetaField(back, 2), "x");
    // The original path now names the exported copy rather than the path stored in the trip
    // database.
    EXPECT_EQ(OriginalPath(back), out + "Beach_1.jpg");
    // The unknown date and flags 10 survive the round trip unchanged.
    EXPECT_EQ(fresh.GetEntry(2).DateTime, kDateUnknown);
    EXPECT_EQ(fresh.GetEntry(2).StateFlags, 10u);
}

// The database has IMG_0001.jpg, but no such file lies beside a.xml, so the record updates the
// existing entry. The name "img_0001.JPG" still matches, so the match ignores case.
TEST_F(AdminTest, PhotoDataUpdatesTheEntryWhenTheFileIsNotOnDisk) {
    MakeDatabase(dbs / "trip", {{"IMG_0001.jpg", 3}});
    TGeoDB trip("Trip");
    trip.SetDBName(dbs / "trip");
    // The title uses both a predefined entity and the HTML name &eacute;, which decodes to UTF-8
    // é. Of the four position numbers, 2.5 lands in LowLong and 3.5 in HighLat.
    WriteText(dbs / "a.xml",
              Record("<tv_orgfname>img_0001.JPG</tv_orgfname><tv_title>T &amp; &eacute;</tv_title>"
                     "<tv_state code=\"12\"/><tv_dtcreation>20230102030405</tv_dtcreation>"
                     "<tv_position>1.5 2.5 3.5 4.5</tv_position>"));
    const auto results = ImportPhotoData(trip, {dbs / "a.xml"});
    ASSERT_EQ(results[0].Outcome, pdUpdated) << results[0].Problem;
    const TGeoDBEntry e = trip.GetEntry(1);
    EXPECT_EQ(e.StateFlags, 12u) << "a code from the earlier product is decimal";
    EXPECT_FLOAT_EQ(e.HighLat, 3.5f);
    EXPECT_FLOAT_EQ(e.LowLong, 2.5f);
    EXPECT_DOUBLE_EQ(e.DateTime, EncodeOleDate({2023, 1, 2, 3, 4, 5}));
    TBlobHeader header;
    ASSERT_TRUE(trip.ReadBlobHeader(1, header));
    EXPECT_EQ(Caption(header), "T & \xC3\xA9");
}

// The first three records point outside the XML file's folder: up.xml by "..", abs.xml by an
// absolute path, and link.xml through a symbolic link inside the folder that leads out of it.
// broken.xml leaves tv_state unclosed, range.xml gives latitude 91, and big.xml is larger than
// kPhotoDataFileMax.
TEST_F(AdminTest, PhotoDataRefusesBadFilesWholeAndReportsEach) {
    MakeDatabase(dbs / "trip", {{"one.jpg", 3}});
    TGeoDB trip("Trip");
    trip.SetDBName(dbs / "trip");
    const TGeoDBEntry before = trip.GetEntry(1);
    fs::create_directories(dbs / "sub");
    WriteText(dbs / "secret.jpg", "secret");
    WriteText(dbs / "sub/up.xml", Record("<tv_orgfname>../secret.jpg</tv_orgfname>"));
    WriteText(dbs / "sub/abs.xml", Record("<tv_orgfname>" + (dbs / "secret.jpg") + "</tv_orgfname>"));
    fs::create_symlink(dbs / "secret.jpg", dbs / "sub/link.jpg");
    WriteText(dbs / "sub/link.xml", Record("<tv_orgfname>link.jpg</tv_orgfname>"));
    WriteText(dbs / "broken.xml", Record("<tv_orgfname>one.jpg</tv_orgfname><tv_state code=\"1\">"));
    WriteText(dbs / "range.xml",
              Record("<tv_orgfname>one.jpg</tv_orgfname><tv_position>91 0 0 0</tv_position>"));
    // first.xml updates the entry. again.xml names the same entry in other case and is refused,
    // because one import touches each entry once.
    WriteText(dbs / "first.xml", Record("<tv_orgfname>one.jpg</tv_orgfname><tv_state code=\"4\"/>"));
    WriteText(dbs / "again.xml", Record("<tv_orgfname>ONE.jpg</tv_orgfname><tv_state code=\"8\"/>"));
    // missing.xml names a document found nowhere, and empty.xml is well-formed but holds no
    // tv_tmxrec record; both report not found.
    WriteText(dbs / "missing.xml", Record("<tv_orgfname>nowhere.jpg</tv_orgfname>"));
    WriteText(dbs / "empty.xml", "<?xml version=\"1.0\"?><other/>");
    {
        std::ofstream big(dbs / "big.xml", std::ios::binary);
        // The run of x alone is kPhotoDataFileMax bytes, so the surrounding tags push the file
        // past the limit.
        big << "<a>" << std::string(kPhotoDataFileMax, 'x') << "</a>";
    }
    const std::vector<std::string> files = {dbs / "sub/up.xml", dbs / "sub/abs.xml", dbs / "sub/link.xml",
                                            dbs / "broken.xml", dbs / "range.xml",   dbs / "big.xml",
                                            dbs / "first.xml",  dbs / "again.xml",   dbs / "missing.xml",
                                            dbs / "empty.xml"};
    const auto results = ImportPhotoData(trip, files);
    ASSERT_EQ(results.size(), files.size());
    // Results come back in the order the files were given; each of the first six is refused whole.
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(results[i].Outcome, pdRefused) << files[i];
    EXPECT_EQ(results[6].Outcome, pdUpdated);
    EXPECT_EQ(results[7].Outcome, pdRefused) << "the same entry twice in one import";
    EXPECT_EQ(results[8].Outcome, pdNotFound);
    EXPECT_EQ(results[8].Problem, "nowhere.jpg");
    EXPECT_EQ(results[9].Outcome, pdNotFound);
    EXPECT_TRUE(results[9].Entry.empty()) << "a file without a record changes nothing";
    ASSERT_EQ(trip.NumEntries(), 1) << "no file outside the XML file's folder was taken in";
    // The flags, date and low latitude are set back to their earlier values. Every other field
    // must then match, so none of the refused files changed the entry.
    TGeoDBEntry after = trip.GetEntry(1);
    EXPECT_EQ(after.StateFlags, 4u);
    after.StateFlags = before.StateFlags;
    after.DateTime = before.DateTime;
    after.LowLat = before.LowLat;
    EXPECT_EQ(after, before);
}

// &amp;lt; decodes once, to "&lt;". &nbsp; gives U+00A0 (C2 A0), and é may be written in decimal
// or in hex with x or X. Unknown names, a bare &, code 0, the surrogate D800 and a cut-off "&#"
// stay as written, and a lone Windows-1252 byte becomes its UTF-8 form.
TEST(PhotoDataXml, DecodesEntities) {
    const std::pair<const char*, const char*> cases[] = {
        {"&lt;1=A&gt;", "<1=A>"},
        {"a&amp;lt;b", "a&lt;b"},
        {"&quot;&nbsp;&#233;&#xE9;&#XE9;", "\"\xC2\xA0\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"&Auml;&szlig;&yuml;&copy;", "\xC3\x84\xC3\x9F\xC3\xBF\xC2\xA9"},
        {"&unknown; & &#0; &#xD800; &#", "&unknown; & &#0; &#xD800; &#"},
        {"caf\xE9", "caf\xC3\xA9"},  // Windows-1252 bytes of older files
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(DecodeXmlEntities(in), out) << in;
}

// Refused are empty text, unclosed or crossed elements, an unquoted attribute, two roots, text
// before the root, an unclosed comment, a creation date of only four digits and a state code that
// is not a number.
TEST(PhotoDataXml, RefusesWhatIsNotWellFormed) {
    const char* bad[] = {"",
                         "<a>",
                         "<a></b>",
                         "<a><b></a></b>",
                         "<a x=1></a>",
                         "<a></a><b></b>",
                         "text<a/>",
                         "<a><!-- x </a>",
                         "<tv_tmxrec><tv_dtcreation>2023</tv_dtcreation></tv_tmxrec>",
                         "<tv_tmxrec><tv_state code=\"zz\"/></tv_tmxrec>"};
    for (const char* text : bad) EXPECT_THROW(ParsePhotoData(text), EPhotoDataError) << text;
    // Comments, single-quoted attributes and CDATA are accepted, but a root other than tv_tmxrec
    // parses without yielding a record.
    EXPECT_FALSE(ParsePhotoData("<!-- c --><root a='1'><![CDATA[<x>]]></root>").HasRecord);
    // Here the id attribute decides the base of the state code, unlike the bare code 12 read as
    // decimal earlier. btMapImg gives tag 2, and of two titles only the first is kept.
    const TPhotoDataRecord ours = ParsePhotoData(
        "<tv_tmxrec id=\"velmoradb\"><tv_state "
        "code=\"00000010\">x</tv_state><tv_itemkind>btMapImg</tv_itemkind>"
        "<tv_title>first</tv_title><tv_title>second</tv_title></tv_tmxrec>");
    EXPECT_EQ(ours.StateFlags, 16u) << "our export writes the code in hex";
    EXPECT_EQ(ours.Tag, 2);
    EXPECT_EQ(ours.Caption, "first");
    // A leading "$" marks hex, so "$1F" is 31, and "-1" wraps to all 32 bits set.
    EXPECT_EQ(ParsePhotoData("<tv_tmxrec><tv_state code=\"$1F\"/></tv_tmxrec>").StateFlags, 31u);
    EXPECT_EQ(ParsePhotoData("<tv_tmxrec><tv_state code=\"-1\"/></tv_tmxrec>").StateFlags, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace velmora::test
