// Deleting documents: what goes along with a chosen document, what is
// refused with a message, and that cascades hit the right entries although
// every deletion moves the last entry to a new number.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "CatalogueFixture.h"
#include "DocumentDeletion.h"
#include "DocumentNames.h"
#include "ScriptedPrompt.h"
#include "TBabelfish2000.h"

namespace velmora::test {
namespace {

// Builds a calibration document whose map attribute is `map`; deletion reads that attribute to
// find which map image goes along.
std::string Calibration(const std::string& map) {
    return "<?xml version=\"1.0\"?>\r\n\r\n<!-- TGeoMap Calibration / KVL Component Suite -->\r\n"
           "<geomap sig=\"KVLCSuite\" vers=\"1.0\" id=\"myDataID\" model=\"biquadraticpn\" map=\"" +
           map + "\" caption=\"Alps\">\r\n<corners>\r\n[47.00000,10.00000] </corners>\r\n</geomap>\r\n";
}

// Each test gets its own database, scripted prompt and translator; the translator holds just the
// three messages deletion may show, each with %1% taking the document name, as in "thumbnail
// thumbnail_00000042.jpg".
struct DocumentDeletion : ::testing::Test {
    std::unique_ptr<TCatalogueDB> c = std::make_unique<TCatalogueDB>();
    TScriptedPrompt prompt;
    TBabelfish2000 bf{"Velmora"};

    DocumentDeletion() {
        bf.LoadTranslations(
            "[MSG_MUSTNOT_DEL_THUMBNAIL]=thumbnail <%1%>|$$"
            "[MSG_MUSTNOT_DEL_ORIGPHOT]=original <%1%>|$$"
            "[MSG_DELETE_MAPIMG_ASWELL]=image <%1%>?|$$");
    }

    // Replaces database and prompt, so each loop case starts from an empty collection whose
    // ItemIds begin again and whose prompt holds no recorded questions or queued answers.
    void Fresh() {
        c = std::make_unique<TCatalogueDB>();
        prompt = TScriptedPrompt{};
    }

    // Photos 42 (with thumbnail and original) and 43 (thumbnail only), a map
    // and documents of other kinds.
    void FillCollection() {
        // Uses up ItemIds so that P.jpg gets 42 and Q.jpg 43, the numbers in the thumbnail and
        // original names that tie those documents to their photos.
        c->SkipItemIdsTo(42);
        c->Add("P.jpg", btPhoto);
        c->Add("Q.jpg", btPhoto);
        c->Add("thumbnail_00000042.jpg", btThumbnail);
        c->Add("thumbnail_00000043.jpg", btThumbnail);
        c->Add("original_00000042.jpg", btPhotoOrg);
        // The calibration names alps.jpg through a Windows path; only its last component is
        // compared with entry names.
        c->Add("alps.xml", btMapCal, Calibration("C:\\maps\\alps.jpg"));
        c->Add("alps.jpg", btMapImg);
        c->Add("track", btPositionData);
        // A polygon tagged like a photo: the tag alone does not make it a document that can be
        // deleted, as the "Danube" case shows.
        c->AddPolygon("Danube", btPhoto);
        c->Add("filter", btImportFilter);
        c->Add("show", btSlideShow);
    }

