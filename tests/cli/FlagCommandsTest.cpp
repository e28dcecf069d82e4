// The "flags" commands in-process: the state flags of one entry and the
// names they are shown with.
#include <filesystem>

#include "CliFixture.h"
#include "KVL_GeoDB.h"
#include "StateFlags.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Reads the flags straight from the database, bypassing the CLI. FindItemId turns the ItemId into
// the entry index that GetEntry takes.
uint32_t StoredFlags(const std::string& db, int32_t itemId) {
    TGeoDB geo;
    geo.SetDBName(db);
    return geo.GetEntry(geo.FindItemId(itemId)).StateFlags;
}

// The exact four-line output that each successful set, clear or list prints for one entry.
std::string Listing(int32_t itemId, const std::string& name, const std::string& hex,
                    const std::string& text) {
    return "ItemId: " + std::to_string(itemId) + "\nname: " + name + "\nflags: " + hex +
           "\nflag text: " + text + "\n";
}

TEST_F(CliTest, FlagsSetAndClearChangeOnlyTheNamedBitsWithDefaultNames) {
    const std::string db = P("db");
    CreateDb(db);
    // a.jpg becomes ItemId 1 and b.jpg ItemId 2, as the listings and StoredFlags calls below
    // expect.
    AddFile(db, "a.jpg", 10, 1, {"--tag", "3"});
    AddFile(db, "b.jpg", 10, 2, {"--tag", "3"});

    // One entry through a sequence of changes; b.jpg must stay untouched.
    struct TStep {
        std::vector<std::string> Args;
        uint32_t Flags;
        std::string Hex, Text;
    };
    // Traced: 0,1 gives 3. Setting 1 again leaves 3. Bits 31,7,7 add 0x80000000 and 0x80, giving
    // 0x80000083; the repeated 7 is harmless. Clearing 0,31 leaves 0x82. Clearing the unset 5
    // changes nothing. Clearing 1,7 gives 0. Bit 10 is 0x400. "A.JPG" finds a.jpg and "#1" selects
    // by ItemId.
    const TStep steps[] = {
        {{"list", db, "a.jpg"}, 0, "00000000", ""},
        {{"set", db, "A.JPG", "0,1"}, 3, "00000003", "Publish It; Photo Album"},
        {{"set", db, "#1", "1"}, 3, "00000003", "Publish It; Photo Album"},
        {{"set", db, "#1", "31,7,7"},
         0x80000083,
         "80000083",
         "Publish It; Photo Album; undefined; undefined"},
        {{"clear", db, "a.jpg", "0,31"}, 0x82, "00000082", "Photo Album; undefined"},
        {{"clear", db, "a.jpg", "5"}, 0x82, "00000082", "Photo Album; undefined"},
        {{"clear", db, "#1", "1,7"}, 0, "00000000", ""},
        {{"set", db, "#1", "10"}, 0x400, "00000400", "undefined"},
        {{"list", db, "#1"}, 0x400, "00000400", "undefined"},
    };
    for (const auto& step : steps) {
        // List steps have no fourth argument, so the trace then shows only the command and the
        // target.
        SCOPED_TRACE(step.Args[0] + " " + step.Args[2] + (step.Args.size() > 3 ? " " + step.Args[3] : ""));
        const TRun r = Flags(step.Args);
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Err, "");
        // The flag text names the set bits from lowest to highest. Bits without their own name
        // show "undefined" once each.
        EXPECT_EQ(r.Out, Listing(1, "a.jpg", step.Hex, step.Text));
        EXPECT_EQ(StoredFlags(db, 1), step.Flags);
        // b.jpg must stay at 0 after every step.
        EXPECT_EQ(StoredFlags(db, 2), 0u);
    }
    EXPECT_EQ(Db({"check", db}).Out, "problems: 0\n");
    // None of these commands may write a settings file.
    EXPECT_FALSE(fs::exists(SettingsFile()));
}

