// The commands on sets of documents: photos from another database, deleting
// documents and selected entries, export with metadata files.
#include <cstdlib>
#include <filesystem>

#include "AdminFixture.h"
#include "BlobHeaderFields.h"
#include "DocumentKinds.h"
#include "ExivPhotoTags.h"
#include "ShellFiles.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

TEST_F(AdminTest, PhotosFromAnotherDatabaseKeepTheirDataButNotTheirThumbnails) {
    MakeDatabase(dbs / "home", {{"map", 2}});
    MakeDatabase(dbs / "trip", {{"beach.jpg", 3}, {"thumbnail_00000001.jpg", 6}, {"hill.jpg", 3}});
    {
        TGeoDB trip("Trip");
        trip.SetDBName(dbs / "trip");
        // Entry 3, "hill.jpg", gets a position, state flags 5 and a caption, all of which should
        // arrive in the copy.
        TGeoDBEntry hill = trip.GetEntry(3);
        hill.LowLat = 47.25f;
        hill.HighLat = 48.0f;
        hill.StateFlags = 5;
        trip.UpdateEntryRecord(3, hill);
        TBlobHeader header;
        SetCaption(header, "Hill at dusk");
        trip.WriteBlobHeader(3, header);
    }
    ASSERT_TRUE(admin->OpenFile(dbs / "home.kvlgds"));
    prompt.AnswerOpenFiles({dbs / "trip.kvlgds"});
    // Row 3 of the other database is chosen. The thumbnail at row 2 is never offered, because the
    // selector is limited to kind 3.
    select.Selections.push_back({3});
    EXPECT_EQ(admin->PhotosFromOtherDatabase(), 1);
    ASSERT_EQ(select.Asked.size(), 1u);
    EXPECT_EQ(select.Asked[0].TypeMask, KindBit(3));
    EXPECT_FALSE(select.Asked[0].KindChoice);
    EXPECT_TRUE(select.Asked[0].Multiple);
    ASSERT_EQ(db.NumEntries(), 2);
    const TGeoDBEntry copy = db.GetEntry(2);
    EXPECT_EQ(copy.Name, "hill.jpg");
    EXPECT_EQ(copy.Tag, 3);
    EXPECT_EQ(copy.StateFlags, 5u);
    EXPECT_FLOAT_EQ(copy.LowLat, 47.25f);
    // LowLat arrives, but HighLat is not carried over.
    EXPECT_FLOAT_EQ(copy.HighLat, 0.0f) << "a photo keeps its position in the low fields only";
    TBlobHeader header;
    ASSERT_TRUE(db.ReadBlobHeader(2, header));
    EXPECT_EQ(Caption(header), "Hill at dusk");
    EXPECT_TRUE(admin->PhotosChanged);
    // Unlike LastDBDir, this folder is stored with its trailing separator.
    EXPECT_EQ(store.Read("LastExtDBDir"), dbs.Dir()) << "a folder with its separator, as the other Last...Dir";
}

TEST_F(AdminTest, PhotosFromADatabaseWithoutPhotosSaysSo) {
    MakeDatabase(dbs / "home", {});
    MakeDatabase(dbs / "maps", {{"map", 2}});
    ASSERT_TRUE(admin->OpenFile(dbs / "home.kvlgds"));
    prompt.AnswerOpenFiles({dbs / "maps.kvlgds"});
    // A database without photos returns 0 without showing the selector, and only one message is
    // shown.
    EXPECT_EQ(admin->PhotosFromOtherDatabase(), 0);
    EXPECT_TRUE(select.Asked.empty());
    ASSERT_EQ(prompt.MessageTexts().size(), 1u);
}

// Rows 3 and 7 chosen: 7 goes first, and a cascade that moves entries never
// makes the second deletion hit the wrong one.
TEST_F(AdminTest, DeletingSelectedEntriesTakesExactlyThoseAndTheirDependants) {
    MakeDatabase(dbs / "del", {{"a.jpg", 3},
                               {"b.jpg", 3},
                               {"c.jpg", 3},
                               {"thumbnail_00000003.jpg", 6},
                               {"e.jpg", 3},
                               {"f.jpg", 3},
                               {"g.jpg", 3},
                               {"h.jpg", 3}});
    ASSERT_TRUE(admin->OpenFile(dbs / "del.kvlgds"));
    prompt.AnswerMessage(mrYes);
    // Three go: "c.jpg", its thumbnail and "g.jpg". The expected order fits each deletion moving
    // the last entry into the freed slot. Deleting 7 moves "h.jpg" to 7; deleting 3 moves it on to
    // 3; the cascade on the thumbnail at 4 moves "f.jpg" there, which leaves a, b, h, f, e.
    EXPECT_EQ(admin->DeleteEntries({3, 7}), 3);
    EXPECT_EQ(Names(db), (std::vector<std::string>{"a.jpg", "b.jpg", "h.jpg", "f.jpg", "e.jpg"}));
}

