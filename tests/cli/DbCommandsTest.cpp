// The "db" commands run in-process on databases in a private folder.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "CliFixture.h"
#include "DbCommands.h"
#include "KVL_GeoDB.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// The seven files of a database, all named from one base: the entry file .kvlgds, the data file
// .kvlgdd and the index files .kvlgi0 to .kvlgi4.
const char* const kSuffixes[] = {".kvlgds", ".kvlgdd", ".kvlgi0", ".kvlgi1", ".kvlgi2", ".kvlgi3", ".kvlgi4"};

// The lambda takes unsigned char because toupper is undefined for negative char values.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// Creating a database writes all seven files. info then reports revision 2, no entries and a
// 260-byte data file.
TEST_F(CliTest, CreateMakesARevision2DatabaseThatInfoReports) {
    // The file name is cut at its first dot, extension or not.
    const TRun created = Db({"create", P("trip.2006.kvlgds")});
    EXPECT_EQ(created.Status, 0) << created.Err;
    EXPECT_EQ(created.Out, "database: " + P("trip.kvlgds") + "\ncreated: yes\n");
    EXPECT_EQ(created.Err, "");
    for (const char* suffix : kSuffixes) EXPECT_TRUE(fs::exists(P("trip") + suffix)) << suffix;

    const TRun info = Db({"info", P("trip")});
    EXPECT_EQ(info.Status, 0) << info.Err;
    EXPECT_EQ(info.Out,
              "database: " + P("trip.kvlgds") +
                  "\nentries: 0\nitem counter: 0\nrevision: 2\ndescription: \ndata file size: 260\n");

    // Creating an existing database leaves its entries alone.
    AddFile(P("trip"), "a.bin", 10, 1);
    const TRun again = Db({"create", P("trip.kvlgds")});
    EXPECT_EQ(again.Status, 0) << again.Err;
    EXPECT_EQ(again.Out, "database: " + P("trip.kvlgds") + "\ncreated: no\n");
    // One 10-byte entry grows the data file to 1294 = 260 + 1024 + 10 bytes, the same 1024 bytes
    // per entry used in the compact test.
    EXPECT_EQ(Db({"info", P("trip")}).Out,
              "database: " + P("trip.kvlgds") +
                  "\nentries: 1\nitem counter: 1\nrevision: 2\ndescription: \ndata file size: 1294\n");
}

// Each payload round-trips byte for byte through add and get. Both run in-process, and get looks
// the entry up by its name in upper case.
TEST_F(CliTest, AddThenGetByNameReturnsIdenticalBytesAcrossBlockSizes) {
    CreateDb(P("db"));
    // Around the store's 16384-byte copy block, and the empty payload.
    const size_t sizes[] = {0, 1, 16383, 16384, 16385, 40000};
    // No entry is deleted, so entry number and ItemId both equal the count of adds so far.
    int entry = 0;
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        ++entry;
        const std::string name = "src_" + std::to_string(size) + ".bin";
        const std::string bytes = PatternBytes(size, static_cast<uint32_t>(size));
        WriteFileBytes(P(name), bytes);
        const TRun add = Db({"add", P("db"), P(name)});
        ASSERT_EQ(add.Status, 0) << add.Err;
        EXPECT_EQ(add.Out, "entry: " + std::to_string(entry) + "\nItemId: " + std::to_string(entry) +
                               "\nname: " + name + "\nsize: " + std::to_string(size) + "\n");

        // Names match whole, ignoring the case of A-Z.
        const std::string out = P("out_" + std::to_string(size));
        const TRun get = Db({"get", P("db"), Upper(name), out});
        ASSERT_EQ(get.Status, 0) << get.Err;
        EXPECT_EQ(get.Out, "ItemId: " + std::to_string(entry) + "\nfile: " + out +
                               "\nsize: " + std::to_string(size) + "\n");
        EXPECT_EQ(ReadFileBytes(out), bytes);
    }
}

