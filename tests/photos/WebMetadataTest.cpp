// The web metadata comparison without a network: addresses, answers, the
// comparison and the import of changed rows.
#include <gtest/gtest.h>

#include "BlobHeaderFields.h"
#include "KVL_GeoDB.h"
#include "MemFileSystem.h"
#include "WebMetadata.h"

namespace velmora::test {
namespace {

TEST(WebMetadata, PasswordsGoOnlyToHttpsOrThisComputer) {
    // Only https, or http to localhost, an IPv6 loopback or any 127.x.y.z address passes, and the
    // scheme is compared without case. User info, look-alike hosts, other schemes, a missing
    // scheme and a loopback address inside the query all fail.
    const std::pair<const char*, bool> cases[] = {
        {"https://edit.example.org/album/", true},
        {"HTTPS://Example.org", true},
        {"http://127.0.0.1:8080/", true},
        {"http://localhost/x/", true},
        {"http://[::1]:99/", true},
        {"http://127.1.2.3/", true},
        {"http://example.org/", false},
        {"http://127.0.0.1.example.org/", false},
        {"http://localhost.example.org/", false},
        {"http://user@evil.org/", false},
        {"ftp://127.0.0.1/", false},
        {"127.0.0.1", false},
        {"http://example.org/?x=http://127.0.0.1/", false},
        {"http://127.0.0.1@evil.org/", false},
    };
    for (const auto& [url, allowed] : cases) EXPECT_EQ(WebMetaAddressAllowed(url), allowed) << url;
}

TEST(WebMetadata, AddressesEncodeTheName) {
    // The base gets exactly one slash before "edit/", the last extension becomes ".meta", and
    // characters unsafe in a path segment are percent-encoded, so "Beach 1.jpg" becomes
    // "Beach%201.meta".
    EXPECT_EQ(WebMetaAddress("https://x.org/a", "Beach 1.jpg"), "https://x.org/a/edit/Beach%201.meta");
    EXPECT_EQ(WebMetaAddress("https://x.org/a/", "../a?b#c&d.e.jpg"),
              "https://x.org/a/edit/..%2Fa%3Fb%23c%26d.e.meta");
    // A non-ASCII name is encoded byte by byte from its UTF-8.
    EXPECT_EQ(WebMetaAddress("https://x.org/", "K\xC3\xA4se"), "https://x.org/edit/K%C3%A4se.meta");
}

TEST(WebMetadata, ReadsAnswersAndRefusesBadOnes) {
    // Keys match without case and values are trimmed. Both CR LF and LF end a line, and lines
    // without '=' or with unknown keys are ignored.
    const TWebMeta m = ParseWebMeta(
        "Author= Ann \r\nTITLE=Harbour\nkeywords=boats\nlatlong=48.5, -11.25\n"
        "remarks=nice\nnoise\nother=1\n");
    EXPECT_EQ(m.Author, "Ann");
    EXPECT_EQ(m.Title, "Harbour");
    EXPECT_EQ(m.Remarks, "nice");
    EXPECT_FALSE(m.Comment);
    ASSERT_TRUE(m.LatLong);
    EXPECT_DOUBLE_EQ(m.LatLong->second, -11.25);
    // Latitude must lie within 90 degrees and longitude within 180, and both must be present and
    // numeric, with nan refused. Each bad answer throws.
    for (const std::string bad :
         {"latlong=91,0", "latlong=0,180.5", "latlong=1", "latlong=x,1", "latlong=nan,1"})
        EXPECT_THROW(ParseWebMeta(bad), EWebMetaError) << bad;
    // "title=" plus kWebMetaLineMax characters is over the line limit, and the next check shows
    // the whole answer has a limit too, even when it holds only line ends.
    EXPECT_THROW(ParseWebMeta("title=" + std::string(kWebMetaLineMax, 'x')), EWebMetaError);
    EXPECT_THROW(ParseWebMeta(std::string(kWebMetaAnswerMax + 1, '\n')), EWebMetaError);
}

TEST(WebMetadata, ChangedRowsImportTextsButNotPositions) {
    TMemFileSystem fs;
    TGeoDB db("GeoDB1", fs);
    db.SetDBName("/db/web.kvlgds");
    TMemoryStream bytes;
    // Four zero bytes are enough as blob content, since only the entry fields and header texts are
    // compared.
    bytes.Data.assign(4, 0);
    TEntryFields f;
    f.Tag = 3;
    f.LowLat = 48.5f;
    TBlobHeader header;
    SetCaption(header, "Harbour");
    SetMetaText(header, "<2=x><1=Ann>");
    db.AddBlobFromStream("a.jpg", bytes, f, header);
    db.AddBlobFromStream("b.jpg", bytes, f, header);
    const TWebMetaRow same =
        CompareWebMeta(db, 1, ParseWebMeta("title=Harbour\nauthor=Ann\nlatlong=48.5,0\n"));
    EXPECT_FALSE(same.Changed);
    // A latitude difference of 0.000002 degrees is enough to mark a row.
    EXPECT_TRUE(CompareWebMeta(db, 1, ParseWebMeta("latlong=48.500002,0")).Changed)
        << "a position alone marks the row";
    TGeoDBEntry e = db.GetEntry(1);
    e.LowLat = 47.0707f;  // stored as 47.07070160
    db.UpdateEntryRecord(1, e);
    // The web value is compared at the stored float's precision, so 47.070700 matches 47.0707f.
    EXPECT_FALSE(
        CompareWebMeta(db, 1, ParseWebMeta("title=Harbour\nauthor=Ann\nlatlong=47.070700,0")).Changed)
        << "the stored single-precision value is the same position";
    const TWebMetaRow changed = CompareWebMeta(db, 2, ParseWebMeta("title=Boats\nauthor=Bob\nlatlong=1,1\n"));
    EXPECT_TRUE(changed.Changed);
    // Only the changed row is written, so the call returns 1. Its caption and the text under key 1
    // are replaced, while key 2's text and the stored latitude of 48.5 stay.
    EXPECT_EQ(ImportWebMetaRows(db, {same, changed}), 1);
    ASSERT_TRUE(db.ReadBlobHeader(2, header));
    EXPECT_EQ(Caption(header), "Boats");
    EXPECT_EQ(MetaText(header), "<2=x><1=Bob>");
    EXPECT_FLOAT_EQ(db.GetEntry(2).LowLat, 48.5f);
}

}  // namespace
}  // namespace velmora::test
