// The seven files of a small database, byte for byte, against a hand-written
// expectation.
#include "GeoDBFixture.h"

namespace velmora::test {
namespace {

// The database name drops everything from the file name's first dot on: "/db/trip.2006.kvlgds"
// becomes "/db/trip".
TEST(FileFormat, SmallDatabaseMatchesHandWrittenBytes) {
    TMemFileSystem fs;
    TGeoDB db("GeoDB1", fs);
    db.SetDBName("/db/trip.2006.kvlgds");
    ASSERT_EQ(db.DBName(), "/db/trip");
    db.SetDescription("d");
    db.SetRevision(2);

    TEntryFields blob;
    blob.ItemType = itBLOB;
    blob.DateTime = 1.5;
    blob.StateFlags = 1;
    blob.LowLat = 1, blob.HighLat = 2, blob.LowLong = 3, blob.HighLong = 4;
    blob.Altitude = 0.5f;
    blob.Tag = 3;
    TBlobHeader header;
    header.Clear();
    header.SetString(TBlobHeader::kSlot1, TBlobHeader::kSlot1Cap, "c");
    const auto xyz = Bytes("xyz");
    ASSERT_EQ(db.AddData("ab", {}, 0, blob, header, xyz.data(), xyz.size(), false), 1);

    TEntryFields road;
    road.ItemType = itRoad;
    road.CFg = 2;
    road.LowLat = 99;  // ignored: polygons take their box from their points
    // Two points with attribute 7. Its box comes from them: latitudes -5 to 10, longitudes 20 to
    // 30.
    ASSERT_EQ(db.AddData("r", {{10, 20}, {-5, 30}}, 7, road, header, nullptr, 0, false), 2);

    TEntryFields town;
    town.ItemType = itTown;
    town.Tag = 11;
    town.LowLat = town.HighLat = 0.25f;
    town.LowLong = town.HighLong = -1;
    ASSERT_EQ(db.AddData("t", {}, 0, town, header, nullptr, 0, false), 3);

    // Each record is 120 bytes. The name is a length byte and a 59-byte field filled with spaces.
    // The road's payload offset is 1287 = 260 + 1024-byte BLOB header + 3 payload bytes; the town
    // has no payload.
    const auto entries = Hex(R"(
        01 00 00 00              # ItemId 1
        02 61 62 20*57           # Name "ab", space-filled
        00 00 00 3F              # Altitude 0.5
        00 00*3                  # CFg, padding
        03 00 00 00              # Tag 3
        04 01 00 00              # BlobOffs 260
        00 00 00 00 00 00 F8 3F  # DateTime 1.5
        01 00 00 00              # StateFlags
        00 00 80 3F  00 00 00 40  00 00 40 40  00 00 80 40   # box 1 2 3 4
        07 00*3                  # ItemType BLOB, padding
        03 00 00 00              # Size 3
        00 00*3                  # PolyAttr, padding

        02 00 00 00  01 72 20*58  00*4  02 00*3  00*4
        07 05 00 00              # BlobOffs 1287
        00*8  00*4
        00 00 A0 C0  00 00 20 41  00 00 A0 41  00 00 F0 41   # box -5 10 20 30
        05 00*3  02 00 00 00  07 00*3

        03 00 00 00  01 74 20*58  00*4  00 00*3  0B 00 00 00
        FF FF FF FF              # no payload
        00*8  00*4
        00 00 80 3E  00 00 80 3E  00 00 80 BF  00 00 80 BF   # box 0.25 0.25 -1 -1
        01 00*3  00*4  00 00*3
    )");
    // The 260-byte header is 4 + 4 + 64 + 4 + 184 bytes. The BLOB header is 1024 bytes; the road's
    // points follow it as float pairs, without a BLOB header of their own.
    const auto data = Hex(R"(
        03 00 00 00  04 00 00 00         # item counter 3, format word 4
        01 64 00*62                      # description "d"
        02 00 00 00                      # revision 2
        00*184                           # reserved
        00*256  01 63 00*126  00*640     # BLOB header: caption "c"
        78 79 7A                         # "xyz"
        00 00 20 41  00 00 A0 41  00 00 A0 C0  00 00 F0 41   # (10,20) (-5,30)
    )");
    // Indexes 0 to 4 sort (key, position) pairs by ItemId, LowLat, HighLat, LowLong and HighLong.
    // For example, index 1 orders -5 (road, position 1), 0.25 (town, 2), 1 (blob, 0).
    const std::vector<std::vector<uint8_t>> indexes = {
        Hex("01 00 00 00 00 00 00 00  02 00 00 00 01 00 00 00  03 00 00 00 02 00 00 00"),
        Hex("00 00 A0 C0 01 00 00 00  00 00 80 3E 02 00 00 00  00 00 80 3F 00 00 00 00"),
        Hex("00 00 80 3E 02 00 00 00  00 00 00 40 00 00 00 00  00 00 20 41 01 00 00 00"),
        Hex("00 00 80 BF 02 00 00 00  00 00 40 40 00 00 00 00  00 00 A0 41 01 00 00 00"),
        Hex("00 00 80 BF 02 00 00 00  00 00 80 40 00 00 00 00  00 00 F0 41 01 00 00 00"),
    };
    // Closing writes the files, so their contents are compared only after this.
    db.SetDBName("");

    EXPECT_EQ(fs.Contents("/db/trip.kvlgds"), entries);
    EXPECT_EQ(fs.Contents("/db/trip.kvlgdd"), data);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fs.Contents("/db/trip.kvlgi" + std::to_string(i)), indexes[i]) << "index " << i;
    EXPECT_EQ(fs.List().size(), 7u) << "no other files are left behind";
}

// A new database's data file is a 260-byte header that is zero apart from the format word 4 at
// byte 4; its other six files are empty.
TEST(FileFormat, NewDatabaseHasSevenFilesAndEmptyHeader) {
    TMemFileSystem fs;
    TGeoDB db("GeoDB1", fs);
    db.SetDBName("/x/my.trip.kvlgds");
    EXPECT_EQ(db.DBName(), "/x/my");
    EXPECT_EQ(db.NumEntries(), 0);
    std::vector<uint8_t> header(260, 0);
    header[4] = 4;
    EXPECT_EQ(fs.Contents("/x/my.kvlgdd"), header);
    for (const char* ext : {".kvlgds", ".kvlgi0", ".kvlgi1", ".kvlgi2", ".kvlgi3", ".kvlgi4"})
        EXPECT_TRUE(fs.Contents(std::string("/x/my") + ext).empty()) << ext;
}

// A name keeps at most 59 bytes, after a length byte at offset 4; a short name's unused bytes are
// spaces. Descriptions keep 60 bytes, with their length byte at offset 8 of the data file.
TEST(FileFormat, NamesAndDescriptionsAreCutToTheirCapacity) {
    TMemDB m;
    const std::string longName(70, 'n');
    m.AddBlob(longName, {});
    m.AddBlob("abc", {});
    const auto& e = m.File(".kvlgds");
    EXPECT_EQ(e[4], 59);
    EXPECT_EQ(std::string(e.begin() + 5, e.begin() + 64), std::string(59, 'n'));
    EXPECT_EQ(e[120 + 4], 3);
    EXPECT_EQ(std::string(e.begin() + 120 + 8, e.begin() + 120 + 64), std::string(56, ' '));
    EXPECT_EQ(m.db.GetEntry(1).Name, std::string(59, 'n'));

    m.db.SetDescription(std::string(80, 'd'));
    EXPECT_EQ(m.db.Description(), std::string(60, 'd'));
    EXPECT_EQ(m.File(".kvlgdd")[8], 60);

    // A cut never splits a character: 30 two-byte letters outside
    // Windows-1252 are cut to 29.
    std::string accents;
    // 60 bytes exceed the 59-byte field; 59 would split a letter, so the cut falls at 58.
    for (int i = 0; i < 30; ++i) accents += "\xC5\x9B";  // U+015B
    m.AddBlob(accents, {});
    EXPECT_EQ(m.db.GetEntry(3).Name, accents.substr(0, 58));
}

TEST(FileFormat, OlderWindows1252NamesAreReadAsText) {
    TMemDB m;
    m.AddBlob("x", {});
    auto& e = m.File(".kvlgds");
    e[4] = 4;
    // A length byte of 4 with the Windows-1252 byte 0xF6 must be read back as UTF-8 "ö".
    e[5] = 'K', e[6] = char(0xF6), e[7] = 'l', e[8] = 'n';  // "Köln" in Windows-1252
    m.db.SetDBName("");
    m.db.SetDBName("/db/test");
    EXPECT_EQ(m.db.GetEntry(1).Name, "K\xC3\xB6ln");

    // A full-length old name does not fit its field in UTF-8; rewriting the
    // record keeps it whole.
    auto& raw = m.File(".kvlgds");
    raw[4] = 59;
    // In UTF-8, 58 letters of 0xE4 and the "z" take 58 × 2 + 1 = 117 bytes, more than the 59-byte
    // field.
    std::fill(raw.begin() + 5, raw.begin() + 64, char(0xE4));  // "ä" x 58 and "z"
    raw[63] = 'z';
    m.db.SetDBName("/db/test");
    const std::string wide = m.db.GetEntry(1).Name;
    ASSERT_EQ(wide.size(), 117u);
    auto record = m.db.GetEntry(1);
    record.Tag = 5;
    // Rewriting the record and compacting must keep the 117-byte name whole, and so must reopening
    // after that.
    m.db.UpdateEntryRecord(1, record);
    m.db.CompactData();
    EXPECT_EQ(m.db.GetEntry(1).Name, wide);
    m.db.SetDBName("/db/test");
    EXPECT_EQ(m.db.GetEntry(1).Name, wide);
    // A leading "=" searches for the exact name; the other searches find parts of it, one of them
    // at its end.
    EXPECT_EQ(m.db.FindEntry("=" + wide), 1);
    EXPECT_EQ(m.db.FindEntry("\xC3\xA4z"), 1) << "found beyond the first 63 bytes";
    EXPECT_EQ(m.db.FindEntry("\xC3\xA4\xC3\xA4"), 1);
}

}  // namespace
}  // namespace velmora::test