// Entry numbers are positions that shift when an entry is deleted. An ItemId stays with its entry
// and is never given out again.
TEST_F(CliTest, GetByItemIdFollowsTheEntryWhenEntryNumbersChange) {
    CreateDb(P("db"));
    AddFile(P("db"), "a.bin", 100, 1);
    AddFile(P("db"), "b.bin", 200, 2);
    const std::string c = AddFile(P("db"), "c.bin", 300, 3);

    // Deleting entry 1 moves the last entry (ItemId 3) into its place.
    const TRun del = Db({"delete", P("db"), "#1"});
    ASSERT_EQ(del.Status, 0) << del.Err;
    EXPECT_EQ(del.Out, "ItemId: 1\nname: a.bin\n");

    const TRun get = Db({"get", P("db"), "#3", P("c.out")});
    ASSERT_EQ(get.Status, 0) << get.Err;
    EXPECT_EQ(ReadFileBytes(P("c.out")), c);

    const TRun gone = Db({"get", P("db"), "#1", P("a.out")});
    EXPECT_EQ(gone.Status, 2);
    EXPECT_EQ(gone.Err, "velmora-cli: db get: no entry with ItemId 1\n");
    EXPECT_FALSE(fs::exists(P("a.out")));

    // ItemIds are never reused; the new entry takes the next entry number.
    WriteFileBytes(P("d.bin"), "d");
    // Two entries remain, so d.bin becomes entry 3. The item counter stood at 3, so its ItemId is
    // 4.
    EXPECT_EQ(Db({"add", P("db"), P("d.bin")}).Out, "entry: 3\nItemId: 4\nname: d.bin\nsize: 1\n");
}

// --tag=3 is accepted as well as "--tag 3". --name replaces the source file's name in the entry.
TEST_F(CliTest, AddStoresNameAndTagAndDeletedEntryCannotBeRetrieved) {
    CreateDb(P("db"));
    const std::string bytes = AddFile(P("db"), "IMG_0001.JPG", 500, 7, {"--name", "Harbour.jpg", "--tag=3"});
    {
        TGeoDB geo;
        geo.SetDBName(P("db"));
        ASSERT_EQ(geo.NumEntries(), 1);
        const TGeoDBEntry e = geo.GetEntry(1);
        EXPECT_EQ(e.Name, "Harbour.jpg");
        EXPECT_EQ(e.Tag, 3);
        EXPECT_EQ(e.ItemType, itBLOB);
        EXPECT_EQ(e.Size, 500);
    }
    // The entry is deleted by its stored name given in a different case.
    const TRun del = Db({"delete", P("db"), "harbour.JPG"});
    ASSERT_EQ(del.Status, 0) << del.Err;
    EXPECT_EQ(del.Out, "ItemId: 1\nname: Harbour.jpg\n");

    const TRun get = Db({"get", P("db"), "Harbour.jpg", P("out.jpg")});
    EXPECT_EQ(get.Status, 2);
    EXPECT_EQ(get.Out, "");
    EXPECT_EQ(get.Err, "velmora-cli: db get: no entry named \"Harbour.jpg\"\n");
    EXPECT_FALSE(fs::exists(P("out.jpg")));
    // Deleting the same name again fails with status 2.
    EXPECT_EQ(Db({"delete", P("db"), "Harbour.jpg"}).Status, 2);
}