TEST_F(AdminTest, DeleteDocumentsOffersTheDocumentKindsAndReportsTheCount) {
    MakeDatabase(dbs / "docs", {{"a.jpg", 3}, {"filter", 5}, {"b.jpg", 3}});
    ASSERT_TRUE(admin->OpenFile(dbs / "docs.kvlgds"));
    select.Selections.push_back({1, 3});
    prompt.AnswerMessage(mrYes);
    EXPECT_EQ(admin->DeleteDocuments(), 2);
    // Rows 1 and 3 are "a.jpg" and "b.jpg"; only "filter" is left.
    EXPECT_EQ(select.Asked[0].TypeMask, 830u);
    EXPECT_FALSE(select.Asked[0].SelectFirst) << "OK must not delete a row the user never chose";
    EXPECT_EQ(Names(db), (std::vector<std::string>{"filter"}));
    EXPECT_NE(prompt.MessageTexts().back().find('2'), std::string::npos);

    // An empty selection counts as cancelled: 0, and nothing deleted.
    select.Selections.push_back({});
    EXPECT_EQ(admin->DeleteDocuments(), 0) << "cancelled";
    EXPECT_EQ(Names(db).size(), 1u);
}

// Asked once, before anything goes, naming how many of which kind, the
// cascade included; No leaves the database as it was.
TEST_F(AdminTest, DeletingAsksOnceWithTheKindsThatWillGo) {
    MakeDatabase(dbs / "ask", {{"a.jpg", 3}, {"thumbnail_00000001.jpg", 6}, {"filter", 5}, {"keep.jpg", 3}});
    ASSERT_TRUE(admin->OpenFile(dbs / "ask.kvlgds"));
    const size_t before = prompt.MessageTexts().size();
    // The choice covers a photo, its thumbnail and a filter; the question counts each kind once.
    select.Selections.push_back({1, 2, 3});
    prompt.AnswerMessage(mrNo);
    EXPECT_EQ(admin->DeleteDocuments(), 0);
    EXPECT_EQ(Names(db).size(), 4u) << "No deletes nothing";
    ASSERT_EQ(prompt.MessageTexts().size(), before + 1) << "one question, no refusal shown before it";
    const std::string question = prompt.MessageTexts().back();
    EXPECT_NE(question.find("Photo: 1"), std::string::npos) << question;
    EXPECT_NE(question.find("Thumbnail Photo: 1"), std::string::npos) << "the thumbnail goes with its photo";
    EXPECT_NE(question.find("Import Filter: 1"), std::string::npos) << question;

    select.Selections.push_back({1, 2, 3});
    prompt.AnswerMessage(mrYes);
    // The thumbnail was both chosen and part of the cascade, yet it is counted once: 3.
    EXPECT_EQ(admin->DeleteDocuments(), 3) << "the count is what went, the chosen thumbnail not twice";
    EXPECT_EQ(Names(db), (std::vector<std::string>{"keep.jpg"}));
}

TEST_F(AdminTest, ExportWritesSafeNamesAndMetadataFiles) {
    MakeDatabase(dbs / "exp", {{"Beach 1.jpg", 3}, {"Undated.jpg", 3}});
    ASSERT_TRUE(admin->OpenFile(dbs / "exp.kvlgds"));
    TGeoDBEntry undated = db.GetEntry(2);
    // A DateTime of -9999 is written into the metadata as "date unknown".
    undated.DateTime = -9999;
    db.UpdateEntryRecord(2, undated);
    select.Selections.push_back({1, 2});
    prompt.AnswerFolder(dbs / "out");
    fs::create_directories(dbs / "out");
    EXPECT_EQ(admin->ExportDocuments(), 2);
    // The blank in "Beach 1.jpg" becomes "_" in the file name, while the metadata keeps the stored
    // name; the metadata file is the stem followed by "_tvmeta.xml".
    EXPECT_EQ(ReadBytes(dbs / "out/Beach_1.jpg"), std::string(32, 'x'));
    const std::string meta = ReadBytes(dbs / "out/Beach_1_tvmeta.xml");
    EXPECT_NE(meta.find("<tv_orgfname>Beach 1.jpg</tv_orgfname>\r\n"), std::string::npos) << meta;
    EXPECT_NE(meta.find("<tv_itemkind>btPhoto</tv_itemkind>"), std::string::npos);
    EXPECT_NE(ReadBytes(dbs / "out/Undated_tvmeta.xml").find("<tv_dtcreation>date unknown</tv_dtcreation>"),
              std::string::npos);
}

