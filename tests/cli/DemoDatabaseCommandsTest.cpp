// Commands that list, copy and mark what the demo database holds: the
// database view as text, copies of the database and of its photos and maps,
// a photo's neighbours and maps, and state flags over a name pattern.
#include <filesystem>

#include "CliFixture.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "KVL_GeoDB.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Lines of `text` that start with `prefix`.
int LinesStartingWith(const std::string& text, const std::string& prefix) {
    // Counts line starts by walking from one line start to the next. For "000a\n001b\nx" and "000"
    // it counts 1: offset 0 matches, 5 does not, and 10 does not, after which no newline is left.
    // Empty text gives 0. A trailing newline moves the offset to the end and ends the loop. A
    // remainder shorter than the prefix never compares equal.
    int count = 0;
    for (size_t at = 0; at < text.size();) {
        if (text.compare(at, prefix.size(), prefix) == 0) ++count;
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return count;
}

class DemoDatabaseCommandsTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        // The demo is made once and copied for each test.
        struct TMade {
            // The folder is removed by the destructor of a function-local static, so it lasts
            // until the program exits and is shared by every test in this fixture.
            fs::path Folder = MakeTempFolder("demo-cache");
            ~TMade() {
                std::error_code ec;
                fs::remove_all(Folder, ec);
            }
        };
        static const TMade made;
        // The static is set only once. If the first demo build fails, ok stays false and every
        // later test in this fixture fails at the next assertion without trying again.
        static const bool ok = RunCliInProcess({"demo", made.Folder.string()}).Status == 0;
        ASSERT_TRUE(ok);
        // Each test gets its own recursive copy, so commands that change the database in one test
        // cannot affect the next.
        fs::copy(made.Folder, P("demo"), fs::copy_options::recursive);
        db = P("demo/Velmora demo");
    }
    TRun Cli(std::vector<std::string> args) const { return RunCliInProcess(args); }
    std::string db;
};

