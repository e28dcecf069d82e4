// The "photos" commands in-process: imports as they are and scaled, the
// thumbnail index, photo dates, and the arguments refused before anything
// is written.
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "CliFixture.h"
#include "DocumentKinds.h"
#include "Imaging.h"
#include "KVL_GeoDB.h"
#include "OleDate.h"
#include "ThumbnailIndex.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Puts "photos" in front of the arguments and runs the command in the test process.
TRun Photos(const std::vector<std::string>& args) {
    std::vector<std::string> all{"photos"};
    all.insert(all.end(), args.begin(), args.end());
    return RunCliInProcess(all);
}

// A JPEG of the given size without EXIF data; returns its bytes.
std::string WriteJpeg(const std::string& path, int width, int height, uint8_t shade) {
    TBitmap bitmap(width, height, 3);
    // Each byte is shade plus its index mod 7, wrapping in uint8_t. The image is therefore not
    // flat, and two files of the same size but different shades differ byte for byte.
    for (size_t i = 0; i < bitmap.Pixels.size(); ++i) bitmap.Pixels[i] = static_cast<uint8_t>(shade + i % 7);
    const std::vector<uint8_t> jpeg = EncodeJpeg(bitmap, 90);
    // The bytes are returned so that tests can compare the stored payloads with what was written.
    const std::string bytes(jpeg.begin(), jpeg.end());
    WriteFileBytes(path, bytes);
    return bytes;
}

// One entry's name, tag, payload and date, copied out so tests compare plain values.
struct TStored {
    std::string Name;
    int32_t Tag = 0;
    std::string Bytes;
    double Date = 0;
};

std::vector<TStored> Entries(const std::string& db) {
    TGeoDB geo;
    geo.SetDBName(db);
    std::vector<TStored> entries;
    // Entries are numbered from 1 up to NumEntries, inclusive.
    for (int n = 1; n <= geo.NumEntries(); ++n) {
        const TGeoDBEntry e = geo.GetEntry(n);
        TMemoryStream stream;
        TBlobHeader header;
        std::string bytes;
        // Only BLOB entries whose payload can be read get bytes; every other entry keeps an empty
        // string.
        if (e.ItemType == itBLOB && geo.RetrieveBLOB(n, stream, header))
            bytes.assign(stream.Data.begin(), stream.Data.end());
        entries.push_back({e.Name, e.Tag, bytes, e.DateTime});
    }
    return entries;
}

// Returns the first entry whose name equals the given one exactly, case included, or nullopt. It
// rereads all the entries on each call.
std::optional<TStored> Entry(const std::string& db, const std::string& name) {
    for (auto& e : Entries(db))
        if (e.Name == name) return e;
    return std::nullopt;
}

// Loads the thumbnail index through a fresh TGeoDB on each call, so it sees whatever the last
// command saved.
std::vector<TThumbRecord> Index(const std::string& db) {
    TGeoDB geo;
    geo.SetDBName(db);
    return LoadThumbnailIndex(geo);
}