TEST_F(AdminTest, ExportNeverOverwritesItsOwnFilesOrFollowsALink) {
    // "a b.jpg" becomes "a_b.jpg", the same as the second entry's name, and out/c.jpg is a link to
    // a file outside the folder.
    MakeDatabase(dbs / "clash", {{"a b.jpg", 3}, {"a_b.jpg", 3}, {"c.jpg", 3}});
    ASSERT_TRUE(admin->OpenFile(dbs / "clash.kvlgds"));
    fs::create_directories(dbs / "out");
    WriteBytes(dbs / "victim", "mine");
    fs::create_symlink(dbs / "victim", dbs / "out/c.jpg");
    select.Selections.push_back({1, 2, 3});
    prompt.AnswerFolder(dbs / "out");
    // Two of the three are written, the linked file keeps "mine", and the closing message names
    // "a_b.jpg".
    EXPECT_EQ(admin->ExportDocuments(), 2);
    EXPECT_EQ(ReadBytes(dbs / "victim"), "mine");
    EXPECT_NE(prompt.MessageTexts().back().find("a_b.jpg"), std::string::npos) << prompt.MessageTexts().back();
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

TEST_F(AdminTest, SavingUnderAnExistingNameAsksToReplace) {
    MakeDatabase(dbs / "save", {{"alps", 1}, {"coast", 1}, {"harbour", 3}});
    ASSERT_TRUE(admin->OpenFile(dbs / "save.kvlgds"));
    // Entries 1 and 2 are maps of kind 1, matching the request's kind; "harbour" is a photo.
    TEntryNameRequest request{&db, "Store map", "Untitled_Map", 1};

    select.Names = {std::string("new one")};
    auto name = AskNameForSave(select, prompt, bf, request);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->Name, "new one");
    EXPECT_EQ(name->Existing, 0);

    // Names are matched ignoring case: "ALPS" finds entry 1, No asks for a name again, and Yes on
    // "coast" returns its entry number 2.
    select.Names = {std::string("ALPS"), std::string("coast")};
    prompt.AnswerMessage(mrNo).AnswerMessage(mrYes);
    name = AskNameForSave(select, prompt, bf, request);
    ASSERT_TRUE(name) << "No: asked again; Yes: replace";
    EXPECT_EQ(name->Name, "coast");
    EXPECT_EQ(name->Existing, 2);

    // A photo of that name is no map to replace: no question, a new entry.
    select.Names = {std::string("harbour")};
    const size_t asked = prompt.MessageTexts().size();
    name = AskNameForSave(select, prompt, bf, request);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->Existing, 0);
    EXPECT_EQ(prompt.MessageTexts().size(), asked);

    select.Names = {std::string("alps")};
    // Cancel at the replace question, or no name at all, gives no result.
    prompt.AnswerMessage(mrCancel);
    EXPECT_FALSE(AskNameForSave(select, prompt, bf, request));
    select.Names = {std::nullopt};
    EXPECT_FALSE(AskNameForSave(select, prompt, bf, request));
}

