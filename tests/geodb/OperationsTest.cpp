// Adding, reading, updating, deleting and compacting entries.
#include <filesystem>
#include <fstream>

#include "GeoDBFixture.h"

namespace velmora::test {
namespace {

// Entry numbers are reused after a delete, ItemIds are not: the new entry 1 gets ItemId 2, and
// after reopening the next add gets 3.
TEST(Operations, ItemIdsAreNeverReused) {
    TMemDB m;
    EXPECT_EQ(m.AddBlob("a", {}), 1);
    EXPECT_EQ(m.db.GetEntry(1).ItemId, 1);
    m.db.DeleteEntry(1);
    EXPECT_EQ(m.AddBlob("b", {}), 1);
    EXPECT_EQ(m.db.GetEntry(1).ItemId, 2);
    // The counter survives reopening, so identifiers stay unique.
    m.db.SetDBName("/db/test");
    EXPECT_EQ(m.AddBlob("c", {}), 2);
    EXPECT_EQ(m.db.GetEntry(2).ItemId, 3);
}

TEST(Operations, DeleteMovesTheLastEntryIntoTheGap) {
    TMemDB m;
    for (int i = 1; i <= 5; ++i) m.AddBlob("e" + std::to_string(i), Pattern(10, uint8_t(i)));
    // Compared below to show that neither deletion writes to the data file.
    const auto dataBefore = m.File(".kvlgdd");
    m.db.DeleteEntry(2);
    ASSERT_EQ(m.db.NumEntries(), 4);
    // Entry 5 now sits at entry 2 with its payload, and ItemId 2 is gone.
    EXPECT_EQ(m.db.GetEntry(2).Name, "e5");
    EXPECT_EQ(m.Payload(2), Pattern(10, 5));
    EXPECT_EQ(m.db.FindItemId(5), 2);
    EXPECT_EQ(m.db.FindItemId(2), 0);
    // The entry file holds 120 bytes per entry: 480 for four, 360 for three.
    EXPECT_EQ(m.File(".kvlgds").size(), 4 * 120u);
    // Deleting the last entry only cuts the entry file.
    m.db.DeleteEntry(4);
    EXPECT_EQ(m.File(".kvlgds").size(), 3 * 120u);
    EXPECT_EQ(m.File(".kvlgdd"), dataBefore);
    // Out of range: nothing happens.
    m.db.DeleteEntry(0);
    // With three entries left, 4 is past the end like 0.
    m.db.DeleteEntry(4);
    EXPECT_EQ(m.db.NumEntries(), 3);
}

TEST(Operations, GetEntryClampsTheEntryNumber) {
    TMemDB m;
    // An empty store gives a default entry; numbers below 1 read the first entry, numbers past the
    // end the last.
    EXPECT_EQ(m.db.GetEntry(1), TGeoDBEntry{});
    m.AddBlob("a", {});
    m.AddBlob("b", {});
    EXPECT_EQ(m.db.GetEntry(-3).Name, "a");
    EXPECT_EQ(m.db.GetEntry(9).Name, "b");
}

TEST(Operations, EmptyBlobStoresItsHeaderOnly) {
    TMemDB m;
    m.AddBlob("empty", {});
    // A BLOB without bytes still takes 1024 bytes after the data file's first 260.
    EXPECT_EQ(m.File(".kvlgdd").size(), 260u + 1024u);
    TBlobHeader h;
    // Retrieval still creates the target file, empty.
    ASSERT_TRUE(m.db.RetrieveBLOB(1, "/out/empty.bin", h));
    EXPECT_TRUE(m.fs.Exists("/out/empty.bin"));
    EXPECT_TRUE(m.fs.Contents("/out/empty.bin").empty());
}

TEST(Operations, ProgressEventsFollowTheBlocksCopied) {
    TMemDB m;
    const auto data = Pattern(40000, 1);
    m.fs.SetContents("/in/big.bin", data);
    m.events.clear();
    TBlobHeader h;
    h.Clear();
    m.db.AddBlobFromFile("/in/big.bin", BlobFields(), h);
    // 40000 bytes report 0, 41, 82 and 100 as blocks are copied; from a file, and into a buffer or
    // file, a second 100 follows, into a stream a trailing 0, and from memory nothing more.
    EXPECT_EQ(m.events, (std::vector<int>{0, 41, 82, 100, 100}));

    // From memory only full blocks report.
    m.events.clear();
    m.AddBlob("mem", data);
    EXPECT_EQ(m.events, (std::vector<int>{0, 41, 82, 100}));

    m.events.clear();
    std::vector<uint8_t> buffer(40000);
    ASSERT_TRUE(m.db.RetrieveBLOB(1, 40000, buffer.data(), h));
    EXPECT_EQ(buffer, data);
    EXPECT_EQ(m.events, (std::vector<int>{0, 41, 82, 100, 100}));

    m.events.clear();
    ASSERT_TRUE(m.db.RetrieveBLOB(1, "/out/big.bin", h));
    EXPECT_EQ(m.fs.Contents("/out/big.bin"), data);
    EXPECT_EQ(m.events, (std::vector<int>{0, 41, 82, 100, 100}));

    m.events.clear();
    TMemoryStream stream;
    ASSERT_TRUE(m.db.RetrieveBLOB(2, stream, h));
    EXPECT_EQ(stream.Data, data);
    EXPECT_EQ(stream.Position, 40000u);
    EXPECT_EQ(m.events, (std::vector<int>{0, 41, 82, 100, 0}));

    // Polygons: one event before each point while writing, every
    // (count div 100 + 1)-th point while reading.
    TgdbPolygon poly(3, {1, 2});
    m.events.clear();
    TEntryFields road;
    road.ItemType = itRoad;
    // Writing reports 0, then 0, 33 and 67 before the three points, then 100.
    const int n = m.db.AddData("road", poly, 0, road, h, nullptr, 0, false);
    EXPECT_EQ(m.events, (std::vector<int>{0, 0, 33, 67, 100}));
    m.events.clear();
    TgdbPolygon back;
    // Reading reports every 3 div 100 + 1 = 1 points: 0, 33, 67, 100, then a final 100.
    ASSERT_TRUE(m.db.ReadPolygon(n, back));
    EXPECT_EQ(back, poly);
    EXPECT_EQ(m.events, (std::vector<int>{0, 33, 67, 100, 100}));
}

TEST(Operations, BlobFromFileTakesTheFileDateAndSize) {
    namespace fs = std::filesystem;
    // A real disk folder named by the process id, so parallel runs do not collide.
    const auto dir = fs::temp_directory_path() / ("vlm_geodb_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto file = dir / "photo.jpg";
    std::ofstream(file) << "12345";
    fs::last_write_time(file, fs::file_time_type::clock::now());
    TGeoDB db;
    db.SetDBName((dir / "disk.kvlgds").string());
    TBlobHeader h;
    h.Clear();
    // The name is the file part of the second path; size, date and the header's source path come
    // from the file actually read, and a current time as an OLE date lies far above 45000 and the
    // given 7.
    const int n = db.AddBlobFromFileNamed(file.string(), "/elsewhere/Named.JPG", BlobFields(3, 7), h);
    const auto e = db.GetEntry(n);
    EXPECT_EQ(e.Name, "Named.JPG");
    EXPECT_EQ(e.Size, 5);
    EXPECT_GT(e.DateTime, 45000) << "the file's modification time replaces the given date";
    ASSERT_TRUE(db.ReadBlobHeader(n, h));
    EXPECT_EQ(h.SourcePath(), file.string());

    // Here the third path is recorded as the source instead of the file read.
    const int m = db.AddBlobFromFileWithOrigin(file.string(), file.string(), "C:/originals/x.jpg", BlobFields(), h);
    ASSERT_TRUE(db.ReadBlobHeader(m, h));
    EXPECT_EQ(h.SourcePath(), "C:/originals/x.jpg");

    h.SetSourcePath((dir / "missing.jpg").string());
    // The failing add throws and leaves the two entries as they were.
    EXPECT_THROW(db.AddBlobFromFile((dir / "missing.jpg").string(), BlobFields(), h), EInOutError);
    EXPECT_EQ(db.NumEntries(), 2);
    // Closed before its files are removed.
    db.SetDBName("");
    fs::remove_all(dir);
}

TEST(Operations, UpdateDataAppendsAndCompactionReclaims) {
    TMemDB m;
    m.AddBlob("a", Pattern(100, 1));
    m.AddBlob("b", Pattern(200, 2));
    const auto id = m.db.GetEntry(1).ItemId;
    TBlobHeader h;
    h.Clear();
    const auto same = Pattern(100, 1);
    // Rewriting entry 1, even with the same bytes, appends a copy; each payload takes its length
    // plus 1024, so 260 + 1124 + 1224 + 1124. ItemId stays, the name changes.
    m.db.UpdateData(1, "a2", {}, 0, BlobFields(), h, same.data(), same.size(), false);
    EXPECT_EQ(m.File(".kvlgdd").size(), 260u + 1124 + 1224 + 1124);
    EXPECT_EQ(m.db.GetEntry(1).ItemId, id);
    EXPECT_EQ(m.db.GetEntry(1).Name, "a2");
    // Entry c is appended and deleted at once, so its bytes stay in the data file until
    // compaction.
    m.AddBlob("c", Pattern(50, 3));
    m.db.DeleteEntry(3);

    m.events.clear();
    m.db.CompactData();
    // One step per payload kept, 0, 50 and 100, then a final 100.
    EXPECT_EQ(m.events, (std::vector<int>{0, 50, 100, 100}));
    // The stale copy of a and the bytes of c are gone.
    EXPECT_EQ(m.File(".kvlgdd").size(), 260u + 1124 + 1224);
    EXPECT_EQ(m.Payload(1), Pattern(100, 1));
    EXPECT_EQ(m.Payload(2), Pattern(200, 2));
    m.db.SetDBName("/db/test");
    EXPECT_EQ(m.Payload(1), Pattern(100, 1));
    EXPECT_EQ(m.Payload(2), Pattern(200, 2));
    EXPECT_EQ(m.fs.List().size(), 7u);
}

// With no payload, compaction leaves the data file byte for byte and no "_$aux" file.
TEST(Operations, CompactionWithoutPayloadsKeepsTheDataFile) {
    TMemDB m;
    TEntryFields town;
    town.ItemType = itTown;
    TBlobHeader h;
    m.db.AddData("t", {}, 0, town, h, nullptr, 0, false);
    const auto before = m.File(".kvlgdd");
    m.db.CompactData();
    EXPECT_EQ(m.File(".kvlgdd"), before);
    EXPECT_FALSE(m.fs.Exists("/db/test.kvlgdd_$aux"));
}

TEST(Operations, UpdateEntryRecordKeepsPayloadAndIdentity) {
    TMemDB m;
    m.AddBlob("a", Pattern(10, 1));
    auto e = m.db.GetEntry(1);
    const auto original = e;
    e.Name = "renamed";
    e.LowLat = 45;
    e.BlobOffs = 9999;
    e.ItemId = 77;
    e.Size = 5000;
    // The caller's name and box take effect, but BlobOffs, ItemId and Size keep their stored
    // values, so the payload stays reachable; the name index follows the rename.
    m.db.UpdateEntryRecord(1, e);
    const auto got = m.db.GetEntry(1);
    EXPECT_EQ(got.Name, "renamed");
    EXPECT_EQ(got.LowLat, 45);
    EXPECT_EQ(got.BlobOffs, original.BlobOffs);
    EXPECT_EQ(got.ItemId, original.ItemId);
    EXPECT_EQ(got.Size, original.Size);
    EXPECT_EQ(m.Payload(1), Pattern(10, 1));
    EXPECT_EQ(m.db.FindEntry("=renamed"), 1);
}

TEST(Operations, RetrieveToAFolderUsesASafeFileName) {
    TMemDB m;
    m.AddBlob("Trip: day 1?.jpg", Bytes("jpeg"));
    TBlobHeader h;
    // A target ending in '/' is a folder: the entry name becomes the file name, with ':', ' ' and
    // '?' each turned into '_'.
    ASSERT_TRUE(m.db.RetrieveBLOB(1, "/out/", h));
    EXPECT_EQ(m.fs.Contents("/out/Trip__day_1_.jpg"), Bytes("jpeg"));

    // Names that would address a folder or leave it are refused.
    for (const char* bad : {"..", ".", ""}) {
        auto e = m.db.GetEntry(1);
        e.Name = bad;
        m.db.UpdateEntryRecord(1, e);
        EXPECT_THROW(m.db.RetrieveBLOB(1, "/out/", h), EKVLGeoDBError) << bad;
        EXPECT_THROW(m.db.RetrieveBLOB(1, "", h), EKVLGeoDBError) << bad;
    }
    auto e = m.db.GetEntry(1);
    e.Name = "../../etc/passwd";
    m.db.UpdateEntryRecord(1, e);
    ASSERT_TRUE(m.db.RetrieveBLOB(1, "/out/", h));
    // '/' becomes '_' too, so the file lands directly in /out.
    EXPECT_TRUE(m.fs.Exists("/out/.._.._etc_passwd"));
}

// Messages read Component "<name>": <method>: <text>, with the name given to the constructor.
TEST(Operations, ErrorMessagesNameTheComponent) {
    TMemDB m;
    m.AddBlob("a", Pattern(10, 1));
    std::vector<uint8_t> small(9);
    TBlobHeader h;
    try {
        // A 9-byte buffer for a 10-byte payload.
        m.db.RetrieveBLOB(1, 9, small.data(), h);
        FAIL();
    } catch (const EKVLGeoDBError& e) {
        EXPECT_STREQ(e.what(),
                     "Component \"GeoDB1\": RetrieveBLOB: BLOB to be retrieved is larger than SizeOfBlobData.");
    }
    try {
        auto e = m.db.GetEntry(1);
        e.Name = "";
        m.db.UpdateEntryRecord(1, e);
        m.db.RetrieveBLOB(1, "", h);
        FAIL();
    } catch (const EKVLGeoDBError& e) {
        EXPECT_STREQ(e.what(), "Component \"GeoDB1\": RetrieveBLOB: invalid filename.");
    }
    const struct {
        const char* message;
        std::function<void()> run;
    } headerWrites[] = {
        {"Component \"GeoDB1\": AddData: cannot open database.", [&] { m.AddBlob("b", {}); }},
        {"Component \"GeoDB1\": SetDescription: cannot open database.", [&] { m.db.SetDescription("x"); }},
        {"Component \"GeoDB1\": SetRevision: cannot open database.", [&] { m.db.SetRevision(2); }},
    };
    for (const auto& c : headerWrites) {
        // The next file change fails, so each header write throws, and the failed AddData leaves
        // the count at 1.
        m.fs.FailAt(m.fs.MutationCount() + 1, TFaultKind::fkIoError);
        try {
            c.run();
            ADD_FAILURE() << c.message;
        } catch (const EKVLGeoDBError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(m.db.NumEntries(), 1);
}

TEST(Operations, StreamOfAnEntryWithoutBlob) {
    TMemDB m;
    TEntryFields town;
    town.ItemType = itTown;
    TBlobHeader h;
    m.db.AddData("t", {}, 0, town, h, nullptr, 0, false);
    // An entry without BLOB has BlobOffs -1 and Size 0.
    EXPECT_EQ(m.db.GetEntry(1).BlobOffs, -1);
    EXPECT_EQ(m.db.GetEntry(1).Size, 0);
    TMemoryStream s;
    // Prefilled to show that the failed retrieve empties the stream.
    s.Data.assign(5, 1);
    EXPECT_FALSE(m.db.RetrieveBLOB(1, s, h));
    EXPECT_TRUE(s.Data.empty());
    EXPECT_FALSE(m.db.ReadBlobHeader(1, h));
    EXPECT_FALSE(m.db.WriteBlobHeader(1, h));
    TgdbPolygon p;
    EXPECT_FALSE(m.db.ReadPolygon(1, p));
}

TEST(Operations, PolygonWithoutPointsHasAnInvertedBox) {
    TMemDB m;
    TEntryFields border;
    border.ItemType = itBorder;
    TBlobHeader h;
    m.db.AddData("b", {}, 0, border, h, nullptr, 0, false);
    const auto e = m.db.GetEntry(1);
    // With no points the lows hold the maxima and the highs the minima, so the box is inverted.
    EXPECT_EQ(e.LowLat, 90);
    EXPECT_EQ(e.HighLat, -90);
    EXPECT_EQ(e.LowLong, 180);
    EXPECT_EQ(e.HighLong, -180);
}

TEST(Operations, BlobHeaderIsRewrittenInPlace) {
    TMemDB m;
    m.AddBlob("a", Pattern(10, 1));
    const auto size = m.File(".kvlgdd").size();
    TBlobHeader h;
    ASSERT_TRUE(m.db.ReadBlobHeader(1, h));
    h.SetString(TBlobHeader::kSlot0, TBlobHeader::kSlot0Cap, "keywords");
    ASSERT_TRUE(m.db.WriteBlobHeader(1, h));
    TBlobHeader back;
    ASSERT_TRUE(m.db.ReadBlobHeader(1, back));
    EXPECT_EQ(back.GetString(TBlobHeader::kSlot0, TBlobHeader::kSlot0Cap), "keywords");
    // The header is written over the old one: same file size, payload intact.
    EXPECT_EQ(m.File(".kvlgdd").size(), size);
    EXPECT_EQ(m.Payload(1), Pattern(10, 1));
}

// Without SetDBName nothing opens: AddData returns -1, other writes do nothing, reads give false
// or 0, and no file is made.
TEST(Operations, NothingHappensWithoutAnOpenDatabase) {
    TMemFileSystem fs;
    TGeoDB db("GeoDB1", fs);
    TBlobHeader h;
    TMemoryStream s;
    TgdbPolygon p;
    EXPECT_EQ(db.AddData("a", {}, 0, BlobFields(), h, nullptr, 0, false), -1);
    db.UpdateData(1, "a", {}, 0, BlobFields(), h, nullptr, 0, false);
    db.UpdateEntryRecord(1, {});
    db.DeleteEntry(1);
    db.CompactData();
    db.SetDescription("x");
    db.SetRevision(3);
    EXPECT_FALSE(db.RetrieveBLOB(1, "/x", h));
    EXPECT_FALSE(db.RetrieveBLOB(1, s, h));
    EXPECT_FALSE(db.ReadPolygon(1, p));
    EXPECT_EQ(db.FindEntry("a"), 0);
    EXPECT_EQ(db.FindItemId(1), 0);
    EXPECT_EQ(db.DBName(), "");
    EXPECT_TRUE(fs.List().empty());
}

TEST(Operations, LazyWriteDefersIndexFilesToTheEndOfTheBatch) {
    TMemDB m;
    m.db.SetLazyWrite(true);
    for (int i = 0; i < 5; ++i) m.AddBlob("e" + std::to_string(i), Pattern(20, uint8_t(i)));
    m.db.DeleteEntry(2);
    // The index file stays empty during the batch, yet lookups already see e4 moved to entry 2.
    EXPECT_TRUE(m.File(".kvlgi0").empty());
    EXPECT_EQ(m.db.FindEntry("=e4"), 2);
    EXPECT_EQ(m.db.FindItemId(5), 2);
    m.db.SetLazyWrite(false);
    // Ending the batch writes 8 bytes per entry to .kvlgi0 and 120 per entry to the entry file.
    EXPECT_EQ(m.File(".kvlgi0").size(), 4 * 8u);
    EXPECT_EQ(m.File(".kvlgds").size(), 4 * 120u);

    // Closing ends a batch too.
    m.db.SetLazyWrite(true);
    m.AddBlob("late", {});
    m.db.SetDBName("");
    EXPECT_EQ(m.File(".kvlgi3").size(), 5 * 8u);
}

TEST(Operations, WritesInsideAReadSessionAreSeenAndDurableAtOnce) {
    TMemDB m;
    m.AddBlob("a", Pattern(10, 1));
    // The session holds the files; writes made meanwhile must be readable at once and reach the
    // files.
    TGeoDB::TReadSession session(m.db);
    TBlobHeader header;
    ASSERT_TRUE(m.db.ReadBlobHeader(1, header));
    m.AddBlob("b", Pattern(300, 2));
    EXPECT_EQ(m.Payload(2), Pattern(300, 2));
    EXPECT_EQ(m.Payload(1), Pattern(10, 1));

    m.fs.Recover(true);  // power lost while the session still holds the files
    TGeoDB reopened("GeoDB2", m.fs);
    reopened.SetDBName("/db/test");
    ASSERT_EQ(reopened.NumEntries(), 2);
    TMemoryStream payload;
    ASSERT_TRUE(reopened.RetrieveBLOB(2, payload, header));
    EXPECT_EQ(payload.Data, Pattern(300, 2));
}

TEST(Operations, SwitchingDatabasesFlushesTheBatch) {
    TMemDB m;
    m.db.SetLazyWrite(true);
    m.AddBlob("a", {});
    m.db.SetDBName("/db/other");
    // The old database's pending entry reaches its .kvlgi0 (8 bytes), and lazy mode ends.
    EXPECT_EQ(m.File(".kvlgi0").size(), 8u);
    EXPECT_FALSE(m.db.LazyWrite());
    EXPECT_EQ(m.db.DBName(), "/db/other");
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

TEST(Operations, TheLastItemIdIsHandedOutOnce) {
    TMemDB m;
    m.db.SetDBName("");
    // With the store closed, the data file's first four bytes are set to max - 1; the next add
    // then issues max, so they hold the last ItemId handed out.
    PutI32(m.File(".kvlgdd").data(), std::numeric_limits<int32_t>::max() - 1);
    m.db.SetDBName("/db/test");
    m.db.SetLazyWrite(true);
    EXPECT_EQ(m.AddBlob("last", {}), 1);
    EXPECT_EQ(m.db.GetEntry(1).ItemId, std::numeric_limits<int32_t>::max());
    // One more add throws instead of wrapping, in lazy mode too, and adds no entry.
    EXPECT_THROW(m.AddBlob("one too many", {}), EKVLGeoDBError);
    EXPECT_EQ(m.db.NumEntries(), 1);
}

}  // namespace
}  // namespace velmora::test
