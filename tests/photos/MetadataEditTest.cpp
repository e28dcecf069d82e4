// Metadata of one entry (kinds, coordinate fields, writing the record and
// the texts) and the commands on many entries.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "BlobHeaderFields.h"
#include "EntryBatchCommands.h"
#include "Imaging.h"
#include "KVL_GeoDB.h"
#include "MetadataEdit.h"
#include "PhotoImport.h"
#include "ShellFiles.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

class MetadataEdit : public ::testing::Test {
protected:
    MetadataEdit() {
        // The process id keeps test processes that run side by side from sharing one folder, and
        // remove_all clears anything an aborted earlier run left behind; "work" receives thumbnail
        // files and "new" holds the replacement files of the update test.
        dir = ::testing::TempDir() + "metadata_edit_" + std::to_string(::getpid()) + "/";
        fs::remove_all(dir);
        fs::create_directories(dir + "work");
        fs::create_directories(dir + "new");
        db.SetDBName(dir + "trip");
    }
    ~MetadataEdit() override {
        // The database name is cleared before the folder is removed, undoing the constructor's
        // steps in reverse order.
        db.SetDBName("");
        fs::remove_all(dir);
    }
    // Stores the bytes as a BLOB payload whose fields set only the tag, with an empty header, and
    // returns the entry number given by AddBlobFromStream.
    int Add(const std::string& name, int tag, const std::string& bytes = "payload") {
        TMemoryStream s;
        s.Data.assign(bytes.begin(), bytes.end());
        TEntryFields f;
        f.Tag = tag;
        return db.AddBlobFromStream(name, s, f, TBlobHeader{});
    }
    // Stores a two-point polygon with the given item type; such an entry has no BLOB header, which
    // later tests rely on for the "no header" outcomes.
    int AddPolygon(uint8_t itemType) {
        TEntryFields f;
        f.ItemType = itemType;
        TgdbPolygon polygon{{1.0f, 2.0f}, {3.0f, 4.0f}};
        return db.AddData("road", polygon, 0, f, TBlobHeader{}, nullptr, 0, false);
    }
    // Writes a bitmap of the given width and height 40, JPEG-encoded at quality 80; tests tell
    // files apart by the width that comes back in thumbnail records.
    std::string Jpeg(const std::string& path, int width) {
        TBitmap bitmap(width, 40, 3);
        const std::vector<uint8_t> jpeg = EncodeJpeg(bitmap, 80);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
        return path;
    }

    std::string dir;
    TGeoDB db{"GeoDB1"};
};

// For a BLOB the position follows the tag (tag 3 gives 2, tag 0 gives -1); polygon item types 0 to
// 6 map to positions 9 to 15 with types 4 and 5 swapped, and ItemTypeForKindPosition must undo
// each mapping.
TEST(MetadataKinds, ListPositionsItemTypesAndCoordinateFields) {
    TGeoDBEntry e;
    e.ItemType = itBLOB;
    e.Tag = 3;
    EXPECT_EQ(KindListPosition(e), 2);
    e.Tag = 0;
    EXPECT_EQ(KindListPosition(e), -1);
    const std::pair<uint8_t, int> polygons[] = {{0, 9}, {1, 10}, {2, 11}, {3, 12}, {4, 14}, {5, 13}, {6, 15}};
    for (const auto& [type, position] : polygons) {
        e.ItemType = type;
        EXPECT_EQ(KindListPosition(e), position);
        EXPECT_EQ(ItemTypeForKindPosition(position, itBLOB), type) << "opening and OK agree";
    }
    e.ItemType = 8;
    EXPECT_EQ(KindListPosition(e), -1);
    // A position below the polygon range leaves the current item type as it is, so 5 with type 9
    // gives 9.
    EXPECT_EQ(ItemTypeForKindPosition(5, 9), 9) << "thumbnails keep the item type";
    // Polygon positions are refused for a BLOB and BLOB positions for a polygon type, since the
    // stored bytes would be read in the other layout.
    EXPECT_TRUE(KindPositionAllowed(16, itBLOB));
    EXPECT_FALSE(KindPositionAllowed(9, itBLOB)) << "a BLOB read as a polygon would be garbage";
    EXPECT_FALSE(KindPositionAllowed(2, 3));
    EXPECT_TRUE(KindPositionAllowed(13, 3));
    // By list position: altitude, upper right, any coordinates.
    EXPECT_EQ(CoordFieldsOf(0), (TCoordFields{true, false, true}));    // map calibration
    EXPECT_EQ(CoordFieldsOf(2), (TCoordFields{true, true, false}));    // photo
    EXPECT_EQ(CoordFieldsOf(4), (TCoordFields{false, false, false}));  // import filter
    EXPECT_EQ(CoordFieldsOf(10), (TCoordFields{true, true, false}));   // town
    EXPECT_EQ(CoordFieldsOf(11), (TCoordFields{true, true, true}));    // city
    e.ItemType = itBLOB;
    e.Tag = 7;
    EXPECT_EQ(CoordFieldsOfEntry(e), (TCoordFields{false, false, false})) << "system data";
    e.Tag = 4;
    EXPECT_EQ(CoordFieldsOfEntry(e), (TCoordFields{true, false, true})) << "a track has no altitude";
    e.ItemType = 6;
    EXPECT_EQ(CoordFieldsOfEntry(e), (TCoordFields{true, false, false})) << "a route: no altitude, no corner";
}

