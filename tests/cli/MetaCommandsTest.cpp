// The "meta" commands and "db update"/"db update-many" in-process.
#include <filesystem>

#include "BlobHeaderFields.h"
#include "CliFixture.h"
#include "KVL_GeoDB.h"
#include "MetadataEdit.h"
#include "OleDate.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Puts the meta command word in front, so each call lists only the sub-command and its arguments.
// The vector is taken by value because it is changed here.
TRun Meta(std::vector<std::string> args) {
    args.insert(args.begin(), "meta");
    return RunCliInProcess(args);
}

TEST_F(CliTest, MetaSetChangesEveryFieldAndShowPrintsIt) {
    const std::string db = P("db");
    CreateDb(db);
    AddFile(db, "Beach 1.jpg", 10, 1, {"--tag", "3"});
    // The entry is named in lower case here but stored as "Beach 1.jpg", so the name lookup
    // ignores case. The caption and author hold &, < and > to show that they come back as typed.
    TRun r = Meta({"set", db, "beach 1.jpg", "--caption", "Sea & sand", "--keywords", "beach", "--comment",
                   "calm", "--author", "Ann <A>", "--date", "2024-05-17 09:03:07", "--position",
                   "48.1173,11.516667,545", "--flags", "1,10"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // "#1" picks the entry by its number rather than by its name.
    r = Meta({"show", db, "#1"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // --flags 1,10 lists bit numbers: bits 1 and 10 give 0x2 + 0x400 = 00000402. The latitude
    // 48.1173 reads back as 48.117298, and the upper-right corner stays zero when only one point
    // is given.
    EXPECT_EQ(r.Out,
              "ItemId: 1\nname: Beach 1.jpg\nkind: Photo\ndate: 2024-05-17 09:03:07\nflags: 00000402\n"
              "lower left: 48.117298 11.516667\nupper right: 0.000000 0.000000\naltitude: 545.000000\n"
              "caption: Sea & sand\nkeywords: beach\ncomment: calm\nauthor: Ann <A>\nsource: " +
                  P("Beach 1.jpg") + "\n");
    // "unknown", "none" and an empty author clear the values that the first set wrote.
    EXPECT_EQ(Meta({"set", db, "#1", "--date", "unknown", "--flags", "none", "--author", ""}).Status, 0);
    TGeoDB geo;
    geo.SetDBName(db);
    EXPECT_EQ(geo.GetEntry(1).DateTime, kDateUnknown);
    EXPECT_EQ(geo.GetEntry(1).StateFlags, 0u);
    TBlobHeader header;
    ASSERT_TRUE(geo.ReadBlobHeader(1, header));
    EXPECT_EQ(MetaText(header), "");
}

TEST_F(CliTest, MetaSetRefusesBadValuesBeforeWriting) {
    const std::string db = P("db");
    CreateDb(db);
    AddFile(db, "a.jpg", 10, 1, {"--tag", "3"});
    // One snapshot before the loop: none of the five refused calls may change any file.
    const auto before = Snapshot();
    // Latitude 91 is out of range, a single number lacks a longitude, 30 February is no date, and
    // bit 32 is refused while 10 was accepted. An empty flag list is refused, while "none" clears
    // the flags.
    const std::vector<std::vector<std::string>> bad = {{"--position", "91,0"},
                                                       {"--position", "1"},
                                                       {"--date", "2024-02-30"},
                                                       {"--flags", "32"},
                                                       {"--flags", ""}};
    for (const auto& option : bad) {
        std::vector<std::string> args = {"set", db, "a.jpg"};
        args.insert(args.end(), option.begin(), option.end());
        const TRun r = Meta(args);
        EXPECT_EQ(r.Status, 2) << option[0] << " " << option[1];
        EXPECT_NE(r.Err, "");
    }
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(CliTest, MetaSetAuthorImportXmlAndListNames) {
    const std::string db = P("db");
    CreateDb(db);
    AddFile(db, "IMG_1.jpg", 10, 1, {"--tag", "3"});
    AddFile(db, "IMG_2.jpg", 10, 2, {"--tag", "3"});
    AddFile(db, "track.txt", 10, 3, {"--tag", "4"});
    // The pattern "_2" matches only IMG_2.jpg among the three names.
    TRun r = Meta({"set-author", db, "--pattern", "_2", "Eve"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "changed: IMG_2.jpg\nentries changed: 1\n");

    fs::create_directories(P("x"));
    // a.xml names its photo in lower case and still updates IMG_1.jpg. b.xml names a path outside
    // the database and is refused.
    WriteFileBytes(P("x/a.xml"),
                   "<tv_tmxrec><tv_orgfname>img_1.jpg</tv_orgfname><tv_title>T</tv_title>"
                   "<tv_state code=\"12\"/></tv_tmxrec>");
    WriteFileBytes(P("x/b.xml"), "<tv_tmxrec><tv_orgfname>/etc/passwd</tv_orgfname></tv_tmxrec>");
    r = Meta({"import-xml", db, P("x/a.xml"), P("x/b.xml")});
    // One refused file makes the status 2, even though a.xml was still applied.
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Out.find("updated: IMG_1.jpg"), std::string::npos) << r.Out;
    EXPECT_NE(r.Err.find("b.xml: refused"), std::string::npos) << r.Err;

    r = Meta({"list-names", db, P("names.txt")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The names come out one per line, in the reverse of the order they were added.
    EXPECT_EQ(ReadFileBytes(P("names.txt")), "track.txt\nIMG_2.jpg\nIMG_1.jpg\n");
    // --kind 4 keeps only the entry that was added with tag 4.
    ASSERT_EQ(Meta({"list-names", db, P("photos.txt"), "--kind", "4"}).Status, 0);
    EXPECT_EQ(ReadFileBytes(P("photos.txt")), "track.txt\n");
    EXPECT_EQ(Meta({"list-names", db, P("n.txt"), "--kind", "6"}).Status, 2);
}

TEST_F(CliTest, DbUpdateReplacesPayloadsAndKeepsTheMetadata) {
    const std::string db = P("db");
    CreateDb(db);
    AddFile(db, "a.jpg", 10, 1, {"--tag", "3"});
    AddFile(db, "b.jpg", 10, 2, {"--tag", "3"});
    ASSERT_EQ(Meta({"set", db, "a.jpg", "--caption", "kept", "--flags", "3"}).Status, 0);
    fs::create_directories(P("new"));
    WriteFileBytes(P("new/a.jpg"), "newer a");
    WriteFileBytes(P("new/c.jpg"), "newer c");
    // One file that matches no photo makes the whole update-many call fail with status 2.
    TRun r = Db({"update-many", db, P("new/a.jpg"), P("new/c.jpg")});
    EXPECT_EQ(r.Status, 2) << "c.jpg names no photo";
    r = Db({"update-many", db, P("new/a.jpg")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // update names the entry to replace, so a file with a different name can take its place.
    r = Db({"update", db, "b.jpg", P("new/c.jpg")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    TGeoDB geo;
    geo.SetDBName(db);
    EXPECT_EQ(geo.GetEntry(1).Name, "a.jpg");
    // --flags 3 set bit 3, which still reads back as 8 after the payload was replaced.
    EXPECT_EQ(geo.GetEntry(1).StateFlags, 8u);
    EXPECT_EQ(geo.GetEntry(2).Name, "c.jpg") << "one entry takes the file's name";
    TMemoryStream payload;
    TBlobHeader header;
    ASSERT_TRUE(geo.RetrieveBLOB(1, payload, header));
    EXPECT_EQ(std::string(payload.Data.begin(), payload.Data.end()), "newer a");
    // The caption kept in the blob header survives the new payload.
    EXPECT_EQ(Caption(header), "kept");
}

}  // namespace
}  // namespace velmora::test
