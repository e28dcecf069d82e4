// The "db" commands that treat entries as the application's documents: new
// (import filters of the home directory), delete (what goes along), rename
// and export (metadata files).
#include <cstdlib>
#include <filesystem>
#include <set>

#include "CliFixture.h"
#include "KVL_GeoDB.h"
#include "StateFlags.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Identity of one entry as the tests compare it: ItemId, name and kind tag. The defaulted == lets
// whole vectors be compared with EXPECT_EQ.
struct TDoc {
    int32_t ItemId;
    std::string Name;
    int32_t Tag;
    bool operator==(const TDoc&) const = default;
};

// Used by gtest to print a TDoc when a comparison fails, e.g. "#3 notes.txt (kind 9)".
std::ostream& operator<<(std::ostream& os, const TDoc& d) {
    return os << "#" << d.ItemId << " " << d.Name << " (kind " << d.Tag << ")";
}

// Opens the database through its own TGeoDB and reads every entry, numbered from 1 to NumEntries,
// including entries without BLOB. The result is sorted by ItemId so that comparisons do not depend
// on where deletions left entries in the file.
std::vector<TDoc> Documents(const std::string& db) {
    TGeoDB geo;
    geo.SetDBName(db);
    std::vector<TDoc> docs;
    for (int n = 1; n <= geo.NumEntries(); ++n) {
        const TGeoDBEntry e = geo.GetEntry(n);
        docs.push_back({e.ItemId, e.Name, e.Tag});
    }
    std::sort(docs.begin(), docs.end(), [](const TDoc& a, const TDoc& b) { return a.ItemId < b.ItemId; });
    return docs;
}

// Wraps each argument in brackets so that empty arguments stay visible in a trace: {"new", ""}
// gives " [new] []".
std::string Shown(const std::vector<std::string>& args) {
    std::string shown;
    for (const auto& a : args) shown += " [" + a + "]";
    return shown;
}

// CliTest plus helpers that store documents through the CLI's own "add" command and edit stored
// records directly.
class DocumentTest : public CliTest {
protected:
    // Stores `bytes` as a document of `kind` named `name`; returns its ItemId.
    int32_t AddDoc(const std::string& db, const std::string& name, int kind, const std::string& bytes = "x") {
        // Each call numbers a new source file (src1, src2, ...), so sources never collide. The
        // file is removed once stored, so it does not linger beside the databases.
        const std::string source = P("src" + std::to_string(++sources_));
        WriteFileBytes(source, bytes);
        const TRun r = Db({"add", db, source, "--name", name, "--tag", std::to_string(kind)});
        EXPECT_EQ(r.Status, 0) << r.Err;
        fs::remove(source);
        // The ItemId is read from the "ItemId: " line of the add output. Skipping 8 characters
        // skips that label, and atoi stops at the newline, so "ItemId: 12\n" gives 12. A missing
        // line gives 0.
        const auto id = r.Out.find("ItemId: ");
        return id == std::string::npos ? 0 : std::atoi(r.Out.c_str() + id + 8);
    }

    // Rewrites one stored record. It finds the entry number of itemId, copies the entry, lets
    // `change` edit the copy and writes it back with UpdateEntryRecord. If the ItemId is not
    // found, ASSERT_GT fails and returns from this helper before anything is written.
    void ChangeRecord(const std::string& db, int32_t itemId,
                      const std::function<void(TGeoDBEntry&)>& change) {
        TGeoDB geo;
        geo.SetDBName(db);
        const int n = geo.FindItemId(itemId);
        ASSERT_GT(n, 0);
        TGeoDBEntry e = geo.GetEntry(n);
        change(e);
        geo.UpdateEntryRecord(n, e);
    }

    // Counts the sources AddDoc made during one test, giving each a unique file name.
    int sources_ = 0;
};

// ---------------------------------------------------------------- new