TEST_F(MetadataEdit, WritesRecordAndTextsAndKeepsThePayload) {
    // Tag 3 is read back as list position 2, and field 1 of the meta text "<1=Ann><2=x>" becomes
    // the author.
    const int n = Add("beach.jpg", 3);
    TBlobHeader header;
    ASSERT_TRUE(db.ReadBlobHeader(n, header));
    SetMetaText(header, "<1=Ann><2=x>");
    db.WriteBlobHeader(n, header);
    TMetadata m = ReadMetadata(db, n);
    EXPECT_EQ(m.Author, "Ann");
    EXPECT_EQ(m.KindPosition, 2);
    // Each assignment tests one rule of WriteMetadata: the 70-character name is cut to 59,
    // position 3 is written as tag 4, CR LF pairs in keywords vanish, and the author from the
    // field replaces field 1.
    m.Name = std::string(70, 'n');
    m.KindPosition = 3;  // position data
    m.DateTime = kDateUnknown;
    m.StateFlags = 0x12;
    m.LowLat = 48.1173;
    m.LowLong = 11.516667;
    m.Altitude = 545;
    m.Keywords = JoinFieldLines("alps\r\nsnow");
    m.Author = AuthorFromField("Bob", "Me");
    WriteMetadata(db, n, m);
    const TGeoDBEntry e = db.GetEntry(n);
    EXPECT_EQ(e.Name, std::string(59, 'n'));
    EXPECT_EQ(e.Tag, 4);
    EXPECT_EQ(e.DateTime, kDateUnknown);
    EXPECT_EQ(e.StateFlags, 0x12u);
    EXPECT_FLOAT_EQ(e.LowLat, 48.1173f);
    EXPECT_FLOAT_EQ(e.Altitude, 545.0f);
    ASSERT_TRUE(db.ReadBlobHeader(n, header));
    EXPECT_EQ(Keywords(header), "alpssnow");
    // The unknown field <2=x> survives, and the new author field is appended after it rather than
    // put back in its old place.
    EXPECT_EQ(MetaText(header), "<2=x><1=Bob>");
    TMemoryStream payload;
    ASSERT_TRUE(db.RetrieveBLOB(n, payload, header));
    EXPECT_EQ(std::string(payload.Data.begin(), payload.Data.end()), "payload");
    // The default author shown in parentheses stores no author.
    m = ReadMetadata(db, n);
    // The text shown for no author and the default "Me" maps back to no author, so field 1 is
    // dropped entirely.
    m.Author = AuthorFromField(AuthorFieldText("", "Me"), "Me");
    WriteMetadata(db, n, m);
    ASSERT_TRUE(db.ReadBlobHeader(n, header));
    EXPECT_EQ(MetaText(header), "<2=x>");
}

TEST_F(MetadataEdit, RefusesWhatWouldDamageTheEntry) {
    const int n = Add("map.jpg", 2);
    const int road = AddPolygon(5);
    const TGeoDBEntry before = db.GetEntry(n);
    TMetadata m = ReadMetadata(db, n);
    // One change per case, each copied from the valid metadata: an empty name, a polygon position
    // for a BLOB, a latitude beyond 90, and a NaN longitude.
    const std::pair<std::function<void(TMetadata&)>, std::string> cases[] = {
        {[](TMetadata& x) { x.Name = ""; }, "MSG_META_NAME_EMPTY"},
        {[](TMetadata& x) { x.KindPosition = 13; }, "MSG_META_KIND_REFUSED"},
        {[](TMetadata& x) { x.LowLat = 90.5; }, "MSG_META_POSITION_RANGE"},
        {[](TMetadata& x) { x.HighLong = std::nan(""); }, "MSG_META_POSITION_RANGE"},
    };
    for (const auto& [change, key] : cases) {
        TMetadata bad = m;
        change(bad);
        EXPECT_EQ(MetadataProblem(bad, itBLOB), key);
        // Each refused write must throw and leave the stored entry equal to its earlier snapshot.
        EXPECT_THROW(WriteMetadata(db, n, bad), EKVLGeoDBError);
        EXPECT_EQ(db.GetEntry(n), before);
    }
    // An entry without a header has read-only texts, yet its kind can change: position 14 sets
    // item type 4 and the polygon points stay readable.
    TMetadata r = ReadMetadata(db, road);
    EXPECT_FALSE(r.HasHeader);
    EXPECT_TRUE(r.TextsReadOnly);
    r.KindPosition = 14;  // river
    WriteMetadata(db, road, r);
    EXPECT_EQ(db.GetEntry(road).ItemType, 4);
    TgdbPolygon polygon;
    EXPECT_TRUE(db.ReadPolygon(road, polygon)) << "the points stay";
}