    // All names are turned into entry numbers before the call, because each deletion moves the
    // last entry to the deleted one's number and later lookups would see a changed database.
    TDeleteResult DeleteNamed(const std::vector<std::string>& names, const TDeleteOptions& options = {}) {
        std::vector<int> numbers;
        for (const auto& name : names) numbers.push_back(c->Number(name));
        return DeleteEntries(*c->db, numbers, prompt, bf, options);
    }
};

TEST_F(DocumentDeletion, RulesByKind) {
    struct TCase {
        std::vector<std::string> chosen;
        std::multiset<std::string> gone;
        std::vector<std::string> messages;
    };
    // Each case lists the chosen names, the names expected gone (a multiset, as names may repeat)
    // and the prompt messages in the order shown.
    const TCase cases[] = {
        {{"P.jpg"}, {"P.jpg", "thumbnail_00000042.jpg", "original_00000042.jpg"}, {}},
        {{"Q.jpg"}, {"Q.jpg", "thumbnail_00000043.jpg"}, {}},
        {{"thumbnail_00000042.jpg"}, {}, {"thumbnail thumbnail_00000042.jpg"}},
        {{"original_00000042.jpg"}, {}, {"original original_00000042.jpg"}},
        {{"alps.xml"}, {"alps.xml", "alps.jpg"}, {}},
        {{"alps.jpg"}, {"alps.jpg"}, {}},
        {{"track"}, {"track"}, {}},
        {{"filter", "show"}, {"filter", "show"}, {}},
        {{"Danube"}, {}, {}},  // not a BLOB entry
        {{"P.jpg", "Q.jpg", "thumbnail_00000043.jpg"},
         {"P.jpg", "Q.jpg", "thumbnail_00000042.jpg", "thumbnail_00000043.jpg", "original_00000042.jpg"},
         {"thumbnail thumbnail_00000043.jpg"}},  // chosen alone first, then taken along with its photo
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.chosen.front());
        Fresh();
        FillCollection();
        const auto before = c->NameSet();
        const TDeleteResult result = DeleteNamed(k.chosen);

        std::multiset<std::string> gone;
        for (const auto& d : result.Deleted) gone.insert(d.Name);
        EXPECT_EQ(gone, k.gone);
        // The expected remainder is the starting set minus exactly one entry per gone name.
        std::multiset<std::string> expected = before;
        for (const auto& name : k.gone) expected.erase(expected.find(name));
        EXPECT_EQ(c->NameSet(), expected);
        EXPECT_EQ(prompt.MessageTexts(), k.messages);
        // Reopening reads the database back from the file system, so the deletions must have been
        // stored, not just held in memory.
        c->Reopen();
        EXPECT_EQ(c->NameSet(), expected) << "after reopening";
    }
}

// Deleting the last photo moves no entry; its thumbnail, deleted next, moves
// a still-chosen entry from the end into its own place.
TEST_F(DocumentDeletion, ChosenEntryMovedByACascadeIsStillDeleted) {
    // Entries 1 to 4 get ItemIds 7 to 10, so the photo's ItemId 10 matches the thumbnail's name.
    c->SkipItemIdsTo(7);
    c->Add("thumbnail_00000010.jpg", btThumbnail);       // 1
    c->Add("keep", btPositionData);                      // 2
    c->Add("chosen", btPositionData);                    // 3
    const int32_t photo = c->Add("photo.jpg", btPhoto);  // 4
    ASSERT_EQ(photo, 10);
    // Entries 3 and 4 are chosen; Deleted lists the photo, then its thumbnail as a cascade, then
    // "chosen", which by then sits at number 1.
    const TDeleteResult result = DeleteEntries(*c->db, {3, 4}, prompt, bf);
    EXPECT_EQ(c->Names(), std::vector<std::string>{"keep"});
    ASSERT_EQ(result.Deleted.size(), 3u);
    EXPECT_TRUE(result.Deleted[1].Cascaded);
    EXPECT_FALSE(result.Deleted[2].Cascaded);
    EXPECT_EQ(result.Deleted[2].Name, "chosen");
}

// The image is the last entry: deleting the calibration moves it into the
// calibration's place before it is looked for.
TEST_F(DocumentDeletion, MapImageMovedByTheCalibrationsDeletion) {
    c->Add("alps.xml", btMapCal, Calibration("/maps/alps.jpg"));
    c->Add("other", btPositionData);
    c->Add("alps.jpg", btMapImg);
    DeleteNamed({"alps.xml"});
    EXPECT_EQ(c->Names(), std::vector<std::string>{"other"});
}

// Runs once with each answer; in both runs the image is released first and then asked about
// exactly once.
TEST_F(DocumentDeletion, MapImageAskedAboutWhenTheCallerWantsIt) {
    for (int answer : {mrYes, mrNo}) {
        Fresh();
        c->Add("alps.xml", btMapCal, Calibration("C:\\maps\\alps.jpg"));
        c->Add("alps.jpg", btMapImg);
        std::vector<std::string> released;
        TDeleteOptions options;
        options.AskBeforeMapImage = true;
        // Checks inside the callback that no question has been asked yet, so the release must come
        // before the prompt.
        options.ReleaseMapImage = [&](const std::string& name) {
            released.push_back(name);
            EXPECT_TRUE(prompt.Asked().empty()) << "released before the question";
        };
        // Queues the answer the prompt gives to its next message.
        prompt.AnswerMessage(answer);
        DeleteNamed({"alps.xml"}, options);
        ASSERT_EQ(prompt.Asked().size(), 1u);
        EXPECT_EQ(prompt.Asked()[0].Message.Text, "image alps.jpg?");
        EXPECT_EQ(prompt.Asked()[0].Message.Type, mtConfirmation);
        EXPECT_EQ(prompt.Asked()[0].Message.Buttons, (TMsgDlgButtons{mbYes, mbNo}));
        EXPECT_EQ(released, std::vector<std::string>{"alps.jpg"});
        // Only a yes deletes the image; with no it stays, although it was released.
        EXPECT_EQ(c->Names(),
                  answer == mrYes ? std::vector<std::string>{} : std::vector<std::string>{"alps.jpg"});
    }
}

// A calibration takes only a map image along, and only the one it names.
TEST_F(DocumentDeletion, CalibrationTakesOnlyItsMapImage) {
    struct TCase {
        std::string content;
        std::vector<std::string> left;
    };
    // Each case gives the calibration's content and the sorted names that must remain; only a
    // calibration naming an existing map image takes one along.
    const TCase cases[] = {
        // A photo of the same name comes first in the database.
        {Calibration("alps.jpg"), {"alps.jpg", "other.jpg"}},
        {Calibration(""), {"alps.jpg", "alps.jpg", "other.jpg"}},
        {"not a calibration", {"alps.jpg", "alps.jpg", "other.jpg"}},
        {Calibration("missing.jpg"), {"alps.jpg", "alps.jpg", "other.jpg"}},
    };
    for (const TCase& k : cases) {
        Fresh();
        c->Add("alps.jpg", btPhoto);
        c->Add("cal", btMapCal, k.content);
        // Same name as the photo at number 1, so a lookup by name alone would hit the photo.
        c->Add("alps.jpg", btMapImg);
        c->Add("other.jpg", btMapImg);
        DeleteNamed({"cal"});
        std::vector<std::string> left = c->Names();
        // Sorted, since deletions move entries and so change the order Names returns.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, k.left) << k.content;
        EXPECT_NE(c->Number("alps.jpg"), 0);
        // In every case the photo named alps.jpg survives with its kind.
        EXPECT_EQ(c->db->GetEntry(c->Number("alps.jpg")).Tag, btPhoto) << k.content;
    }
}

// The payload of a damaged calibration can't be read: the calibration can
// still be deleted, and no image goes with it.
TEST_F(DocumentDeletion, DamagedCalibrationIsDeletedAlone) {
    c->Add("alps.jpg", btMapImg);
    c->Add("alps.xml", btMapCal, Calibration("alps.jpg"));
    // The data file beside the index, with the .kvlgdd extension; cutting its last ten bytes
    // damages the calibration's payload, the last one written.
    auto& data = c->fs.Contents(std::string("/db/catalogue.kvlgdd"));
    data.resize(data.size() - 10);
    DeleteNamed({"alps.xml"});
    EXPECT_EQ(c->Names(), std::vector<std::string>{"alps.jpg"});
}

// Deletes by ItemId: photo 42 takes its thumbnail and original along, so the original's ItemId and
// the never-used 9999 are gone by their turn and are passed over with no refusal or message.
TEST_F(DocumentDeletion, ItemIdsGoneBeforeTheirTurnAreSkipped) {
    FillCollection();
    const int32_t photo = 42, original = c->db->GetEntry(c->Number("original_00000042.jpg")).ItemId;
    const TDeleteResult result = DeleteDocuments(*c->db, {photo, original, 9999}, prompt, bf);
    EXPECT_EQ(result.Deleted.size(), 3u);
    EXPECT_TRUE(result.Refused.empty());
    EXPECT_TRUE(prompt.MessageTexts().empty());
    // A photo was among the deleted, so the result reports photos changed.
    EXPECT_TRUE(result.PhotosChanged());
}

TEST_F(DocumentDeletion, MessagesOfTheShippedLanguageFiles) {
    for (const char* file : {"velmora.language.english", "velmora.language.deutsch"}) {
        SCOPED_TRACE(file);
        // Three parent_path steps lead from this file up to the project root, whose data folder
        // holds the language files.
        const auto root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
        std::ifstream in(root / "data" / file, std::ios::binary);
        ASSERT_TRUE(in) << "language file missing";
        TBabelfish2000 shipped("Velmora");
        shipped.LoadTranslations(in);
        for (const char* key :
             {kMsgDeleteMapImageAsWell, kMsgMustNotDeleteThumbnail, kMsgMustNotDeleteOriginal}) {
            // Each shipped message must put its one argument into the text, or the user would not
            // see which document is meant.
            const std::string text = shipped.Translate(key, {"NAME.jpg"});
            EXPECT_NE(text.find("NAME.jpg"), std::string::npos) << key << ": " << text;
        }
    }
}

}  // namespace
}  // namespace velmora::test
