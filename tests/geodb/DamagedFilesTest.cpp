// Truncated, over-long and corrupted files: a clear error or a repaired
// database, never a crash or a silent loss.
#include "GeoDBCheck.h"
#include "GeoDBFixture.h"

namespace velmora::test {
namespace {

// A closed three-entry database on an in-memory file system.
struct TDamaged : TMemDB {
    // Three entries of 100 bytes with patterns 0, 1 and 2. Setting an empty name closes the
    // database, so tests can alter its files before Reopen.
    TDamaged() {
        for (int i = 0; i < 3; ++i) AddBlob("e" + std::to_string(i), Pattern(100, uint8_t(i)));
        db.SetDBName("");
    }
    void Reopen() { db.SetDBName("/db/test"); }
    // Writes into the raw file bytes; the database only sees the change when it is reopened.
    void PutI32At(const std::string& ext, size_t offset, int32_t v) { PutI32(File(ext).data() + offset, v); }
};

// Index elements are 8 bytes, a key and a zero-based position, so three entries make 24 bytes.
// Each case breaks one index; the checker must object, reopening must find identifier 3 at place
// 3, and closing must leave files the checker accepts.
TEST(DamagedFiles, IndexFilesThatDisagreeAreRebuilt) {
    const struct {
        const char* what;
        std::function<void(TDamaged&)> damage;
    } cases[] = {
        {"missing", [](TDamaged& d) { d.fs.Remove("/db/test.kvlgi2"); }},
        {"short", [](TDamaged& d) { d.File(".kvlgi0").resize(16); }},
        {"long", [](TDamaged& d) { d.File(".kvlgi1").resize(40, 0); }},
        {"partial element", [](TDamaged& d) { d.File(".kvlgi3").push_back(1); }},
        {"positions not a permutation", [](TDamaged& d) { d.PutI32At(".kvlgi4", 4, GetI32(&d.File(".kvlgi4")[12])); }},
        {"position out of range", [](TDamaged& d) { d.PutI32At(".kvlgi0", 12, -7); }},
        {"stale key", [](TDamaged& d) { PutF32(d.File(".kvlgi1").data() + 8, 55.f); }},
    };
    for (const auto& c : cases) {
        TDamaged d;
        c.damage(d);
        EXPECT_FALSE(CheckGeoDBFiles("/db/test", d.fs).empty()) << c.what;
        d.Reopen();
        EXPECT_EQ(d.db.FindItemId(3), 3) << c.what;
        d.db.SetDBName("");
        EXPECT_EQ(CheckGeoDBFiles("/db/test", d.fs), std::vector<std::string>{}) << c.what;
    }
}

// 290 bytes hold two whole 120-byte records plus 50 bytes of the third. Reopening keeps the two
// records and cuts the file back to 240 bytes.
TEST(DamagedFiles, EntryFileKeepsItsWholeRecords) {
    TDamaged d;
    d.File(".kvlgds").resize(2 * 120 + 50);
    d.Reopen();
    EXPECT_EQ(d.db.NumEntries(), 2);
    EXPECT_EQ(d.Payload(2), Pattern(100, 1));
    EXPECT_EQ(d.File(".kvlgds").size(), 240u);
    // The counter stays ahead of the cut record's identifier.
    d.AddBlob("next", {});
    // The cut record had identifier 3, so the next add gets 4 and not 3.
    EXPECT_EQ(d.db.GetEntry(3).ItemId, 4);
}

// The files are listed before the failed open; an equal list afterwards shows that the open
// created no file.
TEST(DamagedFiles, MissingDataFileIsRefusedAndNothingIsCreated) {
    TDamaged d;
    d.fs.Remove("/db/test.kvlgdd");
    d.fs.Remove("/db/test.kvlgi0");
    const auto before = d.fs.List();
    EXPECT_THROW(d.Reopen(), EInOutError);
    EXPECT_FALSE(d.db.IsOpen());
    EXPECT_EQ(d.db.NumEntries(), 0);
    EXPECT_EQ(d.fs.List(), before);
}

// The data file's header is 260 bytes, so 100 bytes cannot hold it.
TEST(DamagedFiles, DataFileShorterThanItsHeaderIsRefused) {
    TDamaged d;
    d.File(".kvlgdd").resize(100);
    EXPECT_THROW(d.Reopen(), EInOutError);
    EXPECT_FALSE(d.db.IsOpen());
}

// Offset 76 is the record's payload offset and 112 its size. The data file is 260 + 3 × 1124 =
// 3632 bytes, each payload taking a 1024-byte header plus 100 bytes. The last case points at 3508,
// whose 1124 bytes run past 3632.
TEST(DamagedFiles, PayloadsOutsideTheDataFileRaiseInputOutputErrors) {
    const struct {
        const char* what;
        size_t offset;  // in the first record
        int32_t value;
    } cases[] = {
        {"offset beyond the end", 76, 1 << 30},
        {"negative offset", 76, -5},
        {"offset inside the database header", 76, 100},
        {"huge size", 112, 0x7FFFFFFF},
        {"negative size", 112, -100},
        {"payload runs past the end", 76, 260 + 2 * 1124 + 1000},
    };
    for (const auto& c : cases) {
        TDamaged d;
        d.PutI32At(".kvlgds", c.offset, c.value);
        d.Reopen();
        TBlobHeader h;
        TMemoryStream s;
        std::vector<uint8_t> buf(200);
        EXPECT_THROW(d.db.RetrieveBLOB(1, s, h), EInOutError) << c.what;
        EXPECT_THROW(d.db.RetrieveBLOB(1, "/out/x", h), EInOutError) << c.what;
        EXPECT_FALSE(d.fs.Exists("/out/x")) << c.what;
        // Only the offset cases with non-negative values also try the fixed-size buffer read.
        if (c.value >= 0 && c.offset == 76) {
            EXPECT_THROW(d.db.RetrieveBLOB(1, 200, buf.data(), h), EInOutError) << c.what;
        }
        EXPECT_THROW(d.db.CompactData(), EInOutError) << c.what;
        // The first 260 bytes are the database header, which a refused or a completed
        // WriteBlobHeader must both leave unchanged.
        const auto header = std::vector<uint8_t>(d.File(".kvlgdd").begin(), d.File(".kvlgdd").begin() + 260);
        TBlobHeader junk;
        junk.SetString(0, 255, "junk");
        try {
            d.db.WriteBlobHeader(1, junk);  // refused or, where the header itself is sound, done
        } catch (const EInOutError&) {
        }
        EXPECT_EQ(std::vector<uint8_t>(d.File(".kvlgdd").begin(), d.File(".kvlgdd").begin() + 260), header)
            << c.what;
        // No leftover of the failed compaction may remain.
        EXPECT_FALSE(d.fs.Exists("/db/test.kvlgdd_$aux")) << c.what;
        // The sound entries stay readable and the damage is reported.
        EXPECT_EQ(d.Payload(2), Pattern(100, 1)) << c.what;
        d.db.SetDBName("");
        EXPECT_FALSE(CheckGeoDBFiles("/db/test", d.fs).empty()) << c.what;
    }
}

// For a road, the size field at 112 holds the point count (2 here). 0x10000000 points cannot fit
// in the data file, so reading the polygon and the payload must both throw.
TEST(DamagedFiles, PolygonWithImpossibleSize) {
    TMemDB m;
    TEntryFields road;
    road.ItemType = itRoad;
    TBlobHeader h;
    m.db.AddData("r", {{1, 2}, {3, 4}}, 0, road, h, nullptr, 0, false);
    m.db.SetDBName("");
    PutI32(m.File(".kvlgds").data() + 112, 0x10000000);
    m.db.SetDBName("/db/test");
    TgdbPolygon p;
    EXPECT_THROW(m.db.ReadPolygon(1, p), EInOutError);
    TMemoryStream s;
    EXPECT_THROW(m.db.RetrieveBLOB(1, s, h), EInOutError);
}

TEST(DamagedFiles, LeftoversOfAnInterruptedCompactionAreSettled) {
    // Crash before the new data file replaced the old one: undone.
    TDamaged undo;
    // Leftover scratch files of both kinds beside a sound database; reopening must discard them
    // and keep the three entries.
    undo.fs.SetContents("/db/test.kvlgdd_$aux", Pattern(500, 1));
    undo.fs.SetContents("/db/test.kvlgds_$aux", Pattern(120, 2));
    undo.Reopen();
    EXPECT_EQ(undo.Payload(3), Pattern(100, 2));
    EXPECT_FALSE(undo.fs.Exists("/db/test.kvlgdd_$aux"));
    EXPECT_FALSE(undo.fs.Exists("/db/test.kvlgds_$aux"));

    // Crash after it: the new entry file is put in place.
    TDamaged redo;
    redo.Reopen();
    // After deleting entry 1, entry 3 stands at place 1, so its compacted file is saved as the
    // leftover.
    redo.db.DeleteEntry(1);
    redo.db.CompactData();
    const auto compactedEntries = redo.File(".kvlgds");
    redo.db.SetDBName("");
    redo.fs.SetContents("/db/test.kvlgds_$aux", compactedEntries);
    // The first record's payload offset is 260 (0x104). Flipping 0x40 in its low byte makes it
    // 324, so the old entry file no longer fits the compacted data file.
    redo.File(".kvlgds")[76] ^= 0x40;  // the old file's offsets
    redo.Reopen();
    EXPECT_EQ(redo.Payload(1), Pattern(100, 2));
    EXPECT_EQ(redo.Payload(2), Pattern(100, 1));
    EXPECT_FALSE(redo.fs.Exists("/db/test.kvlgds_$aux"));
}

// Copying record 3 over record 1 leaves identifiers 3, 2, 3. Reopening must drop the trailing
// duplicate.
TEST(DamagedFiles, DuplicateRecordsFromAnInterruptedDeletionGo) {
    TDamaged d;
    auto& e = d.File(".kvlgds");
    // Entry 3 was moved to place 1, the file not yet cut.
    std::copy(e.begin() + 240, e.begin() + 360, e.begin());
    d.Reopen();
    EXPECT_EQ(d.db.NumEntries(), 2);
    EXPECT_EQ(d.db.FindItemId(3), 1);
    EXPECT_EQ(d.Payload(1), Pattern(100, 2));
    d.db.SetDBName("");
    EXPECT_EQ(CheckGeoDBFiles("/db/test", d.fs), std::vector<std::string>{});
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

// A leftover that is not made of entry records is removed, and all three entries stay.
TEST(DamagedFiles, AStrayEntryFileBesideTheDatabaseIsIgnored) {
    TDamaged d;
    d.fs.SetContents("/db/test.kvlgds_$aux", Bytes("not an entry file"));
    d.Reopen();
    EXPECT_EQ(d.db.NumEntries(), 3);
    EXPECT_FALSE(d.fs.Exists("/db/test.kvlgds_$aux"));
}

// The full path is 4 + 110 + 13 = 127 bytes. The header's source path must keep all of it, and the
// payload must come from that file, not from the shorter path beside it.
TEST(DamagedFiles, LongSourcePathsReadTheNamedFile) {
    TMemDB m;
    const std::string dir = "/in/" + std::string(110, 'd');
    m.fs.SetContents(dir + "/ab", Bytes("wrong file"));  // what the path cut to 127 bytes names
    m.fs.SetContents(dir + "/abcdefgh.jpg", Bytes("right file"));
    TBlobHeader h;
    h.Clear();
    const int n = m.db.AddBlobFromFile(dir + "/abcdefgh.jpg", BlobFields(), h);
    EXPECT_EQ(m.Payload(n), Bytes("right file"));
    ASSERT_TRUE(m.db.ReadBlobHeader(n, h));
    EXPECT_EQ(h.SourcePath().size(), 127u);
    // A missing source changes nothing, not even the item counter.
    const auto counter = m.db.ItemCounter();
    EXPECT_THROW(m.db.AddBlobFromFile(dir + "/missing.jpg", BlobFields(), h), EInOutError);
    EXPECT_EQ(m.db.ItemCounter(), counter);
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

// Byte 60 lies in the name field behind a short name, byte 70 in the padding after CFg. A dry run
// counts the compaction's writes, and the real run crashes at the last of them.
TEST(DamagedFiles, CompactionStoppedAfterItsCommitIsCompletedForOddRecords) {
    // Records as other programs leave them: bytes behind the name that are
    // not spaces, padding that is not zero.
    auto make = [](TDamaged& d) {
        auto& e = d.File(".kvlgds");
        for (size_t at = 0; at < e.size(); at += 120) {
            e[at + 60] = 'X';
            e[at + 70] = 1;
        }
        d.Reopen();
        d.db.DeleteEntry(1);
    };
    uint64_t writes = 0;
    {
        TDamaged dry;
        make(dry);
        const auto before = dry.fs.MutationCount();
        dry.db.CompactData();
        writes = dry.fs.MutationCount() - before;
    }
    TDamaged d;
    make(d);
    // The offset is counted from the current mutation count, so adding `writes` makes the
    // compaction's last write the one that fails.
    d.fs.FailAt(d.fs.MutationCount() + writes, TFaultKind::fkCrash);  // the last rename
    EXPECT_THROW(d.db.CompactData(), TSimulatedCrash);
    d.fs.Recover(false);
    ASSERT_TRUE(d.fs.Exists("/db/test.kvlgds_$aux"));
    // A new database object on the recovered files must complete the compaction from the leftover
    // entry file.
    TGeoDB db("GeoDB1", d.fs);
    db.SetDBName("/db/test");
    ASSERT_EQ(db.NumEntries(), 2);
    TMemoryStream s;
    TBlobHeader h;
    ASSERT_TRUE(db.RetrieveBLOB(1, s, h));
    EXPECT_EQ(s.Data, Pattern(100, 2));
    ASSERT_TRUE(db.RetrieveBLOB(2, s, h));
    EXPECT_EQ(s.Data, Pattern(100, 1));
}

}  // namespace
}  // namespace velmora::test
