// Turning photo entries and renaming many photos: the request and answer
// files, the checks of new names, and what stays of each entry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "BlobHeaderFields.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "Imaging.h"
#include "KVL_Error.h"
#include "KVL_GeoDB.h"
#include "PhotoImport.h"
#include "PhotoRename.h"
#include "PhotoRotate.h"
#include "ShellFiles.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

class PhotoFiles : public ::testing::Test {
protected:
    PhotoFiles() {
        dir = ::testing::TempDir() + "photo_files_" + std::to_string(::getpid()) + "/";
        fs::remove_all(dir);
        fs::create_directories(dir + "work");
        db.SetDBName(dir + "trip");
    }
    ~PhotoFiles() override {
        db.SetDBName("");
        fs::remove_all(dir);
    }
    // A photo entry: left half red, right half blue, with flags, position,
    // date and caption to check that they stay.
    int AddPhoto(const std::string& name, int width = 64, int height = 48) {
        TBitmap bitmap(width, height, 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) bitmap.Row(y)[x * 3 + (x < width / 2 ? 0 : 2)] = 255;
        TMemoryStream bytes;
        bytes.Data = EncodeJpeg(bitmap, 95);
        TEntryFields fields;
        fields.Tag = btPhoto;
        fields.StateFlags = 5;
        fields.DateTime = 45000.5;
        fields.LowLat = fields.HighLat = 47.5f;
        fields.LowLong = fields.HighLong = 11.25f;
        fields.Altitude = 812;
        TBlobHeader header;
        SetCaption(header, "Caption of " + name);
        return db.AddBlobFromStream(name, bytes, fields, header);
    }
    // Decodes the stored payload of entry n, letting tests check the picture's size and pixels
    // rather than its bytes.
    TBitmap Payload(int n) {
        TMemoryStream stream;
        TBlobHeader header;
        EXPECT_TRUE(db.RetrieveBLOB(n, stream, header));
        return DecodeImage(stream.Data.data(), stream.Data.size());
    }
    // Builds thumbnail records in the work folder and saves the index into the database, so
    // LoadThumbnailIndex later compares equal to the returned records.
    std::vector<TThumbRecord> Thumbs() {
        std::vector<TThumbRecord> records;
        RefreshThumbnails(db, records, dir + "work/");
        SaveThumbnailIndex(db, records);
        return records;
    }

    std::string dir;
    TGeoDB db{"GeoDB1"};
};

TEST_F(PhotoFiles, RotatingTurnsPayloadAndThumbnailAndKeepsEverythingElse) {
    const int a = AddPhoto("a.jpg");
    const int b = AddPhoto("b.jpg");
    std::vector<TThumbRecord> thumbs = Thumbs();
    ASSERT_EQ(thumbs.size(), 2u);
    const TGeoDBEntry before = db.GetEntry(a);
    TBlobHeader headerBefore;
    ASSERT_TRUE(db.ReadBlobHeader(a, headerBefore));
    const int entries = db.NumEntries();

    // A clockwise quarter turn swaps 64 by 48 into 48 by 64; the result reports whether the turn
    // was lossless.
    const TRotateResult result = RotatePhotoEntry(db, a, true, thumbs, dir + "work/");
    EXPECT_TRUE(result.Lossless);
    EXPECT_EQ(result.Width, 48);
    EXPECT_EQ(result.Height, 64);
    const TBitmap turned = Payload(a);
    ASSERT_EQ(turned.Width, 48);
    // Column 24 is the middle of the turned picture; row 5 near the top must be red and row 58
    // near the bottom blue.
    EXPECT_GT(turned.Row(5)[24 * 3], 200) << "red, the left half, is on top after a clockwise turn";
    EXPECT_GT(turned.Row(58)[24 * 3 + 2], 200) << "blue below";

    const TGeoDBEntry after = db.GetEntry(a);
    EXPECT_EQ(after.Name, before.Name);
    EXPECT_EQ(after.ItemId, before.ItemId);
    EXPECT_EQ(after.StateFlags, before.StateFlags);
    EXPECT_EQ(after.DateTime, before.DateTime);
    EXPECT_EQ(after.LowLat, before.LowLat);
    EXPECT_EQ(after.LowLong, before.LowLong);
    EXPECT_EQ(after.Altitude, before.Altitude);
    TBlobHeader headerAfter;
    ASSERT_TRUE(db.ReadBlobHeader(a, headerAfter));
    EXPECT_EQ(Caption(headerAfter), Caption(headerBefore));
    // The thumbnail entry is replaced in place, so the number of entries stays the same.
    EXPECT_EQ(db.NumEntries(), entries) << "the thumbnail is replaced, not added";

    // The record keeps its place and takes the new size; the index is saved.
    ASSERT_EQ(thumbs.size(), 2u);
    // Photo a keeps the first record and its place, now with the turned size, and the saved index
    // equals the records in memory.
    EXPECT_EQ(thumbs[0].ItemId, before.ItemId);
    EXPECT_EQ(thumbs[0].Width, 48);
    EXPECT_EQ(thumbs[0].Height, 64);
    EXPECT_EQ(LoadThumbnailIndex(db), thumbs);
    const int thumbnail = FindThumbnailOf(db, before.ItemId);
    ASSERT_GT(thumbnail, 0);
    EXPECT_EQ(Payload(thumbnail).Width, 48);

    // Four quarter turns clockwise give the photo back.
    for (int i = 0; i < 3; ++i) RotatePhotoEntry(db, a, true, thumbs, dir + "work/");
    EXPECT_EQ(Payload(a).Width, 64);
    EXPECT_GT(Payload(a).Row(24)[5 * 3], 200);

    EXPECT_EQ(Payload(b).Width, 64) << "other photos stay";
    // A thumbnail entry is not a photo and must be refused with invalid_argument.
    EXPECT_THROW(RotatePhotoEntry(db, thumbnail, true, thumbs, dir + "work/"), std::invalid_argument);
}