TEST(SaveParameters, ValuesByKey) {
    const std::string p = "ext=\"kvlgds\" filter=\"Velmora Databases|*.kvlgds\" caption=\"Name it\"";
    // Keys are matched ignoring case, a missing key gives "", and "myext" is not taken for "ext".
    EXPECT_EQ(SaveParameter(p, "EXT"), "kvlgds");
    EXPECT_EQ(SaveParameter(p, "filter"), "Velmora Databases|*.kvlgds");
    EXPECT_EQ(SaveParameter(p, "caption"), "Name it");
    EXPECT_EQ(SaveParameter(p, "initialdir"), "");
    EXPECT_EQ(SaveParameter("myext=\"a\" ext=\"b\"", "ext"), "b");
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

fs::path CameraPhoto() {
    // A non-empty environment variable overrides the built-in data folder.
    if (const char* env = std::getenv("VELMORA_SHARED_DATA"); env && *env)
        return fs::path(env) / "exif" / "exiftool__Canon.jpg";
    return fs::path(VELMORA_SHARED_DATA) / "exif" / "exiftool__Canon.jpg";
}

// Export Documents with positions: the choice is asked after the folder and
// kept for next time; placed photos get their position, unplaced ones are
// written as stored, a payload exiv2 can't write into is named, and a
// cancelled choice writes nothing.
TEST_F(AdminTest, ExportWritesPositionsAsChosen) {
    // Skipped when the sample photo is not there, since the position checks need a real JPEG.
    if (!fs::exists(CameraPhoto())) GTEST_SKIP() << "no sample photo " << CameraPhoto();
    const std::string jpeg = ReadBytes(CameraPhoto());
    {
        TGeoDB other("Other");
        other.SetDBName(dbs / "gps");
        other.SetRevision(2);
        const auto add = [&](const std::string& name, const std::string& bytes, float lat, float lon, float alt) {
            TMemoryStream stream;
            stream.Data.assign(bytes.begin(), bytes.end());
            TEntryFields fields;
            fields.Tag = btPhoto;
            fields.LowLat = lat;
            fields.LowLong = lon;
            fields.Altitude = alt;
            other.AddBlobFromStream(name, stream, fields, TBlobHeader{});
        };
        add("placed.jpg", jpeg, -33.8568f, 151.2153f, -12.5f);
        add("unplaced.jpg", jpeg, 0, 0, 0);
        // 32 'x' bytes with a position: not a JPEG, so writing its position fails and the photo is
        // named.
        add("junk.jpg", std::string(32, 'x'), 10, 20, 0);
    }
    ASSERT_TRUE(admin->OpenFile(dbs / "gps.kvlgds"));
    std::vector<TPositionExport> offered;
    std::optional<TPositionExport> answer;
    // Records the choice offered each time and returns whatever the test set in `answer`.
    const auto ask = [&](TPositionExport last) {
        offered.push_back(last);
        return answer;
    };

    // Cancelled at the choice: nothing written.
    fs::create_directories(dbs / "none");
    select.Selections.push_back({1, 2, 3});
    prompt.AnswerFolder(dbs / "none");
    answer = std::nullopt;
    // Cancelled after the folder was chosen: 0, and the folder stays empty.
    EXPECT_EQ(admin->ExportDocuments(ask), 0);
    EXPECT_TRUE(fs::is_empty(dbs / "none"));

    fs::create_directories(dbs / "exif");
    select.Selections.push_back({1, 2, 3});
    prompt.AnswerFolder(dbs / "exif");
    answer = TPositionExport::ExifTags;
    const size_t before = prompt.MessageTexts().size();
    // All three count as exported, including the one whose position could not be written.
    EXPECT_EQ(admin->ExportDocuments(ask), 3);
    TPhotoTags tags;
    std::string error;
    ASSERT_TRUE(ReadPhotoTags(dbs / "exif/placed.jpg", tags, &error)) << error;
    ASSERT_TRUE(tags.Gps);
    EXPECT_NEAR(tags.Gps->Lat, -33.8568, 1e-5);
    EXPECT_NEAR(tags.Gps->Long, 151.2153, 1e-5);
    EXPECT_NEAR(tags.Gps->Altitude.value_or(0), -12.5, 0.01);
    EXPECT_EQ(ReadBytes(dbs / "exif/unplaced.jpg"), jpeg) << "a photo without position is written as stored";
    std::vector<std::string> texts = prompt.MessageTexts();
    // Messages from before this export are dropped, which leaves the summary and the failure
    // notice.
    texts.erase(texts.begin(), texts.begin() + static_cast<long>(before));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("\nThe position of one photo was written into its EXIF GPS tags."), std::string::npos)
        << texts[0];
    EXPECT_NE(texts[1].find("junk.jpg"), std::string::npos) << "the photo whose position failed is named";

    fs::create_directories(dbs / "xmp");
    select.Selections.push_back({1, 2});
    prompt.AnswerFolder(dbs / "xmp");
    answer = TPositionExport::XmpSidecar;
    EXPECT_EQ(admin->ExportDocuments(ask), 2);
    // A sidecar export writes the photo unchanged and puts the position in "placed.jpg.xmp"; the
    // unplaced photo gets no sidecar.
    EXPECT_EQ(ReadBytes(dbs / "xmp/placed.jpg"), jpeg) << "the sidecar leaves the photo alone";
    ASSERT_TRUE(ReadPhotoTags(dbs / "xmp/placed.jpg.xmp", tags, &error)) << error;
    ASSERT_TRUE(tags.Gps);
    EXPECT_NEAR(tags.Gps->Lat, -33.8568, 1e-5);
    EXPECT_FALSE(fs::exists(dbs / "xmp/unplaced.jpg.xmp"));

    // First None, with no earlier choice; None again, because the cancelled run kept nothing; then
    // ExifTags from the run before.
    EXPECT_EQ(offered, (std::vector<TPositionExport>{TPositionExport::None, TPositionExport::None,
                                                     TPositionExport::ExifTags}))
        << "the last choice is offered; a cancelled one is not kept";
}

}  // namespace
}  // namespace velmora::test