// Reads the image header fields from a stored payload; tests use it to check sizes after scaling
// and turning.
TImageInfo Info(const std::string& bytes) {
    return ReadImageInfo(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Points the temporary folder at `dir` for the life of the object, so that a
// test sees what the commands leave there.
class TTempDirOverride {
public:
    // Remembers whether TMPDIR was set and to what, then points it at dir, replacing any value.
    explicit TTempDirOverride(const std::string& dir) {
        if (const char* old = std::getenv("TMPDIR")) saved_ = old;
        ::setenv("TMPDIR", dir.c_str(), 1);
    }
    // Puts the old value back, or removes TMPDIR if there was none, so later tests see the
    // environment as it was.
    ~TTempDirOverride() {
        if (saved_)
            ::setenv("TMPDIR", saved_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

private:
    // Stays empty when TMPDIR was unset at construction.
    std::optional<std::string> saved_;
};

TEST_F(CliTest, PhotosImportAsTheyAreStoresTheFilesAndMakesThumbnailsOfTheJpegs) {
    const std::string db = P("db");
    CreateDb(db);
    const std::string b = WriteJpeg(P("b.jpg"), 64, 48, 10);
    const std::string a = WriteJpeg(P("a.jpg"), 40, 60, 90);
    WriteFileBytes(P("notes.txt"), "not a photo");
    fs::create_directory(P("tmp"));
    // With TMPDIR inside the test folder, the is_empty checks can see any work files the import
    // leaves.
    TTempDirOverride tmp(P("tmp"));

    const TRun r = Photos({"import", db, P("b.jpg"), P("notes.txt"), P("a.jpg")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Three files are stored but only the two JPEGs get thumbnails; the text file is stored as it
    // is.
    EXPECT_EQ(r.Out, "imported: 3\nthumbnails made: 2\n");
    // In the order of the names, whatever the order given.
    EXPECT_EQ(r.Err, "33% a.jpg\n67% b.jpg\n100% notes.txt\n");
    EXPECT_TRUE(fs::is_empty(P("tmp"))) << "the work folder is left behind";

    const auto photoA = Entry(db, "a.jpg"), photoB = Entry(db, "b.jpg"), notes = Entry(db, "notes.txt");
    ASSERT_TRUE(photoA && photoB && notes);
    EXPECT_EQ(photoA->Bytes, a);
    EXPECT_EQ(photoB->Bytes, b);
    EXPECT_EQ(notes->Bytes, "not a photo");
    // A JPEG imported as it is gets the btPhoto tag.
    EXPECT_EQ(photoA->Tag, btPhoto);
    const auto index = Index(db);
    ASSERT_EQ(index.size(), 2u);
    // The index is ordered by name and records the full image size, 40 x 60 for a.jpg.
    EXPECT_EQ(index[0].Name, "a.jpg");
    EXPECT_EQ(std::pair(index[0].Width, index[0].Height), std::pair(40, 60));
    EXPECT_EQ(index[1].Name, "b.jpg");

    // Nothing to do, then one photo gone.
    const TRun again = Photos({"thumbnails", db});
    ASSERT_EQ(again.Status, 0) << again.Err;
    // A second run finds every record current, so nothing is made and the index is not rewritten.
    EXPECT_EQ(again.Out, "records kept: 2\nrecords dropped: 0\nthumbnails made: 0\nindex: unchanged\n");
    ASSERT_EQ(Db({"delete", db, "a.jpg"}).Status, 0);
    // After a.jpg is deleted, its record is dropped and the index is saved with b.jpg alone.
    const TRun gone = Photos({"thumbnails", db});
    ASSERT_EQ(gone.Status, 0) << gone.Err;
    EXPECT_EQ(gone.Out, "records kept: 1\nrecords dropped: 1\nthumbnails made: 0\nindex: saved\n");
    ASSERT_EQ(Index(db).size(), 1u);
    EXPECT_EQ(Index(db)[0].Name, "b.jpg");
    EXPECT_EQ(Db({"check", db}).Out, "problems: 0\n");
    EXPECT_TRUE(fs::is_empty(P("tmp")));
}

TEST_F(CliTest, PhotosThumbnailsMakesTheMissingOnes) {
    const std::string db = P("db");
    CreateDb(db);
    WriteJpeg(P("a.jpg"), 300, 200, 0);
    // x.bin is no photo, so it gets no thumbnail.
    AddFile(db, "x.bin", 10, 1);
    // db add with the btPhoto tag stores the photo without a thumbnail, and the thumbnails command
    // then makes the missing one.
    ASSERT_EQ(Db({"add", db, P("a.jpg"), "--tag", std::to_string(btPhoto)}).Status, 0);
    const TRun r = Photos({"thumbnails", db});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // No index existed before, so no records are kept or dropped, and one is made for a.jpg.
    EXPECT_EQ(r.Out, "records kept: 0\nrecords dropped: 0\nthumbnails made: 1\nindex: saved\n");
    ASSERT_EQ(Index(db).size(), 1u);
    // The index records the photo's 300 x 200 size, not the size of the thumbnail.
    EXPECT_EQ(std::pair(Index(db)[0].Width, Index(db)[0].Height), std::pair(300, 200));
}

TEST_F(CliTest, PhotosRotateTurnsThePhotoAndItsThumbnailAndRefusesWhatIsNoPhoto) {
    const std::string db = P("db");
    CreateDb(db);
    WriteJpeg(P("a.jpg"), 64, 48, 10);
    WriteJpeg(P("b.jpg"), 60, 45, 10);
    ASSERT_EQ(Photos({"import", db, P("a.jpg"), P("b.jpg")}).Status, 0);
    AddFile(db, "x.bin", 10, 1);

    // "A.JPG" finds a.jpg, so the name lookup ignores case. cw turns 64 x 48 into 48 x 64.
    const TRun r = Photos({"rotate", db, "A.JPG", "cw"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Only the text before "entry:" is compared.
    EXPECT_EQ(r.Out.substr(0, r.Out.find("entry:")), "turned: lossless\nsize: 48 x 64\n");
    EXPECT_EQ(Info(Entry(db, "a.jpg")->Bytes).Width, 48);
    // The thumbnail record's size is turned along with the photo.
    EXPECT_EQ(std::pair(Index(db)[0].Width, Index(db)[0].Height), std::pair(48, 64));
    const TRun b = Photos({"rotate", db, "b.jpg", "ccw"});
    ASSERT_EQ(b.Status, 0) << b.Err;
    // The 60 x 45 photo is turned by decoding and encoding it again, and comes out 45 x 60.
    EXPECT_EQ(b.Out.substr(0, b.Out.find("entry:")), "turned: re-encoded\nsize: 45 x 60\n");
    EXPECT_EQ(Db({"check", db}).Out, "problems: 0\n");

    // The three refusals below must leave a.jpg's bytes as they were: a bad direction word, an
    // entry that is no photo, and a name that is not stored.
    const std::string before = Entry(db, "a.jpg")->Bytes;
    EXPECT_EQ(Photos({"rotate", db, "a.jpg", "left"}).Status, 2);
    EXPECT_EQ(Photos({"rotate", db, "x.bin", "cw"}).Status, 2);
    EXPECT_EQ(Photos({"rotate", db, "none.jpg", "cw"}).Status, 2);
    EXPECT_EQ(Entry(db, "a.jpg")->Bytes, before);
}

TEST_F(CliTest, PhotosRenameAppliesTheMapAndListsWhatItRefused) {
    const std::string db = P("db");
    CreateDb(db);
    WriteJpeg(P("a.jpg"), 64, 48, 10);
    WriteJpeg(P("b.jpg"), 64, 48, 20);
    ASSERT_EQ(Photos({"import", db, P("a.jpg"), P("b.jpg")}).Status, 0);
    // The # line yields no message in the output. Each other line is OLD=NEW: b.jpg's new name
    // holds a separator and is refused, and c.jpg names no entry.
    WriteFileBytes(P("map.txt"), "# new names\na.jpg=Lake_001.jpg\nb.jpg=../b.jpg\nc.jpg=c2.jpg\n");
    const TRun r = Photos({"rename", db, "--map", P("map.txt")});
    // Status 1 marks a run that renamed some entries and refused others. The refusals are listed
    // on standard output before the count.
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_EQ(r.Out,
              "refused: \"b.jpg\" -> \"../b.jpg\": the new name holds a path separator\n"
              "no such photo: \"c.jpg\"\n"
              "renamed: 1\n");
    EXPECT_TRUE(Entry(db, "Lake_001.jpg"));
    EXPECT_TRUE(Entry(db, "b.jpg"));
    // The thumbnail record is renamed along with its entry.
    EXPECT_EQ(Index(db)[0].Name, "Lake_001.jpg") << "the thumbnail stays with the photo";

    WriteFileBytes(P("bad.txt"), "a.jpg\n");
    // A line without "=" makes the whole call fail with status 2, and so do a missing --map and a
    // map file that does not exist.
    EXPECT_EQ(Photos({"rename", db, "--map", P("bad.txt")}).Status, 2);
    EXPECT_EQ(Photos({"rename", db}).Status, 2);
    EXPECT_EQ(Photos({"rename", db, "--map", P("missing.txt")}).Status, 2);
}

TEST_F(CliTest, PhotosScaledImportStopsAtABadFileAndKeepsThePhotosBefore) {
    const std::string db = P("db");
    CreateDb(db);
    const std::string a = WriteJpeg(P("a.jpg"), 1600, 900, 20);
    WriteFileBytes(P("b.jpg"), "this is no JPEG");
    WriteJpeg(P("c.jpg"), 100, 100, 30);

    // Files are taken in name order, a.jpg, b.jpg, c.jpg, whatever the order given. The counter
    // starts at 9998, so a.jpg becomes trip_9998.jpg and b.jpg would have been trip_9999.jpg.
    const TRun r = Photos({"import", db, P("c.jpg"), P("b.jpg"), P("a.jpg"), "--scaled", "800", "--originals",
                           "--naming", "counter", "--prefix", "trip_", "--counter=9998"});
    EXPECT_EQ(r.Status, 2);
    // Only a.jpg got in. The stop is reported on standard output and the reason on the error
    // stream.
    EXPECT_EQ(r.Out, "imported: 1\nthumbnails made: 1\nstopped at: " + P("b.jpg") + "\n");
    const std::string stop = "velmora-cli: photos import: stopped at " + P("b.jpg") + ": ";
    EXPECT_NE(r.Err.find("\n" + stop), std::string::npos) << r.Err;
    // rfind at position 0 tests that the error stream begins with the progress lines. b.jpg's line
    // shows its planned name before its import failed.
    EXPECT_EQ(r.Err.rfind("33% trip_9998.jpg\n67% trip_9999.jpg\n", 0), 0u) << r.Err;

    const auto copy = Entry(db, "trip_9998.jpg");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Tag, btPhoto);
    const TImageInfo info = Info(copy->Bytes);
    // --scaled 800 brings the 1600 x 900 photo to 800 wide, and the height follows the ratio: 900
    // * 800 / 1600 = 450.
    EXPECT_EQ(std::pair(info.Width, info.Height), std::pair(800, 450));
    // The original beside the copy, byte for byte; nothing after the bad file.
    int originals = 0;
    for (const auto& e : Entries(db)) {
        // --originals keeps the unscaled file as a btPhotoOrg entry beside the scaled copy.
        if (e.Tag != btPhotoOrg) continue;
        ++originals;
        EXPECT_EQ(e.Bytes, a);
    }
    EXPECT_EQ(originals, 1);
    // Neither b.jpg nor c.jpg left an entry under any counter name.
    EXPECT_FALSE(Entry(db, "trip_9999.jpg"));
    EXPECT_FALSE(Entry(db, "trip_0000.jpg"));
    ASSERT_EQ(Index(db).size(), 1u);
    EXPECT_EQ(Index(db)[0].Name, "trip_9998.jpg");
    EXPECT_EQ(Db({"check", db}).Out, "problems: 0\n");
}

TEST_F(CliTest, PhotosImportNamesByPrefix) {
    const std::string db = P("db");
    CreateDb(db);
    WriteJpeg(P("a.jpg"), 20, 20, 0);
    // With --naming prefix and no --prefix given, the stored name gets "country_" in front.
    const TRun r = Photos({"import", db, P("a.jpg"), "--naming", "prefix"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_TRUE(Entry(db, "country_a.jpg"));
}

TEST_F(CliTest, PhotosRefusesBadArgumentsBeforeWritingAnything) {
    const std::string db = P("db");
    CreateDb(db);
    WriteJpeg(P("a.jpg"), 20, 20, 0);
    fs::create_directory(P("folder"));
    const auto before = Snapshot();
    const std::string usage = "usage: velmora-cli photos import DB FILES... [--scaled PIXELS] [--originals]";
    struct TCase {
        std::vector<std::string> Args;
        std::string Message;  // the first line on the error stream
        bool Usage;           // followed by the usage line
    };
    // Every case must end with status 2 and no standard output. Cases with Usage set print the
    // usage line after the message. --scaled accepts only the five sizes listed, and --counter
    // only 1 to 9999.
    const TCase cases[] = {
        {{"import", P("nodb"), P("a.jpg")}, "no database " + P("nodb") + ".kvlgds", false},
        {{"import", db}, "missing FILES", true},
        {{"import", db, P("a.jpg"), "--scaled", "700"},
         "--scaled must be 600, 800, 1000, 1200 or 1400, not \"700\"",
         true},
        {{"import", db, P("a.jpg"), "--scaled", "800x"},
         "--scaled must be 600, 800, 1000, 1200 or 1400, not \"800x\"",
         true},
        {{"import", db, P("a.jpg"), "--originals"},
         "--originals needs --scaled: the originals are kept beside scaled copies",
         true},
        {{"import", db, P("a.jpg"), "--naming", "Date"},
         "--naming must be original, prefix, date or counter, not \"Date\"",
         true},
        {{"import", db, P("a.jpg"), "--counter", "0"},
         "--counter must be a whole number from 1 to 9999, not \"0\"",
         true},
        {{"import", db, P("a.jpg"), "--counter", "10000"},
         "--counter must be a whole number from 1 to 9999, not \"10000\"",
         true},
        {{"import", db, P("a.jpg"), "--prefix", "x/"}, "--prefix must not contain \"/\"", true},
        {{"import", db, P("a.jpg"), P("none.jpg")}, "file \"" + P("none.jpg") + "\" does not exist", false},
        {{"import", db, P("folder")}, "\"" + P("folder") + "\" is no regular file", false},
        {{"dates-from-exif", db, P("none.jpg")}, "file \"" + P("none.jpg") + "\" does not exist", false},
        {{"dates-from-file", P("nodb"), P("a.jpg")}, "no database " + P("nodb") + ".kvlgds", false},
        {{"thumbnails", P("nodb")}, "no database " + P("nodb") + ".kvlgds", false},
    };
    for (const auto& c : cases) {
        // The trace names the sub-command and the last argument, so a failure shows which case it
        // was.
        SCOPED_TRACE(c.Args[0] + " " + c.Args.back());
        const TRun r = Photos(c.Args);
        EXPECT_EQ(r.Status, 2);
        EXPECT_EQ(r.Out, "");
        // The first error line has the form "velmora-cli: photos SUB: MESSAGE".
        std::string want = "velmora-cli: photos " + c.Args[0] + ": " + c.Message + "\n";
        if (c.Usage)
            EXPECT_EQ(r.Err.rfind(want + usage, 0), 0u) << r.Err;
        else
            EXPECT_EQ(r.Err, want);
    }
    // One snapshot covers all the cases: none of them may change a file.
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(CliTest, PhotosDatesFromFileSetTheDatesOfTheEntriesNamedLikeTheFiles) {
    const std::string db = P("db");
    CreateDb(db);
    WriteJpeg(P("a.jpg"), 20, 20, 0);
    WriteJpeg(P("b.jpg"), 20, 20, 0);
    ASSERT_EQ(Photos({"import", db, P("a.jpg")}).Status, 0);
    // A file of the same name elsewhere counts: entries are found by name.
    fs::create_directory(P("sub"));
    // sub/A.JPG differs in folder and in case from the stored a.jpg, and still matches it.
    WriteJpeg(P("sub/A.JPG"), 20, 20, 0);
    // Setting the time 400 days back gives a date that the import cannot have stored by chance.
    const auto when = std::chrono::file_clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(P("sub/A.JPG"), when);
    // The file clock is turned into system-clock seconds since 1970 for UnixToOleLocal, which
    // gives the date the command should have stored.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(when).time_since_epoch());

    const TRun r = Photos({"dates-from-file", db, P("sub/A.JPG"), P("b.jpg")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // b.jpg is listed as not in the database, but that does not make the run fail.
    EXPECT_EQ(r.Out, "changed: 1\nnot in database: " + P("b.jpg") + "\n");
    EXPECT_DOUBLE_EQ(Entry(db, "a.jpg")->Date, UnixToOleLocal(seconds.count()));
}

TEST_F(CliTest, PhotosDatesFromExifListsAJpegWithoutExif) {
    const std::string db = P("db");
    CreateDb(db);
    WriteJpeg(P("a.jpg"), 20, 20, 0);
    ASSERT_EQ(Photos({"import", db, P("a.jpg")}).Status, 0);
    const double date = Entry(db, "a.jpg")->Date;
    const TRun r = Photos({"dates-from-exif", db, P("a.jpg")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // A JPEG without EXIF is listed rather than counted as changed, and its date stays as the
    // import left it.
    EXPECT_EQ(r.Out, "changed: 0\nno EXIF date: " + P("a.jpg") + "\n");
    EXPECT_EQ(Entry(db, "a.jpg")->Date, date);
}

TEST_F(CliTest, PhotosDatesFromExifOfRealPhotos) {
    const fs::path photo = fs::path(VELMORA_SHARED_DATA) / "exif" / "exiftool__Canon.jpg";
    // The test is skipped when the shared sample photos are not present.
    if (!fs::exists(photo)) GTEST_SKIP() << "no sample photos in " << VELMORA_SHARED_DATA;
    const std::string db = P("db");
    CreateDb(db);
    ASSERT_EQ(Photos({"import", db, photo.string()}).Status, 0);
    const TRun r = Photos({"dates-from-exif", db, photo.string()});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "changed: 1\n");
    TDateParts p;
    // DecodeOleDate splits the stored date into parts, so they can be compared one by one.
    ASSERT_TRUE(DecodeOleDate(Entry(db, photo.filename().string())->Date, p));
    // The capture time that the camera wrote: 2003:12:04 06:46:52.
    EXPECT_EQ(std::vector<int>({p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second}),
              std::vector<int>({2003, 12, 4, 6, 46, 52}));
}

TEST_F(CliTest, PhotosExifShowsWhatTheReaderFindsInRealPhotos) {
    const fs::path folder = fs::path(VELMORA_SHARED_DATA) / "exif";
    if (!fs::exists(folder / "exiftool__Apple.jpg")) GTEST_SKIP() << "no sample photos in " << VELMORA_SHARED_DATA;
    const std::string apple = (folder / "exiftool__Apple.jpg").string();
    const std::string mechanic = (folder / "exiftool__PhotoMechanic.jpg").string();
    TRun r = Photos({"exif", apple, mechanic});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Each file's block ends with a blank line before the next. A file the reader cannot parse
    // shows none for each field, followed by the reader's error.
    EXPECT_EQ(r.Out, "file: " + apple +
                         "\ncapture time: 2016:09:28 18:18:05\ncamera: Apple iPhone 7\nsize: 4032 x 3024\n"
                         "position: 53.382847, -1.456678, 72.4 m\nreader: <none>\n\n"
                         "file: " + mechanic +
                         "\ncapture time: none\ncamera: none\nposition: none\nreader: Incorrect Exif header\n");
    r = Photos({"exif", apple, P("missing.jpg")});
    EXPECT_EQ(r.Status, 2);
    // With one missing file, the call fails with nothing printed at all.
    EXPECT_TRUE(r.Out.empty()) << "every file is checked before the first is read";
}

}  // namespace
}  // namespace velmora::test