TEST_F(PhotoFiles, RequestAndAnswerFilesReadBackAsWritten) {
    const std::vector<TRenameItem> items = {{45000.5, "a b.jpg"}, {0, "x.jpg"}};
    const std::string request = RenameRequestText(items);
    EXPECT_EQ(request.substr(0, request.find("\r\n")), "Trevanto - renaming multiple files");
    // Each item line is a space, the date in this fixed exponent form, a space and the name, so a
    // name with spaces still reads back whole.
    EXPECT_NE(request.find("\r\n 4.50005000000000E+0004 a b.jpg\r\n"), std::string::npos) << request;
    const std::vector<TRenameItem> back = ParseRenameRequest(request);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_DOUBLE_EQ(back[0].DateTime, 45000.5);
    EXPECT_EQ(back[0].Name, "a b.jpg");

    const std::vector<TRenamePair> pairs = {{"a b.jpg", "c=d>.jpg"}, {"x.jpg", "y.jpg"}};
    // The answer is a count line and then one <old>=<new> line per pair; "=" and ">" inside the
    // new name must survive the round trip.
    EXPECT_EQ(RenameAnswerText(pairs), "2\r\n<a b.jpg>=<c=d>.jpg>\r\n<x.jpg>=<y.jpg>\r\n");
    EXPECT_EQ(ParseRenameAnswer(RenameAnswerText(pairs)), pairs);
    // The count limits the pairs; lines of another form are skipped.
    EXPECT_EQ(ParseRenameAnswer("1\nrubbish\n<p>=<q>\n<r>=<s>\n"), (std::vector<TRenamePair>{{"p", "q"}}));
    EXPECT_TRUE(ParseRenameAnswer("0\r\n").empty());
    // A count that is not a number makes the whole answer unusable and throws.
    EXPECT_THROW(ParseRenameAnswer("two\n<p>=<q>\n"), EKVLError);

    // Comment and blank lines are skipped, each line splits at its first "=", and a line without
    // "=" throws.
    EXPECT_EQ(ParseRenameMap("# comment\n\na.jpg=b=c.jpg\r\n"), (std::vector<TRenamePair>{{"a.jpg", "b=c.jpg"}}));
    EXPECT_THROW(ParseRenameMap("a.jpg=b.jpg\nno pair here\n"), EKVLError);
}

TEST_F(PhotoFiles, RenamingAppliesOnlyNamesThatPassEveryCheck) {
    const int a = AddPhoto("a.jpg"), b = AddPhoto("b.jpg"), c = AddPhoto("c.jpg"), d = AddPhoto("d.jpg");
    const int e = AddPhoto("e.jpg"), f = AddPhoto("f.jpg"), g = AddPhoto("g.jpg"), h = AddPhoto("h.jpg");
    const int other = AddPhoto("other.jpg");
    std::vector<TThumbRecord> thumbs = Thumbs();
    // 60 characters must be refused as too long.
    const std::string longName(60, 'x');
    const struct {
        TRenamePair Pair;
        TRenameOutcome Outcome;
        TRenameRefusal Refusal;
    } cases[] = {
        {{"a.jpg", "Lake_001.jpg"}, rnRenamed, rfNone},
        {{"b.jpg", "sub/b.jpg"}, rnRefused, rfSeparator},
        {{"c.jpg", "..c.jpg"}, rnRefused, rfDotDot},
        {{"d.jpg", longName}, rnRefused, rfTooLong},
        {{"e.jpg", "same.jpg"}, rnRefused, rfDuplicate},
        {{"f.jpg", "SAME.jpg"}, rnRefused, rfDuplicate},
        {{"g.jpg", "OTHER.JPG"}, rnRefused, rfTaken},
        {{"h.jpg", "h.jpg"}, rnUnchanged, rfNone},
        {{"missing.jpg", "m.jpg"}, rnNotFound, rfNone},
        {{"other.jpg", ""}, rnRefused, rfEmpty},
    };
    std::vector<TRenamePair> pairs;
    for (const auto& c : cases) pairs.push_back(c.Pair);
    // One result per pair, in pair order, including the pair whose old name matches no chosen
    // entry.
    const std::vector<TRenameResult> results =
        ApplyPhotoRenames(db, {a, b, c, d, e, f, g, h, other}, pairs, thumbs);
    ASSERT_EQ(results.size(), std::size(cases));
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].Outcome, cases[i].Outcome) << cases[i].Pair.NewName;
        EXPECT_EQ(results[i].Refusal, cases[i].Refusal) << cases[i].Pair.NewName;
    }
    EXPECT_EQ(db.GetEntry(a).Name, "Lake_001.jpg");
    const std::pair<int, const char*> kept[] = {{b, "b.jpg"}, {c, "c.jpg"}, {d, "d.jpg"}, {e, "e.jpg"},
                                                {f, "f.jpg"}, {g, "g.jpg"}, {h, "h.jpg"}, {other, "other.jpg"}};
    for (const auto& [n, name] : kept) EXPECT_EQ(db.GetEntry(n).Name, name);
    // The renamed photo keeps its thumbnail record, so no thumbnail is made anew.
    EXPECT_EQ(LoadThumbnailIndex(db), thumbs);
    // The thumbnail record is renamed in place and the index saved, so refreshing afterwards must
    // report that nothing was made.
    EXPECT_EQ(thumbs[0].Name, "Lake_001.jpg");
    std::vector<TThumbRecord> refreshed = thumbs;
    EXPECT_FALSE(RefreshThumbnails(db, refreshed, dir + "work/"));
}