TEST_F(DemoDatabaseCommandsTest, ListShowsTheViewsRowsWithItsFilterSearchAndSort) {
    TRun r = Cli({"db", "list", db, "--kind", "4"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The header must be the very first line, with the ItemId column first.
    EXPECT_EQ(r.Out.find("ItemId\tName\tType of Entry\tLat.Min."), 0u) << r.Out;
    // Data rows begin with the ItemId. The header begins with the word "ItemId", so this count
    // sees only rows.
    EXPECT_EQ(LinesStartingWith(r.Out, "000"), 2) << "the track and its landmark set: " << r.Out;
    EXPECT_NE(r.Out.find("\tLake tour\tPosition Data\t"), std::string::npos);

    // The search looks into captions too; the sort is the header click's.
    r = Cli({"db", "list", db, "--search", "lake_tour_0[12]", "--sort", "name", "--descending"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Only first is asserted to be found. If the 02 row were missing, second would be npos, which
    // is the largest size_t, so EXPECT_LT would still fail.
    const size_t second = r.Out.find("\tlake_tour_02.jpg\t"), first = r.Out.find("\tlake_tour_01.jpg\t");
    ASSERT_NE(first, std::string::npos) << r.Out;
    EXPECT_LT(second, first);
    // Of the photo names, the pattern matches only 01 and 02.
    EXPECT_EQ(LinesStartingWith(r.Out, "000"), 2);
    // The caption of lake_tour_01 starts with "Dawn", as the --caption ^Dawn run in the flags test
    // shows. Finding it with "DAWN" means the search is expected to ignore case.
    r = Cli({"db", "list", db, "--search", "DAWN at the north"});
    EXPECT_NE(r.Out.find("\tlake_tour_01.jpg\t"), std::string::npos) << "found by its caption: " << r.Out;

    // Each row is appended to "db list DB". The run must exit with status 2 and echo the given
    // text on stderr. "*x" fails as a regular expression because the quantifier has nothing to
    // repeat.
    const struct {
        std::vector<std::string> Args;
        const char* Says;
    } bad[] = {
        {{"--sort", "Colour"}, "--sort takes a column number"},
        {{"--kind", "18"}, "--kind must be a selection filter"},
        {{"--search", "*x"}, "--search \"*x\""},
    };
    for (const auto& c : bad) {
        std::vector<std::string> args{"db", "list", db};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        r = Cli(args);
        EXPECT_EQ(r.Status, 2) << c.Says;
        EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    }
}

TEST_F(DemoDatabaseCommandsTest, CopiesOfTheDatabaseItsPhotosAndItsMaps) {
    TRun r = Cli({"db", "copy", db, P("copy")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The copy counts as complete when its listing is byte-for-byte the listing of the source.
    EXPECT_EQ(Cli({"db", "list", P("copy")}).Out, Cli({"db", "list", db}).Out);
    // A second copy to the same target must be refused, not merged or overwritten.
    r = Cli({"db", "copy", db, P("copy")});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("exists; give the copy a new name"), std::string::npos) << r.Err;

    CreateDb(P("other"));
    // The target database comes first and the source second. The pattern picks lake_tour_01 to 03,
    // which gives three "photo:" lines.
    r = Cli({"db", "import-photos", P("other"), db, "--pattern", "^lake_tour_0[1-3]"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(LinesStartingWith(r.Out, "photo: lake_tour_0"), 3) << r.Out;
    EXPECT_NE(r.Out.find("copied: 3\nthumbnails made: 3\n"), std::string::npos) << r.Out;
    EXPECT_NE(Cli({"db", "list", P("other"), "--kind", "3", "--search", "Dawn"}).Out.find("lake_tour_01.jpg"),
              std::string::npos)
        << "the caption came along";
    // Importing a database's photos into itself is refused.
    EXPECT_EQ(Cli({"db", "import-photos", db, db}).Status, 2);

    // The stored map is copied from the demo into "other", which then lists its XML.
    r = Cli({"maps", "copy-from", P("other"), db, "Demo lake map"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("copied: 1\n["), std::string::npos) << r.Out;
    EXPECT_NE(Cli({"maps", "list", P("other")}).Out.find("Demo lake map.xml"), std::string::npos);
    const auto before = Snapshot();
    // One name is found and one is not. The unchanged snapshot shows that every name is looked up
    // before any map is copied.
    r = Cli({"maps", "copy-from", P("other"), db, "Demo lake map", "No such map"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("no stored map named \"No such map\""), std::string::npos) << r.Err;
    EXPECT_EQ(Snapshot(), before) << "a name that is not found stops before anything is copied";
}

TEST_F(DemoDatabaseCommandsTest, APhotosNeighboursAndTheMapsThatShowIt) {
    TRun r = Cli({"photos", "neighbours", db, "lake_tour_05.jpg", "--count", "2"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The photo asked about comes first, marked with "*".
    EXPECT_EQ(r.Out.find("*\tlake_tour_05.jpg\t"), 0u) << r.Out;
    EXPECT_EQ(LinesStartingWith(r.Out, "0."), 2) << r.Out;  // both within a kilometre

    r = Cli({"maps", "find", db, "--photo", "lake_tour_05.jpg"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("Demo lake map.xml"), std::string::npos) << r.Out;

    // A photo without a position has neither.
    {
        // The photo's position is zeroed directly through the database. The braces end geo's
        // lifetime before the CLI opens the same database.
        TGeoDB geo;
        geo.SetDBName(db);
        const int n = FindDocument(geo, "lake_tour_06.jpg", btPhoto);
        TGeoDBEntry e = geo.GetEntry(n);
        // A latitude and longitude of 0 count as no position for both commands below.
        e.LowLat = e.LowLong = 0;
        geo.UpdateEntryRecord(n, e);
    }
    EXPECT_NE(Cli({"photos", "neighbours", db, "lake_tour_06.jpg"}).Err.find("has no position"), std::string::npos);
    EXPECT_NE(Cli({"maps", "find", db, "--photo", "lake_tour_06.jpg"}).Err.find("has no position"),
              std::string::npos);
    // A positional value next to --photo is refused, and so is the same value alone.
    EXPECT_EQ(Cli({"maps", "find", db, "60", "--photo", "lake_tour_05.jpg"}).Status, 2);
    EXPECT_EQ(Cli({"maps", "find", db, "60"}).Status, 2);
}

TEST_F(DemoDatabaseCommandsTest, FlagsAreNamedAndSetOverANamePattern) {
    TRun r = Cli({"flags", "rename", db, "2", "Printed"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Until it is renamed, flag 2 keeps the default name "undefined".
    EXPECT_EQ(r.Out, "flag: 2\nold name: undefined\nname: Printed\n");
    EXPECT_NE(Cli({"flags", "names", db}).Out.find("0\tPublish It\n1\tPhoto Album\n2\tPrinted\n3\tundefined\n"),
              std::string::npos);

    r = Cli({"flags", "set", db, "2,0", "--pattern", "^lake_tour_0[1-3]"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Bits 2 and 0 give 4 + 1 = 5.
    EXPECT_NE(r.Out.find("\tlake_tour_01.jpg\t00000000 -> 00000005\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("entries matched: 3\nentries changed: 3\nrecords written: 3\n"), std::string::npos);
    // Setting what is set changes nothing; the caption pattern narrows.
    EXPECT_NE(Cli({"flags", "set", db, "2", "--pattern", "^lake_tour_0[1-3]"}).Out.find("entries changed: 0\n"),
              std::string::npos);
    // Of the lake_tour entries, only one has a caption starting with "Dawn".
    r = Cli({"flags", "clear", db, "2", "--pattern", "^lake_tour", "--caption", "^Dawn"});
    EXPECT_NE(r.Out.find("entries matched: 1\nentries changed: 1\n"), std::string::npos) << r.Out;
    // Bit 2 ("Printed") is cleared again, leaving only bit 0 on lake_tour_01.
    EXPECT_NE(Cli({"flags", "list", db, "lake_tour_01.jpg"}).Out.find("flag text: Publish It\n"),
              std::string::npos);

    // No refused command line may change any file.
    const auto before = Snapshot();
    const struct {
        std::vector<std::string> Args;
        const char* Says;
    } bad[] = {
        {{"set", db, "lake_tour_01.jpg", "2", "--pattern", "x"}, "not both"},
        {{"set", db, "2"}, "missing NAME|#ITEMID"},
        {{"set", db, "lake_tour_01.jpg", "2", "--caption", "x"}, "--caption goes with --pattern"},
        {{"clear", db, "2", "--pattern", "*x"}, "\"*x\""},
        {{"rename", db, "32", "x"}, "N must be a flag number"},
        {{"rename", db, "3", "two\nlines"}, "NAME must be one line"},
    };
    for (const auto& c : bad) {
        r = Flags(c.Args);
        EXPECT_EQ(r.Status, 2) << c.Says;
        EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    }
    EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace velmora::test