TEST_F(CliTest, CompactShrinksTheDataFileToTheLivePayloads) {
    CreateDb(P("db"));
    AddFile(P("db"), "a.bin", 5000, 1);
    const std::string b = AddFile(P("db"), "b.bin", 7000, 2);
    // A 260-byte data file header plus 1024 bytes for each entry plus the payloads: 260 + 2048 +
    // 12000 = 14308.
    const uint64_t full = 260 + 2 * 1024 + 5000 + 7000;
    ASSERT_EQ(fs::file_size(P("db.kvlgdd")), full);

    ASSERT_EQ(Db({"delete", P("db"), "a.bin"}).Status, 0);
    EXPECT_EQ(fs::file_size(P("db.kvlgdd")), full) << "deleting leaves the payload as abandoned space";

    const TRun compact = Db({"compact", P("db")});
    ASSERT_EQ(compact.Status, 0) << compact.Err;
    // After compacting, only b.bin is left: 260 + 1024 + 7000 = 8284.
    const uint64_t live = 260 + 1024 + 7000;
    EXPECT_EQ(compact.Out, "data file size before: " + std::to_string(full) +
                               "\ndata file size after: " + std::to_string(live) + "\n");
    EXPECT_EQ(fs::file_size(P("db.kvlgdd")), live);
    ASSERT_EQ(Db({"get", P("db"), "b.bin", P("b.out")}).Status, 0);
    EXPECT_EQ(ReadFileBytes(P("b.out")), b);
    EXPECT_EQ(Db({"check", P("db")}).Out, "problems: 0\n");
}

// Each kind of damage must make "check" exit 1. Opening the database through another command must
// repair index and entry-file damage, but not a data file cut inside a payload.
TEST_F(CliTest, CheckTellsSoundFromDamagedFilesAndOpeningRepairsTheIndexes) {
    struct TDamage {
        const char* What;
        void (*Apply)(const std::string& base);
        bool RepairedByOpening;
    };
    const TDamage damages[] = {
        {"index file cut short",
         [](const std::string& base) {
             // Cuts 8 bytes off the end of index file .kvlgi1.
             fs::resize_file(base + ".kvlgi1", fs::file_size(base + ".kvlgi1") - 8);
         },
         true},
        {"index file missing", [](const std::string& base) { fs::remove(base + ".kvlgi0"); }, true},
        {"garbage behind the last entry record",
         [](const std::string& base) {
             // Appends seven bytes after the last entry record.
             WriteFileBytes(base + ".kvlgds", ReadFileBytes(base + ".kvlgds") + "garbage");
         },
         true},
        {"data file cut inside a payload",
         [](const std::string& base) {
             // b.bin's payload was added last, so cutting 10 bytes from the data file lands inside
             // it.
             fs::resize_file(base + ".kvlgdd", fs::file_size(base + ".kvlgdd") - 10);
         },
         false},
    };
    int i = 0;
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.What);
        // Each damage gets a fresh database, so earlier damage cannot affect the next case.
        const std::string db = P("db" + std::to_string(i++));
        CreateDb(db);
        AddFile(db, "a.bin", 300, 1);
        AddFile(db, "b.bin", 400, 2);
        const TRun sound = Db({"check", db});
        EXPECT_EQ(sound.Status, 0) << sound.Err;
        EXPECT_EQ(sound.Out, "problems: 0\n");

        damage.Apply(db);
        const TRun damaged = Db({"check", db});
        EXPECT_EQ(damaged.Status, 1);
        EXPECT_EQ(damaged.Err, "");
        // At least one message, then the count.
        EXPECT_NE(damaged.Out.rfind("problems: ", 0), 0u) << damaged.Out;
        EXPECT_NE(damaged.Out.rfind("\nproblems: "), std::string::npos) << damaged.Out;
        EXPECT_EQ(damaged.Out.find("problems: 0"), std::string::npos) << damaged.Out;

        // Any other command opens the database, which repairs what it can.
        ASSERT_EQ(Db({"info", db}).Status, 0);
        // Opening the damaged database for "info" is what should repair it, so "check" is run
        // again.
        EXPECT_EQ(Db({"check", db}).Status, damage.RepairedByOpening ? 0 : 1);
    }
}

