/*
 * Tests BuildKeywordIndex on a TGeoDB backed by an in-memory file system. The build indexes each
 * photo's keywords, else its caption, else its file name, and skips thumbnails and originals. It
 * stores the configuration and the three index files back into the database as system entries,
 * which LoadKeywordIndex turns into a TIndex. Configuration problems are reported in the build
 * result.
 */
#include <gtest/gtest.h>

#include "BlobHeaderFields.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "IndexConfiguration.h"
#include "IndexFixture.h"
#include "KVL_GeoDB.h"
#include "KeywordIndexBuild.h"
#include "KeywordQuery.h"
#include "MemFileSystem.h"

namespace velmora::test {
namespace {

class DatabaseIndex : public ::testing::Test {
protected:
    void SetUp() override { db.SetDBName("/db/index.kvlgds"); }
    // Adds a one-byte blob whose header carries the given keywords and caption, and returns the
    // new entry's item id.
    int32_t Add(const std::string& name, int32_t kind, const std::string& keywords, const std::string& caption = "") {
        TBlobHeaderFields f;
        f.Keywords = keywords;
        f.Caption = caption;
        TEntryFields e;
        e.Tag = kind;
        TMemoryStream s;
        s.Data = {1};
        return db.GetEntry(db.AddBlobFromStream(name, s, e, BuildBlobHeader(f))).ItemId;
    }
    TKeywordIndexResult Build(const std::optional<std::string>& configuration = std::nullopt) {
        return BuildKeywordIndex({db, work.Dir(), home.Dir(), 45000.5, {}, {}}, configuration);
    }
    int Count(std::string_view name) {
        int count = 0;
        // Counts entries with exactly this name, so a rebuild can be shown to replace its entries
        // instead of adding new ones.
        for (int n = 1; n <= db.NumEntries(); ++n) count += db.GetEntry(n).Name == name;
        return count;
    }
    TMemFileSystem fs;
    TGeoDB db{"GeoDB1", fs};
    TIndexFolder work, home;
};

TEST_F(DatabaseIndex, ADatabaseWithoutIndexFilesHasNoIndex) {
    Add("a.jpg", btPhoto, "Wien");
    EXPECT_EQ(LoadKeywordIndex(db, work.Dir()), nullptr);
}

TEST_F(DatabaseIndex, BuildStoresTheConfigurationAndTheThreeFiles) {
    // "Wien; Stephansdom" yields two keywords, while "Lake shore" stays one keyword with its
    // blank. The entry with neither keywords nor caption is indexed by its file name. Progress
    // reaches 3 because the thumbnail and the original are not counted.
    const int32_t wien = Add("wien.jpg", btPhoto, "Wien; Stephansdom", "Cathedral");
    const int32_t untitled = Add("untitled.jpg", btPhoto, "", "");
    Add("captioned.jpg", btPhoto, "", "Lake shore");
    Add("thumbnail_00000001.jpg", btThumbnail, "Wien");
    Add("original_00000001.jpg", btPhotoOrg, "Wien");
    std::vector<int> progress;
    TKeywordIndexContext context{db, work.Dir(), home.Dir(), 45000.5, [&](int done, int) { progress.push_back(done); },
                                 {}};
    const TKeywordIndexResult result = BuildKeywordIndex(context);
    EXPECT_TRUE(result.ConfigurationAdded);
    EXPECT_EQ(result.Documents, 3);
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(result.ConfigurationErrorLine, 0);

    const struct {
        std::string_view name;
        const char* caption;
    } entries[] = {{kIndexConfigName, "Index Configuration"},
                   {kIndexDataName, "Index Data"},
                   {kIndexDocumentsName, "Index URLs"},
                   {kIndexKeywordsName, "Index Keywords"}};
    for (const auto& e : entries) {
        const int n = FindDocument(db, e.name, btSystem);
        ASSERT_GT(n, 0) << e.name;
        TBlobHeader h;
        db.ReadBlobHeader(n, h);
        EXPECT_EQ(Caption(h), e.caption);
    }

    std::unique_ptr<TIndex> index = LoadKeywordIndex(db, work.Dir());
    ASSERT_NE(index, nullptr);
    // The expected order ignores letter case: "Lake shore" before "Stephansdom" before
    // "untitled.jpg" before "Wien".
    EXPECT_EQ(AllKeywords(*index), (std::vector<std::string>{"Lake shore", "Stephansdom", "untitled.jpg", "Wien"}));
    const std::vector<TReference> refs = QueryReferences(*index, {"wien"});
    ASSERT_EQ(refs.size(), 1u) << "thumbnails and originals are not indexed";
    EXPECT_EQ(refs[0].Document, ItemIdText(wien));
    // The description is the caption, or the file name in brackets when there is no caption, as
    // the "[untitled.jpg]" check below shows.
    EXPECT_EQ(refs[0].Description, "Cathedral");
    EXPECT_EQ(QueryReferences(*index, {"untitled.jpg"}).at(0).Description, "[untitled.jpg]");
    EXPECT_EQ(QueryReferences(*index, {"untitled.jpg"}).at(0).Document, ItemIdText(untitled));
}

TEST_F(DatabaseIndex, ARebuildReplacesTheEntriesAndKeepsTheConfiguration) {
    Add("a.jpg", btPhoto, "Alpha");
    // The configuration passed to the first build is stored. Its "/addmetainfo=.*,caption" line
    // makes captions the indexed text.
    Build(std::string("/NoSeparators\n/AddSeparators=3B\n/addmetainfo=.*,caption\n"));
    Add("b.jpg", btPhoto, "Beta", "Bravo caption");
    // No configuration is passed this time, so the stored one runs again. That leaves only b.jpg's
    // caption, because a.jpg has none.
    const TKeywordIndexResult again = Build();
    EXPECT_FALSE(again.ConfigurationAdded);
    for (std::string_view name : {kIndexConfigName, kIndexDataName, kIndexDocumentsName, kIndexKeywordsName})
        EXPECT_EQ(Count(name), 1) << name;
    std::unique_ptr<TIndex> index = LoadKeywordIndex(db, work.Dir());
    EXPECT_EQ(AllKeywords(*index), std::vector<std::string>{"Bravo caption"}) << "the stored configuration ran";
}

TEST_F(DatabaseIndex, ConfigurationProblemsAreReported) {
    Add("a.jpg", btPhoto, "Wien");
    TIndexFolder outside;
    outside.Write("words.txt", "wien\n");
    home.Write("stop.txt", "^stop$\n");
    const std::string configuration = std::string(kDefaultIndexConfiguration) + "/stopwords\r\n/stopwords=" +
                                      outside.Dir() + "words.txt\r\n/synonyms\r\nRom->Roma\r\nWien->Vienna\r\n";
    const TKeywordIndexResult result = Build(configuration);
    EXPECT_EQ(result.ConfigurationErrorLine, 11);
    EXPECT_EQ(result.RefusedFiles, std::vector<std::string>{outside.Dir() + "words.txt"});
    ASSERT_EQ(result.FailedSynonyms.size(), 1u);
    // The translator receives a message key and its parameters; here it joins the key with the
    // first parameter.
    const auto tr = [](std::string_view key, const std::vector<std::string>& p) {
        return std::string(key) + ":" + p.at(0);
    };
    EXPECT_EQ(SynonymErrorLines(result.FailedSynonyms, tr),
              std::vector<std::string>{"MSG_INDEX_TARGET_MISSING:Rom"});
    EXPECT_EQ(AllKeywords(*LoadKeywordIndex(db, work.Dir())), (std::vector<std::string>{"Vienna", "Wien"}));
    // A pattern the matcher rejects ends the build with the matcher's exception. The single data
    // entry afterwards shows that the earlier build's entries are still there once.
    EXPECT_THROW(Build(std::string("/addmetainfo=*a,indexkwd")), EKVLStringlError)
        << "a bad pattern is the matcher's error";
    EXPECT_EQ(Count(kIndexDataName), 1);
}

}  // namespace
}  // namespace velmora::test