TEST_F(MetadataEdit, AuthorOfManyEntriesSkipsThoseWithoutHeader) {
    const int a = Add("a.jpg", 3), b = Add("b.jpg", 3), road = AddPolygon(5);
    // The count covers only entries that got the author; the polygon has no header and is skipped.
    EXPECT_EQ(SetAuthorOfEntries(db, {a, b, road}, "Eve <x>"), 2);
    TBlobHeader header;
    ASSERT_TRUE(db.ReadBlobHeader(b, header));
    EXPECT_EQ(Author(header), "Eve <x>");
    // Author() returns the raw text while the meta text holds < and > escaped; an empty author
    // removes the field and leaves empty meta text.
    EXPECT_EQ(MetaText(header), "<1=Eve &lt;x&gt;>");
    EXPECT_EQ(SetAuthorOfEntries(db, {a}, ""), 1);
    ASSERT_TRUE(db.ReadBlobHeader(a, header));
    EXPECT_EQ(MetaText(header), "");
}

TEST_F(MetadataEdit, UpdatesPayloadsFromFilesAndRemakesThumbnails) {
    const std::string old = Jpeg(dir + "beach.jpg", 60);
    TEntryFields f;
    f.Tag = 3;
    f.StateFlags = 5;
    f.LowLat = 47;
    TBlobHeader header;
    SetCaption(header, "Beach");
    const int n = db.AddBlobFromFile(old, f, header);
    const int road = AddPolygon(5);
    std::vector<TThumbRecord> thumbs;
    // Only the photo gets a thumbnail record, taken from the 60-wide file; the polygon has none.
    RefreshThumbnails(db, thumbs, dir + "work/");
    ASSERT_EQ(thumbs.size(), 1u);
    EXPECT_EQ(thumbs[0].Width, 60);
    const std::string newer = Jpeg(dir + "new/beach.jpg", 80);
    // The new file's time is moved a day ahead so the entry's date, taken from the file, is later
    // than the date of the road added just before.
    fs::last_write_time(newer, fs::last_write_time(newer) + std::chrono::hours(24));

    // Each chosen entry is paired with a file of its name in the folder, the polygon included.
    const auto jobs = FilesInFolder(db, {n, road}, dir + "new");
    ASSERT_EQ(jobs.size(), 2u);
    // With false the entry keeps its name; the photo keeps flags, position and caption, while
    // date, original path and thumbnail come from the new file, and the polygon yields uoNoHeader.
    const auto results = UpdateEntriesFromFiles(db, jobs, false, thumbs, dir + "work/");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].Outcome, uoUpdated);
    EXPECT_EQ(results[1].Outcome, uoNoHeader);
    const TGeoDBEntry e = db.GetEntry(n);
    EXPECT_EQ(e.Name, "beach.jpg");
    EXPECT_EQ(e.StateFlags, 5u);
    EXPECT_FLOAT_EQ(e.LowLat, 47.0f);
    EXPECT_GT(e.DateTime, db.GetEntry(road).DateTime) << "the newer file's time";
    ASSERT_TRUE(db.ReadBlobHeader(n, header));
    EXPECT_EQ(Caption(header), "Beach");
    EXPECT_EQ(OriginalPath(header), dir + "new/beach.jpg");
    ASSERT_EQ(thumbs.size(), 1u);
    EXPECT_EQ(thumbs[0].Width, 80) << "the thumbnail shows the new picture";
    EXPECT_EQ(LoadThumbnailIndex(db), thumbs);

    // One entry takes the chosen file's name; a missing file changes nothing.
    const std::string other = Jpeg(dir + "new/other.jpg", 50);
    // With true the entry takes the chosen file's name; a file that does not exist yields uoNoFile
    // and changes nothing.
    EXPECT_EQ(UpdateEntryFromFile(db, n, other, true).Outcome, uoUpdated);
    EXPECT_EQ(db.GetEntry(n).Name, "other.jpg");
    EXPECT_EQ(UpdateEntryFromFile(db, n, dir + "new/gone.jpg", true).Outcome, uoNoFile);
    EXPECT_EQ(db.GetEntry(n).Name, "other.jpg");
}

TEST_F(MetadataEdit, NamesOfEntriesLeadingOutOfTheFolderGetNoFile) {
    const int n = Add("../up.jpg", 3);
    // A name that climbs out of the folder with "../" is paired with an empty path, so no file is
    // read.
    EXPECT_EQ(FilesInFolder(db, {n}, dir)[0].second, "");
}

TEST_F(MetadataEdit, ListOfNamesRunsFromTheLastChosenToTheFirst) {
    const int a = Add("a.jpg", 3), b = Add("b.txt", 4);
    // Returns the number of names written; they run from the last entry given to the first, one
    // per line ended by LF.
    EXPECT_EQ(WriteNameList(db, {a, b}, dir + "list.txt"), 2);
    EXPECT_EQ(ReadWholeFile(dir + "list.txt"), "b.txt\na.jpg\n");
}

}  // namespace
}  // namespace velmora::test