// Cutting the data file damages only b.bin, the last payload. Its read fails with status 2 and no
// output file, while a.bin stays readable.
TEST_F(CliTest, StoreErrorsAreReportedOnStderrWithStatus2) {
    CreateDb(P("db"));
    AddFile(P("db"), "a.bin", 300, 1);
    AddFile(P("db"), "b.bin", 400, 2);
    fs::resize_file(P("db.kvlgdd"), fs::file_size(P("db.kvlgdd")) - 10);

    const TRun get = Db({"get", P("db"), "b.bin", P("b.out")});
    EXPECT_EQ(get.Status, 2);
    EXPECT_EQ(get.Out, "");
    EXPECT_EQ(get.Err.rfind("velmora-cli: ", 0), 0u) << get.Err;
    EXPECT_NE(get.Err.find("b.bin"), std::string::npos) << get.Err;
    EXPECT_FALSE(fs::exists(P("b.out"))) << "no partial output file";
    // The sound entry is still readable.
    EXPECT_EQ(Db({"get", P("db"), "a.bin", P("a.out")}).Status, 0);
}

// Each case must exit 2 with a message on stderr beginning "velmora-cli: ". Stdout must stay empty
// and no file under the test folder may change.
TEST_F(CliTest, BadArgumentsFailWithStatus2AndWriteNothing) {
    CreateDb(P("db"));
    AddFile(P("db"), "photo.jpg", 100, 1);
    // An entry whose name is that of the database's own entry file.
    AddFile(P("db"), "other.bin", 50, 2, {"--name", "db.kvlgds"});
    fs::create_directory(P("sub"));
    const std::string db = P("db"), photo = P("photo.jpg"), missing = P("missing"), out = P("out.bin");

    struct TCase {
        std::vector<std::string> Args;
        std::string Message;
    };
    // Output paths that are one of the database's files are refused. So is "db.kvlgds_$aux", and
    // so is a folder output where the file would take the entry name "db.kvlgds". A --tag of
    // 99999999999 is too large for a 32-bit int.
    const TCase cases[] = {
        {{}, "db: missing command"},
        {{"frobnicate", db}, "unknown command \"frobnicate\""},
        {{"create"}, "missing DB"},
        {{"create", ""}, "DB must not be empty"},
        {{"create", P("new"), "extra"}, "unexpected argument \"extra\""},
        {{"create", P("sub/")}, "names no database"},
        {{"create", P(".kvlgds")}, "names no database"},
        {{"create", P("nofolder/new")}, "does not exist"},
        {{"info", missing}, "no database " + missing + ".kvlgds"},
        {{"info", db, "--tag", "1"}, "unknown option --tag"},
        {{"info", db, "-x"}, "unknown option -x"},
        {{"dump", db}, "missing OUT"},
        {{"dump", missing, P("out.txt")}, "no database"},
        {{"dump", db, P("db.kvlgds")}, "belongs to the database"},
        {{"dump", db, P("db.kvlgi3")}, "belongs to the database"},
        {{"dump", db, P("sub")}, "is a folder"},
        {{"dump", db, P("nofolder/out.txt")}, "does not exist"},
        {{"add", db}, "missing FILE"},
        {{"add", missing, photo}, "no database"},
        {{"add", db, P("nosuch.jpg")}, "does not exist"},
        {{"add", db, P("sub")}, "no regular file"},
        {{"add", db, photo, "--tag"}, "option --tag needs a value"},
        {{"add", db, photo, "--tag", "x"}, "--tag needs a whole number"},
        {{"add", db, photo, "--tag", "1.5"}, "--tag needs a whole number"},
        {{"add", db, photo, "--tag=99999999999"}, "--tag needs a whole number"},
        {{"add", db, photo, "--tag", "1", "--tag", "2"}, "given twice"},
        {{"add", db, photo, "--name", ""}, "--name must not be empty"},
        {{"add", db, photo, "--name", "a/b.jpg"}, "must not contain"},
        {{"add", db, photo, "--colour", "red"}, "unknown option --colour"},
        {{"get", db, "photo.jpg"}, "missing OUT"},
        {{"get", db, "", out}, "must not be empty"},
        {{"get", db, "#", out}, "is no ItemId"},
        {{"get", db, "#abc", out}, "is no ItemId"},
        {{"get", db, "#0", out}, "is no ItemId"},
        {{"get", db, "#-1", out}, "is no ItemId"},
        {{"get", db, "nosuch.jpg", out}, "no entry named \"nosuch.jpg\""},
        {{"get", db, "#99", out}, "no entry with ItemId 99"},
        {{"get", missing, "photo.jpg", out}, "no database"},
        {{"get", db, "photo.jpg", P("db.kvlgdd")}, "belongs to the database"},
        {{"get", db, "photo.jpg", P("db.kvlgds_$aux")}, "belongs to the database"},
        {{"get", db, "db.kvlgds", P("")}, "belongs to the database"},
        {{"get", db, "photo.jpg", P("nofolder/")}, "does not exist"},
        {{"delete", db}, "missing NAME|#ITEMID"},
        {{"delete", db, "nosuch.jpg"}, "no entry named"},
        {{"delete", missing, "photo.jpg"}, "no database"},
        {{"compact", missing}, "no database"},
        {{"check", missing}, "no database"},
        {{"check", db, "extra"}, "unexpected argument"},
    };
    // One snapshot serves every case, so a failing case that writes a file also shows up in the
    // cases after it.
    const auto before = Snapshot();
    for (const auto& c : cases) {
        std::string shown;
        // Each argument is shown in brackets, so an empty argument shows up in the trace.
        for (const auto& a : c.Args) shown += " [" + a + "]";
        SCOPED_TRACE("db" + shown);
        const TRun r = Db(c.Args);
        EXPECT_EQ(r.Status, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err.rfind("velmora-cli: ", 0), 0u) << r.Err;
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        EXPECT_TRUE(Snapshot() == before) << "files changed";
    }
}