TEST_F(PhotoFiles, ThePairsOfTheToolRenameOnlyTheChosenPhotos) {
    const int a = AddPhoto("a.jpg"), b = AddPhoto("b.jpg"), c = AddPhoto("c.jpg");
    std::vector<TThumbRecord> thumbs;
    const std::string work = dir + "work/";
    // A stale answer of an earlier run must not be taken for this one's.
    WriteFileReplacing(work + kRenameAnswerFile, "1\r\n<a.jpg>=<stale.jpg>\r\n");
    std::string requestSeen;
    // The runner gets the program path and a single argument, the request file; it keeps the
    // request and writes an answer naming a and c.
    const auto tool = [&](const std::string& program, const std::vector<std::string>& args) {
        EXPECT_EQ(program, "/opt/velmora-rename");
        ASSERT_EQ(args.size(), 1u);
        requestSeen = ReadWholeFile(args[0]);
        EXPECT_FALSE(fs::exists(work + kRenameAnswerFile));
        WriteFileReplacing(work + kRenameAnswerFile, "2\r\n<a.jpg>=<one.jpg>\r\n<c.jpg>=<three.jpg>\r\n");
    };
    // Only a and b are chosen, so the pair for c gives rnNotFound and c keeps its name, while b,
    // absent from the answer, stays as it was.
    const std::vector<TRenameResult> results = RenamePhotosWithTool(db, {a, b}, thumbs, work, "/opt/velmora-rename", tool);
    EXPECT_EQ(ParseRenameRequest(requestSeen).size(), 2u);
    EXPECT_EQ(db.GetEntry(a).Name, "one.jpg");
    EXPECT_EQ(db.GetEntry(b).Name, "b.jpg");
    EXPECT_EQ(db.GetEntry(c).Name, "c.jpg") << "not chosen";
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].Outcome, rnNotFound);
    // Request and answer files are both removed after the run.
    EXPECT_FALSE(fs::exists(work + kRenameRequestFile));
    EXPECT_FALSE(fs::exists(work + kRenameAnswerFile));

    // A tool that leaves no answer renames nothing and says so.
    const auto silent = [](const std::string&, const std::vector<std::string>&) {};
    // With no answer file the call throws EInOutError and no name changes.
    EXPECT_THROW(RenamePhotosWithTool(db, {a}, thumbs, work, "/opt/velmora-rename", silent), EInOutError);
    EXPECT_EQ(db.GetEntry(a).Name, "one.jpg");
}

TEST(RenamePattern, PartsJoinWithUnderscoresAndTheCounterCounts) {
    const std::vector<TRenameItem> items = {{45488.58567129629, "IMG_1.JPG"}, {45488.6, "raw"}};
    TRenamePattern pattern;
    pattern.Prefix = "Lake";
    // By default the prefix, the date and a three-digit counter from 1 are joined with
    // underscores, and the extension is kept; "raw" has none, so none is added.
    EXPECT_EQ(PatternNames(pattern, items), (std::vector<std::string>{"Lake_2024-07-15_001.JPG", "Lake_2024-07-15_002"}));
    pattern.Time = true;
    pattern.Digits = 0;
    pattern.KeepExtension = false;
    // Time adds its part after the date; Digits 0 drops the counter and KeepExtension false drops
    // ".JPG".
    EXPECT_EQ(PatternNames(pattern, items)[0], "Lake_2024-07-15_14-03-22");
    pattern = TRenamePattern{};
    pattern.Date = false;
    pattern.FirstNumber = 9;
    pattern.Digits = 2;
    // Without date or prefix only the counter remains, here starting at 9 padded to two digits.
    EXPECT_EQ(PatternNames(pattern, items), (std::vector<std::string>{"09.JPG", "10"}));
}

}  // namespace
}  // namespace velmora::test