TEST_F(DocumentTest, NewDatabaseGetsRevision2AndTheImportFiltersOfThePreparedHomeDirectory) {
    // The user's own filters, and a changed copy of an installed one that the
    // preparation of the home directory must not replace.
    WriteFileBytes(H("importflt_mine.vlmipf"), "# my filter\r\n[NiceName=  My own filter  ]\r\nbody\r\n");
    // A filter without a nice-name line; its entry is expected to be named after the file.
    WriteFileBytes(H("importflt_plain.vlmipf"), "no nice name here\r\n");
    // Same name as an installed filter: preparing the home directory must keep this changed copy.
    WriteFileBytes(H("importflt_ozi_track.vlmipf"), "[nicename=Changed Ozi track]\r\n");
    // Right prefix but wrong extension: it must not become an entry.
    WriteFileBytes(H("importflt_other.txt"), "[nicename=not a filter]\r\n");

    // The ".trip" extension is dropped: the files are expected as my.kvlgds, my.kvlgdd and so on.
    const TRun r = Db({"new", P("my.trip")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    for (const char* suffix : {".kvlgds", ".kvlgdd", ".kvlgi0", ".kvlgi4"})
        EXPECT_TRUE(fs::exists(P("my") + suffix)) << suffix;

    // The home directory now holds the support files of the build tree.
    EXPECT_TRUE(fs::exists(H("velmora.language.english")));
    // Collects the installed filter files of the build tree; each must have been copied into the
    // home directory.
    std::set<std::string> filterFiles;
    for (const auto& f : fs::directory_iterator(VELMORA_DATA_DIR)) {
        const std::string name = f.path().filename().string();
        if (name.starts_with("importflt_") && name.ends_with(".vlmipf")) filterFiles.insert(name);
    }
    // Without this filter in the data directory, the check that the changed copy survives would
    // prove nothing.
    ASSERT_TRUE(filterFiles.count("importflt_ozi_track.vlmipf"));
    for (const auto& name : filterFiles) EXPECT_TRUE(fs::exists(H(name))) << name;
    EXPECT_EQ(ReadFileBytes(H("importflt_ozi_track.vlmipf")), "[nicename=Changed Ozi track]\r\n");
    // From here filterFiles holds every file expected as an entry: the installed filters plus the
    // user's two. The .txt file is left out.
    filterFiles.insert({"importflt_mine.vlmipf", "importflt_plain.vlmipf"});

    // The database is reopened, so only what "new" stored is seen.
    TGeoDB geo;
    geo.SetDBName(P("my"));
    EXPECT_EQ(geo.Revision(), 2);
    std::set<std::string> names, sources;
    for (int n = 1; n <= geo.NumEntries(); ++n) {
        const TGeoDBEntry e = geo.GetEntry(n);
        // Every entry is an import filter: kind 5, a BLOB, and no state flags set.
        EXPECT_EQ(e.Tag, 5) << e.Name;
        EXPECT_EQ(e.ItemType, itBLOB) << e.Name;
        EXPECT_EQ(e.StateFlags, 0u) << e.Name;
        names.insert(e.Name);
        TBlobHeader header;
        ASSERT_TRUE(geo.ReadBlobHeader(n, header));
        // The BLOB header keeps the path the filter was read from. Its directory must be the home
        // directory, not the data directory of the build tree.
        sources.insert(fs::path(header.SourcePath()).filename().string());
        EXPECT_EQ(fs::path(header.SourcePath()).parent_path(), fs::path(H("")).parent_path()) << e.Name;
        // Each filter is reported on its own line under its entry name.
        EXPECT_NE(r.Out.find("\nimport filter: " + e.Name + "\n"), std::string::npos) << r.Out;
    }
    // The entries come from exactly these files, one entry per file.
    EXPECT_EQ(sources, filterFiles);
    // The key matches as "NiceName" as well as "nicename", and the spaces around the value are cut
    // off.
    EXPECT_TRUE(names.count("My own filter"));
    EXPECT_TRUE(names.count("importflt_plain.vlmipf"));
    EXPECT_TRUE(names.count("Changed Ozi track"));
    EXPECT_FALSE(names.count("not a filter"));
    // rfind(..., 0) == 0 is a starts-with test: the output opens with the database path and
    // revision, followed directly by the first filter line.
    EXPECT_EQ(r.Out.rfind("database: " + P("my.kvlgds") + "\nrevision: 2\nimport filter: ", 0), 0u) << r.Out;

    // A command-line run writes no settings.
    EXPECT_FALSE(fs::exists(SettingsFile()));
}

// Each remnant stands for one refusal: "old" is a full database, "lost" has only its data file,
// "half" has only a compaction leftover, and "sub" is a folder.
TEST_F(DocumentTest, NewRefusesAnExistingDatabaseOrItsRemainsAndWritesNothing) {
    CreateDb(P("old"));
    AddFile(P("old"), "keep.bin", 300, 1);
    WriteFileBytes(P("lost.kvlgdd"), "data of a database whose entry file went away");
    WriteFileBytes(P("half.kvlgds_$aux"), "left by an interrupted compaction");
    fs::create_directory(P("sub"));

    struct TCase {
        std::vector<std::string> Args;
        std::string Message;
    };
    // Each case pairs the arguments with a fragment that the error message must contain.
    const TCase cases[] = {
        {{"new", P("old")}, "the database " + P("old.kvlgds") + " already exists"},
        {{"new", P("old.kvlgds")}, "already exists"},
        {{"new", P("lost")}, "lost.kvlgdd\" exists"},
        {{"new", P("half")}, "half.kvlgds_$aux\" exists"},
        {{"new", P("nofolder/x")}, "does not exist"},
        {{"new", P("sub/")}, "names no database"},
        {{"new", ""}, "DB must not be empty"},
        {{"new"}, "missing DB"},
        {{"new", P("x"), P("y")}, "unexpected argument"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("db" + Shown(c.Args));
        // The snapshot is taken before each run, so equality afterwards shows the refused command
        // changed no file.
        const auto before = Snapshot();
        const TRun r = Db(c.Args);
        // Every refusal gives status 2, nothing on stdout, and a message prefixed with the
        // command.
        EXPECT_EQ(r.Status, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err.rfind("velmora-cli: db new: ", 0), 0u) << r.Err;
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        EXPECT_TRUE(Snapshot() == before) << "files changed";
    }
    // The existing database still holds its one entry, untouched by the refused "new".
    EXPECT_EQ(Documents(P("old")), (std::vector<TDoc>{{1, "keep.bin", 0}}));
}

// ---------------------------------------------------------------- delete

TEST_F(DocumentTest, DeleteTakesThumbnailOriginalAndMapImageAlongAndRefusesThemAlone) {
    // One database per case, each with the same documents:
    //   #1 IMG_1.jpg photo, #2 its thumbnail, #3 its original, #4 IMG_2.jpg a
    //   photo without either, #5 a photo that shares the map image's name,
    //   #6 a calibration naming the map image, #7 the map image, #8 a track,
    //   #9 a town polygon (no BLOB).
    const std::string calibration =
        "<?xml version=\"1.0\"?>\r\n"
        "<geomap sig=\"KVLCSuite\" vers=\"1.0\" id=\"myDataID\" model=\"parabolicip\" "
        "map=\"C:\\maps\\Harbour.jpg\" caption=\"Harbour\">\r\n</geomap>\r\n";
    // Expected contents of every case's fresh database, in ItemId order. A new database numbers
    // the adds 1 to 9 in the order they are made below.
    const std::vector<TDoc> all = {{1, "IMG_1.jpg", 3},
                                   {2, "thumbnail_00000001.jpg", 6},
                                   {3, "original_00000001.jpg", 17},
                                   {4, "IMG_2.jpg", 3},
                                   {5, "harbour.jpg", 3},
                                   {6, "harbour.cal", 1},
                                   {7, "Harbour.jpg", 2},
                                   {8, "track.plt", 4},
                                   {9, "Northtown", 0}};
    // Selector is either an entry name, matched without regard to case ("img_1.JPG"), or "#"
    // followed by an ItemId. Gone lists the ItemIds expected to be deleted.
    struct TCase {
        std::string What;
        std::string Selector;
        int Status;
        std::string Out;
        std::string Err;
        std::set<int32_t> Gone;
    };
    // The messages for deleting a thumbnail or an original on its own. The same thumbnail text
    // must also appear without a language file.
    const std::string refusedThumbnail =
        "velmora-cli: db delete: thumbnail_00000001.jpg is a thumbnail and is not deleted. Thumbnails are "
        "deleted together with their photo.\n";
    const std::string refusedOriginal =
        "velmora-cli: db delete: original_00000001.jpg is the original of a scaled photo and is not deleted. "
        "Originals are deleted together with their photo.\n";
    const TCase cases[] = {
        {"a photo takes its thumbnail and original",
         "img_1.JPG",
         0,
         "ItemId: 1\nname: IMG_1.jpg\nalso deleted: #2 thumbnail_00000001.jpg\n"
         "also deleted: #3 original_00000001.jpg\n",
         "",
         {1, 2, 3}},
        {"a photo without them goes alone", "#4", 0, "ItemId: 4\nname: IMG_2.jpg\n", "", {4}},
        {"a calibration takes its map image, not a photo of that name",
         "harbour.cal",
         0,
         "ItemId: 6\nname: harbour.cal\nalso deleted: #7 Harbour.jpg\n",
         "",
         {6, 7}},
        {"a map image alone", "#7", 0, "ItemId: 7\nname: Harbour.jpg\n", "", {7}},
        {"position data alone", "track.plt", 0, "ItemId: 8\nname: track.plt\n", "", {8}},
        {"a thumbnail alone is refused", "thumbnail_00000001.jpg", 2, "", refusedThumbnail, {}},
        {"an original alone is refused", "#3", 2, "", refusedOriginal, {}},
        {"an entry without BLOB is no document",
         "Northtown",
         2,
         "",
         "velmora-cli: db delete: the entry named \"Northtown\" is no document (no BLOB); nothing deleted\n",
         {}},
    };
    // Numbers the databases, so each case starts on its own fresh copy of the same documents.
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string db = P("db" + std::to_string(i++));
        CreateDb(db);
        // The thumbnail and the original carry the photo's ItemId 1 as eight digits in their
        // names, which is how delete ties them to #1.
        AddDoc(db, "IMG_1.jpg", 3);
        AddDoc(db, "thumbnail_00000001.jpg", 6);
        AddDoc(db, "original_00000001.jpg", 17);
        AddDoc(db, "IMG_2.jpg", 3);
        AddDoc(db, "harbour.jpg", 3);
        // The calibration's map attribute names Harbour.jpg in a Windows path. Delete must take
        // #7, of kind 2, and not the photo #5, whose name differs only in case.
        AddDoc(db, "harbour.cal", 1, calibration);
        AddDoc(db, "Harbour.jpg", 2);
        AddDoc(db, "track.plt", 4);
        {
            // The town polygon is added directly through TGeoDB with an empty header and no data,
            // so it has no BLOB. The inner block ends this TGeoDB's lifetime before the CLI opens
            // the same database.
            TGeoDB geo;
            geo.SetDBName(db);
            TEntryFields fields;
            fields.ItemType = itTown;
            geo.AddData("Northtown", TgdbPolygon{{1, 2}, {3, 4}}, 0, fields, TBlobHeader{}, nullptr, 0,
                        false);
        }
        // Precondition: the database holds exactly the nine expected entries before the delete.
        ASSERT_EQ(Documents(db), all);

        const TRun r = Db({"delete", db, c.Selector});
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.Out, c.Out);
        EXPECT_EQ(r.Err, c.Err);
        // The expected survivors are `all` minus Gone, still in ItemId order.
        std::vector<TDoc> left;
        for (const TDoc& d : all)
            if (!c.Gone.count(d.ItemId)) left.push_back(d);
        EXPECT_EQ(Documents(db), left);
        // After every delete, including the refused ones, "check" must find the database
        // consistent.
        EXPECT_EQ(Db({"check", db}).Out, "problems: 0\n");
    }
}

TEST_F(DocumentTest, DeleteMessagesAreEnglishEvenWithoutALanguageFileInTheHome) {
    // A home directory whose English language file can't be read.
    fs::create_directory(H("velmora.language.english"));
    CreateDb(P("db"));
    AddDoc(P("db"), "IMG_1.jpg", 3);
    AddDoc(P("db"), "thumbnail_00000001.jpg", 6);
    const TRun r = Db({"delete", P("db"), "#2"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(
        r.Err,
        "velmora-cli: db delete: thumbnail_00000001.jpg is a thumbnail and is not deleted. Thumbnails are "
        "deleted together with their photo.\n");
}

// ---------------------------------------------------------------- rename

TEST_F(DocumentTest, RenameStoresTheNameCutTo59BytesAndRefusesThumbnails) {
    CreateDb(P("db"));
    AddDoc(P("db"), "IMG_1.jpg", 3);
    AddDoc(P("db"), "thumbnail_00000001.jpg", 6);
    AddDoc(P("db"), "notes.txt", 9);
    // 70 bytes, expected to be cut to 59.
    const std::string long70(70, 'n');
    // 58 ASCII bytes and a two-byte character: the cut may not split it.
    const std::string accented = std::string(58, 'a') + "\xC3\xA9" + "z";

    struct TCase {
        std::vector<std::string> Args;
        int Status;
        std::string Out;  // for status 0
        std::string Err;  // a part of it for status 2
    };
    const std::string db = P("db");
    // The cases run in order on one database and build on each other: the third case's old name is
    // the 59 "n"s stored by the second.
    const TCase cases[] = {
        {{"rename", db, "img_1.jpg", "Harbour at dawn.jpg"},
         0,
         "ItemId: 1\nold name: IMG_1.jpg\nname: Harbour at dawn.jpg\n",
         ""},
        {{"rename", db, "#3", long70},
         0,
         "ItemId: 3\nold name: notes.txt\nname: " + std::string(59, 'n') + "\n",
         ""},
        {{"rename", db, "#3", accented},
         0,
         "ItemId: 3\nold name: " + std::string(59, 'n') + "\nname: " + std::string(58, 'a') + "\n",
         ""},
        {{"rename", db, "thumbnail_00000001.jpg", "mine.jpg"},
         2,
         "",
         "velmora-cli: db rename: Thumbnails are named after their photo and cannot be renamed.\n"},
        {{"rename", db, "#3", ""}, 2, "", "NEWNAME must not be empty"},
        {{"rename", db, "nosuch.jpg", "x"}, 2, "", "no entry named \"nosuch.jpg\""},
        {{"rename", db, "#99", "x"}, 2, "", "no entry with ItemId 99"},
        {{"rename", db, "#x", "x"}, 2, "", "is no ItemId"},
        {{"rename", P("missing"), "#1", "x"}, 2, "", "no database"},
        {{"rename", db, "#1"}, 2, "", "missing NEWNAME"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("db" + Shown(c.Args));
        const auto before = Snapshot();
        const TRun r = Db(c.Args);
        EXPECT_EQ(r.Status, c.Status);
        // Success is checked against the exact output. A failure is checked against a fragment of
        // the message, and no file may change.
        if (c.Status == 0) {
            EXPECT_EQ(r.Out, c.Out);
            EXPECT_EQ(r.Err, "");
        } else {
            EXPECT_EQ(r.Out, "");
            EXPECT_NE(r.Err.find(c.Err), std::string::npos) << r.Err;
            EXPECT_TRUE(Snapshot() == before) << "files changed";
        }
    }
    // Final state: the thumbnail kept its name, and notes.txt was renamed twice.
    EXPECT_EQ(Documents(db), (std::vector<TDoc>{{1, "Harbour at dawn.jpg", 3},
                                                {2, "thumbnail_00000001.jpg", 6},
                                                {3, std::string(58, 'a'), 9}}));
    // The thumbnail is derived from the ItemId, so it still goes with the
    // renamed photo.
    EXPECT_EQ(Db({"delete", db, "Harbour at dawn.jpg"}).Out,
              "ItemId: 1\nname: Harbour at dawn.jpg\nalso deleted: #2 thumbnail_00000001.jpg\n");
}

// ---------------------------------------------------------------- export

TEST_F(DocumentTest, ExportChoosesByKindAndPatternAndWritesMetadataFiles) {
    const std::string db = P("db");
    CreateDb(db);
    // The contents are kept so the exported bytes can be compared with them.
    const std::string beach = PatternBytes(5000, 1), harbour = PatternBytes(300, 2), notes = "some notes";
    const int32_t beachId = AddDoc(db, "Beach 1.jpg", 3, beach);
    AddDoc(db, "harbour.JPG", 3, harbour);
    AddDoc(db, "notes.txt", 9, notes);
    AddDoc(db, "thumbnail_00000001.jpg", 6, "thumb");
    AddDoc(db, "track.plt", 4, "track");
    // Flags 3, DateTime -9999 and a position; the metadata checks below expect these as code
    // 00000003, "date unknown" and "47.500000 -8.250000".
    ChangeRecord(db, beachId, [](TGeoDBEntry& e) {
        e.StateFlags = 3;
        e.DateTime = -9999;
        e.LowLat = 47.5f;
        e.LowLong = -8.25f;
    });

    struct TCase {
        std::vector<std::string> Options;
        std::vector<std::string> Names;  // entry names exported, in entry order
    };
    // Without options only photos (kind 3) are exported, and --kind 0 takes every kind. "JPG$"
    // also picks "Beach 1.jpg", so patterns match without regard to case. "[0-9]" leaves out the
    // thumbnail only through the default kind. A selection of nothing still succeeds with
    // "exported: 0".
    const TCase cases[] = {
        {{}, {"Beach 1.jpg", "harbour.JPG"}},
        {{"--kind", "0"}, {"Beach 1.jpg", "harbour.JPG", "notes.txt", "thumbnail_00000001.jpg", "track.plt"}},
        {{"--kind=9"}, {"notes.txt"}},
        {{"--pattern", "^B"}, {"Beach 1.jpg"}},
        {{"--pattern", "JPG$", "--kind", "0"}, {"Beach 1.jpg", "harbour.JPG", "thumbnail_00000001.jpg"}},
        {{"--pattern", "[0-9]"}, {"Beach 1.jpg"}},
        {{"--kind", "4", "--pattern", "beach"}, {}},
    };
    // Entry name mapped to its exported file and metadata file: a space becomes "_", and the
    // metadata file is the stem plus "_tvmeta.xml".
    const std::map<std::string, std::pair<std::string, std::string>> files = {
        {"Beach 1.jpg", {"Beach_1.jpg", "Beach_1_tvmeta.xml"}},
        {"harbour.JPG", {"harbour.JPG", "harbour_tvmeta.xml"}},
        {"notes.txt", {"notes.txt", "notes_tvmeta.xml"}},
        {"thumbnail_00000001.jpg", {"thumbnail_00000001.jpg", "thumbnail_00000001_tvmeta.xml"}},
        {"track.plt", {"track.plt", "track_tvmeta.xml"}},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown(c.Options));
        // Each case writes to its own new folder; out0 (no options) and out2 (--kind=9) are read
        // again after the loop.
        const std::string out = P("out" + std::to_string(i++));
        fs::create_directory(out);
        std::vector<std::string> args{"export", db, out};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        const TRun r = Db(args);
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Err, "");
        std::string expected;
        std::set<std::string> written;
        for (const auto& name : c.Names) {
            const auto& [file, meta] = files.at(name);
            // One "file:" and one "meta:" line per document, in entry order, then the count.
            expected += "file: " + out + "/" + file + "\nmeta: " + out + "/" + meta + "\n";
            written.insert({file, meta});
        }
        expected += "exported: " + std::to_string(c.Names.size()) + "\n";
        EXPECT_EQ(r.Out, expected);
        std::set<std::string> found;
        // The folder must hold exactly the written files and nothing more.
        for (const auto& f : fs::directory_iterator(out)) found.insert(f.path().filename().string());
        EXPECT_EQ(found, written);
    }

    // Exported documents are byte-for-byte the stored contents.
    EXPECT_EQ(ReadFileBytes(P("out0/Beach_1.jpg")), beach);
    EXPECT_EQ(ReadFileBytes(P("out0/harbour.JPG")), harbour);
    EXPECT_EQ(ReadFileBytes(P("out2/notes.txt")), notes);
    // Only fragments of the metadata are checked, each as it must appear with CRLF line ends.
    const std::string meta = ReadFileBytes(P("out0/Beach_1_tvmeta.xml"));
    for (const std::string& line : std::vector<std::string>{
             "<?xml version=\"1.0\"?>\r\n<!-- Velmora Database Meta Information -->\r\n",
             " rev=\"2\" dbpath=\"" + db + "\">\r\n", "<tv_fileid>00000001</tv_fileid>\r\n",
             "<tv_orgfname>Beach 1.jpg</tv_orgfname>\r\n",
             "<tv_state code=\"00000003\"> Publish It; Photo Album</tv_state>\r\n",
             "<tv_dtcreation>date unknown</tv_dtcreation>\r\n", "<tv_itemkind>btPhoto</tv_itemkind>\r\n",
             "<tv_position>47.500000 -8.250000 0.000000 0.000000</tv_position>\r\n"})
        EXPECT_NE(meta.find(line), std::string::npos) << line << "\n" << meta;
}

TEST_F(DocumentTest, ExportWritesTheFlagNamesStoredInTheDatabase) {
    const std::string db = P("db");
    CreateDb(db);
    const int32_t id = AddDoc(db, "a.jpg", 3);
    // Bits 5 and 0 give 0x21, which the metadata writes as code 00000021.
    ChangeRecord(db, id, [](TGeoDBEntry& e) { e.StateFlags = (1u << 5) | 1u; });
    {
        TGeoDB geo;
        geo.SetDBName(db);
        TStateFlagNames names;
        // Every flag gets a stored name, and bit 5 is renamed "Printed". Export must use these
        // names from the database rather than built-in ones, giving "flag0; Printed".
        for (size_t k = 0; k < names.size(); ++k) names[k] = "flag" + std::to_string(k);
        names[5] = "Printed";
        StoreFlagNamesInDatabase(geo, names);
    }
    // Exports into the folder that holds the database. The photo a.jpg clashes with none of its
    // files, so the export succeeds.
    ASSERT_EQ(Db({"export", db, P("")}).Status, 0);
    EXPECT_NE(ReadFileBytes(P("a_tvmeta.xml")).find("<tv_state code=\"00000021\"> flag0; Printed</tv_state>"),
              std::string::npos);
}

TEST_F(DocumentTest, ExportRefusesBadArgumentsAndUnsafeTargetsBeforeWritingAnything) {
    const std::string db = P("db");
    CreateDb(db);
    // Each kind from 2 upward holds one document that triggers one refusal: 9 the database's own
    // file name, 2 a name taken by a link, 17 "..", 4 an existing folder, 8 twin names, 5 clashing
    // metadata names, and 16 names that meet once spaces become "_".
    AddDoc(db, "photo.jpg", 3);
    AddDoc(db, "db.kvlgds", 9);
    AddDoc(db, "link.jpg", 2);
    AddDoc(db, "..", 17);
    AddDoc(db, "sub", 4);
    AddDoc(db, "twin.jpg", 8);
    AddDoc(db, "twin.jpg", 8, "must not replace the first twin");
    AddDoc(db, "map.jpg", 5);
    AddDoc(db, "map.png", 5, "its metadata file would replace map.jpg's");
    AddDoc(db, "a b.txt", 16);
    AddDoc(db, "a_b.txt", 16);
    fs::create_directory(P("out"));
    fs::create_directory(P("out/sub"));
    // A link in the export folder that leads to a file outside it.
    fs::create_directory(P("outside"));
    WriteFileBytes(P("outside/victim.jpg"), "must stay");
    // out/link.jpg is a symbolic link to a file outside the export folder. Exporting the kind 2
    // document link.jpg must be refused rather than written through the link.
    fs::create_symlink(P("outside/victim.jpg"), P("out/link.jpg"));
    WriteFileBytes(P("file.txt"), "not a folder");
    const std::string out = P("out");

    struct TCase {
        std::vector<std::string> Args;
        std::string Message;
    };
    // A file in place of DIR is reported like a missing folder. --kind accepts only 0 to 17, and
    // "*a" and "a]" fail as patterns.
    const TCase cases[] = {
        {{"export", db}, "missing DIR"},
        {{"export", db, ""}, "DIR must not be empty"},
        {{"export", db, P("nofolder")}, "does not exist"},
        {{"export", db, P("file.txt")}, "does not exist"},
        {{"export", P("missing"), out}, "no database"},
        {{"export", db, out, "--kind", "18"}, "--kind needs a document kind from 0 to 17"},
        {{"export", db, out, "--kind", "-1"}, "--kind needs a document kind"},
        {{"export", db, out, "--kind", "photo"}, "--kind needs a document kind"},
        {{"export", db, out, "--pattern", "*a"}, "is no valid pattern"},
        {{"export", db, out, "--pattern", "a]"}, "is no valid pattern"},
        {{"export", db, out, "--name", "x"}, "unknown option --name"},
        {{"export", db, P(""), "--kind", "9"}, "belongs to the database"},
        {{"export", db, out, "--kind", "2"}, "leads out of"},
        {{"export", db, out, "--kind", "17"}, "has no name usable as a file name"},
        {{"export", db, out, "--kind", "4"}, "is a folder"},
        {{"export", db, out, "--kind", "8"}, "would both be written to \"" + out + "/twin.jpg\""},
        {{"export", db, out, "--kind", "5"}, "would both be written to \"" + out + "/map_tvmeta.xml\""},
        {{"export", db, out, "--kind", "16"}, "\"a b.txt\" and \"a_b.txt\" would both be written"},
    };
    // Every refusal gives status 2, and no file changes. So all targets of a selection are checked
    // before the first one is written.
    for (const auto& c : cases) {
        SCOPED_TRACE("db" + Shown(c.Args));
        const auto before = Snapshot();
        const TRun r = Db(c.Args);
        EXPECT_EQ(r.Status, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err.rfind("velmora-cli: db export: ", 0), 0u) << r.Err;
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        EXPECT_TRUE(Snapshot() == before) << "files changed";
    }
    // The file behind the link keeps its contents, and the database still passes "check".
    EXPECT_EQ(ReadFileBytes(P("outside/victim.jpg")), "must stay");
    EXPECT_EQ(Db({"check", db}).Out, "problems: 0\n");
}

// ---------------------------------------------------------------- real photos

TEST_F(DocumentTest, RealPhotosGoThroughNewAddExportAndDeleteUnchanged) {
    // The sample photos are optional, and the test is skipped without them.
    const fs::path exif = fs::path(VELMORA_SHARED_DATA) / "exif";
    if (!fs::is_directory(exif)) GTEST_SKIP() << "no sample photos in " << exif;
    std::vector<fs::path> photos;
    for (const auto& f : fs::directory_iterator(exif))
        if (f.path().extension() == ".jpg") photos.push_back(f.path());
    // Sorted so that the order, and the photo deleted later, are the same on every run.
    std::sort(photos.begin(), photos.end());
    ASSERT_FALSE(photos.empty());

    const std::string db = P("photos");
    ASSERT_EQ(Db({"new", db}).Status, 0);
    for (const auto& photo : photos) {
        // Added without --name, so each entry is named after its file; the delete below selects by
        // file name.
        const TRun add = Db({"add", db, photo.string(), "--tag", "3"});
        ASSERT_EQ(add.Status, 0) << add.Err;
    }
    fs::create_directory(P("out"));
    const TRun exported = Db({"export", db, P("out")});
    ASSERT_EQ(exported.Status, 0) << exported.Err;
    EXPECT_NE(exported.Out.find("exported: " + std::to_string(photos.size()) + "\n"), std::string::npos);
    for (const auto& photo : photos) {
        SCOPED_TRACE(photo.filename().string());
        // Each photo comes back byte-for-byte under its own file name.
        EXPECT_EQ(ReadFileBytes(P("out/" + photo.filename().string())), ReadFileBytes(photo));
        // The stem runs up to the first dot of the file name, so its metadata file is expected as
        // that stem plus "_tvmeta.xml".
        const std::string stem = photo.filename().string().substr(0, photo.filename().string().find('.'));
        // The metadata records the full path the photo was added from.
        EXPECT_NE(ReadFileBytes(P("out/" + stem + "_tvmeta.xml"))
                      .find("<tv_orgfpath>" + photo.string() + "</tv_orgfpath>"),
                  std::string::npos);
    }

    const std::string first = photos.front().filename().string();
    ASSERT_EQ(Db({"delete", db, first}).Status, 0);
    // The export folder must exist, and it is not created: the first attempt fails, and the
    // second, with the same trailing slash, succeeds.
    const TRun again = Db({"export", db, P("out2/")});
    EXPECT_EQ(again.Status, 2) << "out2 does not exist";
    fs::create_directory(P("out2"));
    const TRun left = Db({"export", db, P("out2/")});
    EXPECT_NE(left.Out.find("exported: " + std::to_string(photos.size() - 1) + "\n"), std::string::npos);
    // The deleted photo is no longer exported.
    EXPECT_FALSE(fs::exists(P("out2/" + first)));
}

}  // namespace
}  // namespace velmora::test