// When OUT is a folder, with or without a trailing slash, the file takes the entry's name. ':', '
// ' and '?' each become '_', so "Trip: day 1?.jpg" is written as "Trip__day_1_.jpg".
TEST_F(CliTest, GetIntoAFolderNamesTheFileAfterTheEntry) {
    CreateDb(P("db"));
    const std::string bytes = AddFile(P("db"), "src.jpg", 64, 5, {"--name", "Trip: day 1?.jpg"});
    fs::create_directory(P("out"));
    for (const std::string& folder : {P("out"), P("out/")}) {
        SCOPED_TRACE(folder);
        const TRun get = Db({"get", P("db"), "trip: DAY 1?.jpg", folder});
        ASSERT_EQ(get.Status, 0) << get.Err;
        EXPECT_EQ(get.Out, "ItemId: 1\nfile: " + P("out/Trip__day_1_.jpg") + "\nsize: 64\n");
        EXPECT_EQ(ReadFileBytes(P("out/Trip__day_1_.jpg")), bytes);
    }
}

// dump writes its listing only to the file, with CRLF line ends. The total BLOB size of 2148 is
// 2048 + 100.
TEST_F(CliTest, DumpWritesTheDiagnosticListing) {
    CreateDb(P("db"));
    AddFile(P("db"), "photo.jpg", 2048, 1, {"--tag", "3"});
    AddFile(P("db"), "notes.txt", 100, 2);
    const TRun dump = Db({"dump", P("db"), P("db.txt")});
    ASSERT_EQ(dump.Status, 0) << dump.Err;
    EXPECT_EQ(dump.Out, "");
    const std::string text = ReadFileBytes(P("db.txt"));
    EXPECT_EQ(text.rfind("Number of Elements: 2\r\n\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("photo.jpg"), std::string::npos);
    EXPECT_NE(text.find("notes.txt"), std::string::npos);
    EXPECT_NE(text.find("        Total BLOB Size =        2148\r\n"), std::string::npos) << text;
}

// --help goes to stdout with status 0. A missing or unknown command goes to stderr with status 2.
TEST_F(CliTest, HelpGoesToStdoutAndAMissingCommandIsAnError) {
    const TRun help = RunCliInProcess({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_EQ(help.Err, "");
    EXPECT_NE(help.Out.find("usage: velmora-cli GROUP COMMAND ARGUMENTS"), std::string::npos);
    EXPECT_NE(help.Out.find("\n  db "), std::string::npos) << help.Out;

    const TRun none = RunCliInProcess({});
    EXPECT_EQ(none.Status, 2);
    EXPECT_EQ(none.Out, "");
    EXPECT_NE(none.Err.find("usage: velmora-cli"), std::string::npos);

    const TRun unknown = RunCliInProcess({"fotos", "import"});
    EXPECT_EQ(unknown.Status, 2);
    EXPECT_EQ(unknown.Err.rfind("velmora-cli: unknown command group \"fotos\"", 0), 0u) << unknown.Err;

    const TRun group = Db({"--help"});
    EXPECT_EQ(group.Status, 0);
    // Each synopsis on a line of its own, its summary beside it or, for a
    // long one, on the next line.
    for (const auto& command : DbCommandGroup().Commands) {
        // Each synopsis must start a line, indented by two spaces.
        const size_t at = group.Out.find("\n  " + command.Synopsis());
        ASSERT_NE(at, std::string::npos) << command.Name;
        // 3 skips the newline and the two spaces, so `after` is the position just past the
        // synopsis. It must be a space (summary beside it) or a newline (summary on the next
        // line).
        const size_t after = at + 3 + command.Synopsis().size();
        EXPECT_NE(group.Out.find(command.Summary, after), std::string::npos) << command.Name;
        EXPECT_TRUE(group.Out[after] == ' ' || group.Out[after] == '\n') << command.Name;
    }

    // Help wins over the other arguments, even incomplete ones.
    const TRun add = Db({"add", P("db"), "--help"});
    EXPECT_EQ(add.Status, 0);
    EXPECT_EQ(add.Out.rfind("usage: velmora-cli db add DB FILE [--name NAME] [--tag N]\n", 0), 0u) << add.Out;
    EXPECT_FALSE(fs::exists(P("db.kvlgds")));
}

// A database set back to revision 1 with a tag-6 entry and photoindex.ctn is upgraded on its first
// open, which leaves one entry and writes a note on stderr. Upgrade on an already upgraded
// database reports "upgraded: no".
TEST_F(CliTest, OpeningAnOldLayoutUpgradesItAndSaysSoAndUpgradeReportsIt) {
    // Revision 1, a thumbnail entry and the old thumbnail index beside a photo.
    const auto makeOldLayout = [this](const std::string& db) {
        CreateDb(db);
        // The three entries get tags 3, 6 and 0 in that order.
        for (const auto& [name, tag] : {std::pair{"a.jpg", "3"}, {"a_thumb.jpg", "6"}, {"photoindex.ctn", "0"}})
            AddFile(db, name, 20, 1, {"--tag", tag});
        TGeoDB geo;
        geo.SetDBName(db);
        // Setting the revision to 1 after adding the entries is what marks the database as the old
        // layout.
        geo.SetRevision(1);
    };
    const std::string db = P("old");
    makeOldLayout(db);
    TRun r = Db({"info", db});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("entries: 1\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("revision: 2\n"), std::string::npos);
    EXPECT_NE(r.Err.find("velmora-cli: db info: the document layout of \"" + db +
                         ".kvlgds\" was upgraded to revision 2: 1 old thumbnails and the old thumbnail index "
                         "removed"),
              std::string::npos)
        << r.Err;
    // The upgrade is stored, so a second open writes nothing to stderr.
    EXPECT_EQ(Db({"info", db}).Err, "") << "the second open finds nothing to do";

    const std::string other = P("other");
    makeOldLayout(other);
    r = Db({"upgrade", other});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out,
              "revision before: 1\nrevision: 2\nupgraded: yes\nold thumbnails removed: 1\n"
              "old thumbnail index removed: yes\nthumbnails made: 0\n");
    // At revision 2 upgrade does nothing and prints only the first three lines.
    EXPECT_EQ(Db({"upgrade", other}).Out, "revision before: 2\nrevision: 2\nupgraded: no\n");
}

}  // namespace
}  // namespace velmora::test