TEST_F(CliTest, FlagsAreShownWithTheNamesOfTheDatabaseElseOfTheEnglishLanguageFile) {
    // The user's English language file names the first flag differently; the
    // preparation of the home directory keeps it.
    WriteFileBytes(
        H("velmora.language.english"),
        "[Publish It]=Publish on the web|$$\r\n[Photo Album]=Album|$$\r\n[undefined]=unnamed|$$\r\n");
    const std::string plain = P("plain"), named = P("named"), short10 = P("short");
    for (const auto& db : {plain, named, short10}) {
        CreateDb(db);
        AddFile(db, "a.jpg", 10, 1);
    }
    {
        // This database gets all 32 names stored, with flag 5 renamed.
        TGeoDB geo;
        geo.SetDBName(named);
        TStateFlagNames names;
        for (size_t i = 0; i < names.size(); ++i) names[i] = "flag " + std::to_string(i);
        names[5] = "Printed";
        StoreFlagNamesInDatabase(geo, names);
    }
    {
        // Ten lines: flags 10 to 31 have empty names.
        TGeoDB geo;
        geo.SetDBName(short10);
        // The names are written as a raw blob of ten CRLF lines, so no names exist past flag 9.
        TMemoryStream stream;
        const std::string lines = "f0\r\nf1\r\nf2\r\nf3\r\nf4\r\nf5\r\nf6\r\nf7\r\nf8\r\nf9\r\n";
        stream.Data.assign(lines.begin(), lines.end());
        TEntryFields fields;
        fields.Tag = 7;
        geo.AddBlobFromStream("$stateflags$.sys", stream, fields, TBlobHeader{});
    }
    struct TCase {
        std::string Db;
        std::string Text;
    };
    const TCase cases[] = {
        {plain, "Publish on the web; Album; unnamed; unnamed"},
        {named, "flag 0; flag 1; Printed; flag 12"},
        // Flag 12 has an empty name.
        {short10, "f0; f1; f5; "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Db);
        // Bits 0, 1, 5 and 12 are 1 + 2 + 32 + 4096 = 0x1023.
        const TRun r = Flags({"set", c.Db, "a.jpg", "0,1,5,12"});
        ASSERT_EQ(r.Status, 0) << r.Err;
        // With no stored names, the defaults go through the language file, so "undefined" shows as
        // "unnamed". The short list leaves flag 12 empty, which gives the trailing "; ".
        EXPECT_EQ(r.Out, Listing(1, "a.jpg", "00001023", c.Text));
    }
}

TEST_F(CliTest, FlagsRefuseBadArgumentsAndChangeNothing) {
    const std::string db = P("db");
    CreateDb(db);
    AddFile(db, "a.jpg", 10, 1);
    // Bit 2 is set before the cases run, so the stored value must still be 4 at the end.
    ASSERT_EQ(Flags({"set", db, "a.jpg", "2"}).Status, 0);

    struct TCase {
        std::vector<std::string> Args;
        std::string Message;
    };
    const TCase cases[] = {
        {{}, "flags: missing command"},
        {{"toggle", db, "a.jpg", "1"}, "unknown command \"toggle\""},
        {{"set", db, "a.jpg"}, "missing BITS"},
        {{"clear", db}, "missing BITS"},
        {{"clear", db, "1"}, "missing NAME|#ITEMID (or --pattern P)"},
        {{"list", db, "a.jpg", "1"}, "unexpected argument \"1\""},
        {{"set", db, "a.jpg", ""}, "BITS must not be empty"},
        {{"set", db, "a.jpg", "32"}, "BITS must be flag numbers from 0 to 31"},
        {{"set", db, "a.jpg", "-1"}, "unknown option -1"},
        {{"set", db, "a.jpg", "--", "-1"}, "BITS must be flag numbers"},
        {{"set", db, "a.jpg", "1,"}, "BITS must be flag numbers"},
        {{"set", db, "a.jpg", ",1"}, "BITS must be flag numbers"},
        {{"set", db, "a.jpg", "1,,2"}, "BITS must be flag numbers"},
        {{"set", db, "a.jpg", "1 2"}, "BITS must be flag numbers"},
        {{"set", db, "a.jpg", "+1"}, "BITS must be flag numbers"},
        {{"set", db, "a.jpg", "0x1"}, "BITS must be flag numbers"},
        {{"set", db, "a.jpg", "99999999999"}, "BITS must be flag numbers"},
        {{"clear", db, "a.jpg", "two"}, "BITS must be flag numbers"},
        {{"set", db, "b.jpg", "1"}, "no entry named \"b.jpg\""},
        {{"set", db, "#2", "1"}, "no entry with ItemId 2"},
        {{"list", db, "#0"}, "is no ItemId"},
        {{"list", P("missing"), "a.jpg"}, "no database " + P("missing.kvlgds")},
        {{"list", "", "a.jpg"}, "DB must not be empty"},
    };
    const auto before = Snapshot();
    for (const auto& c : cases) {
        std::string shown;
        // Brackets make empty arguments and embedded spaces or newlines visible in the trace.
        for (const auto& a : c.Args) shown += " [" + a + "]";
        SCOPED_TRACE("flags" + shown);
        const TRun r = Flags(c.Args);
        EXPECT_EQ(r.Status, 2);
        EXPECT_EQ(r.Out, "");
        // Each error starts with the program and command name.
        EXPECT_EQ(r.Err.rfind("velmora-cli: flags", 0), 0u) << r.Err;
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        // The snapshot is compared after every case, so the case that changed a file is the one
        // traced.
        EXPECT_TRUE(Snapshot() == before) << "files changed";
    }
    EXPECT_EQ(StoredFlags(db, 1), 4u);
}

}  // namespace
}  // namespace velmora::test
