/*
 * Checks the keyword index through its public calls: each fixture test opens a fresh index in its
 * own folder, adds documents as plain text and reads back keywords, reference blocks, search hits
 * and query results with the fixture helpers. Reopening resets the settings, so they are set after
 * OpenIndex.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "IndexFixture.h"
#include "KeywordQuery.h"

namespace velmora::test {
namespace {

// Zero-padded eight-digit document name, e.g. 32 gives "00000032".
std::string DocName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "%08d", i);
    return name;
}

class Index : public ::testing::Test {
protected:
    // Written once at the first lookup: the tests add many documents.
    void SetUp() override {
        index.OpenIndex(folder / "tv_index", "Index");
        index.SetLazyWrite(true);
    }
    // Declared before index, so the index is destroyed first while the folder object still exists.
    TIndexFolder folder;
    TIndex index;
};

TEST_F(Index, OpenCreatesEmptyFilesAndResetsSettings) {
    for (const char* ext : {".ixk", ".ixd", ".ixu"})
        EXPECT_TRUE(std::filesystem::exists(folder / (std::string("tv_index") + ext))) << ext;
    index.SetMinKeywordLength(5);
    index.Settings().OmitHtmlTags = true;
    index.OpenIndex(folder / "tv_index", "Index");
    EXPECT_EQ(index.Settings().MinKeywordLength, 1);
    EXPECT_FALSE(index.Settings().OmitHtmlTags);
    EXPECT_EQ(index.KeywordCount(), 0);
    // Keyword positions count from 1; on an empty index even position 1 is empty.
    EXPECT_EQ(index.KeywordAt(1), "");
}

TEST_F(Index, The32ndDocumentOfAKeywordOpensASecondBlock) {
    for (int i = 1; i <= 32; ++i) index.AddDocumentText(DocName(i), 0, "", "common word" + std::to_string(i));
    // The lookup ignores case and yields the number of the keyword's first block.
    const int32_t first = *index.FindKeyword("COMMON");
    const TIndexData d = LoadIndexData(index.Paths());
    const TReferenceBlock& block = d.Blocks[size_t(first)];
    // A block holds 31 document records, so the 32nd document opens a chained block; Next of -1
    // ends the chain.
    EXPECT_EQ(block.Count, 31);
    ASSERT_NE(block.Next, -1);
    EXPECT_EQ(d.Blocks[size_t(block.Next)].Count, 1);
    EXPECT_EQ(d.Blocks[size_t(block.Next)].Next, -1);
    EXPECT_EQ(d.Blocks[size_t(block.Next)].Documents[0], 31) << "the 32nd document record";
    const auto refs = RefsOf(index, "common");
    ASSERT_EQ(refs.size(), 32u);
    EXPECT_EQ(refs.back().first, DocName(32));
    // common plus word1 to word32.
    EXPECT_EQ(index.KeywordCount(), 33);
}

TEST_F(Index, SynonymsShareTheReferencesOfTheirTarget) {
    index.AddDocumentText("00000001", 0, "Cathedral", "Wien Stephansdom");
    std::vector<TSynonymRow> rows{{"Vienna", "Wien", 9}, {"Wien", "Vienna", 9}, {"Roma", "Rom", 9}, {" ", "Wien", 9}};
    index.AddSynonyms(rows);
    // 0 adds the synonym; -1 means the name already is a keyword; -2 means a missing target or a
    // name that trims to nothing.
    EXPECT_EQ(rows[0].Result, 0);
    EXPECT_EQ(rows[1].Result, -1) << "Wien is already a keyword";
    EXPECT_EQ(rows[2].Result, -2) << "the target Rom does not exist";
    EXPECT_EQ(rows[3].Result, -2) << "no empty keyword";
    EXPECT_EQ(AllKeywords(index), (std::vector<std::string>{"Stephansdom", "Vienna", "Wien"}));
    EXPECT_EQ(index.FindKeyword("vienna"), index.FindKeyword("wien"));
    // A later document with the synonym joins the shared chain once.
    index.AddDocumentText("00000002", 0, "", "Vienna wien");
    EXPECT_EQ(RefsOf(index, "Wien").size(), 2u);
}

TEST_F(Index, LazyWriteWritesEachFileOnceAtTheEnd) {
    index.SetLazyWrite(false);
    index.AddDocumentText("d1", 0, "", "before");
    const std::string before = folder.Read("tv_index.ixk");
    index.SetLazyWrite(true);
    index.AddDocumentText("d2", 0, "", "after");
    EXPECT_EQ(folder.Read("tv_index.ixk"), before);
    index.SetLazyWrite(false);
    // Switching lazy writing off flushes; the file then holds exactly two fixed-size keyword
    // records.
    EXPECT_EQ(folder.Read("tv_index.ixk").size(), 2 * kKeywordRecordSize);
}

TEST_F(Index, SearchListsPrefixMatchesFirstAndAtMost250) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "xab" + std::to_string(1000 + i) + " ";
    text += "abacus abz cab ab";
    index.AddDocumentText("d", 0, "", text);
    ASSERT_EQ(index.SearchKeywords("AB"), 250);
    EXPECT_EQ(index.SearchResult(0), "AB");
    EXPECT_EQ(index.SearchResult(1), "ab");
    EXPECT_EQ(index.SearchResult(2), "abacus");
    EXPECT_EQ(index.SearchResult(3), "abz");
    EXPECT_EQ(index.SearchResult(4), "cab") << "place 2 before place 3; equal places in index order";
    EXPECT_EQ(index.SearchResult(5), "xab1000");
    // Hits 1 to 4 are ab, abacus, abz and cab, so hit 250 is xab(1000 + 250 - 5) = xab1245; entry
    // 0 echoes the search text.
    EXPECT_EQ(index.SearchResult(250), "xab1245");
    EXPECT_EQ(index.SearchResult(251), "");
    // b12 occurs only in xab1200 to xab1299.
    EXPECT_EQ(index.SearchKeywords("b12"), 100);
    EXPECT_EQ(index.SearchKeywords("nothing"), 0);
    EXPECT_EQ(index.SearchKeywords(""), 0);
}

TEST_F(Index, KeywordAtReadsThroughItsCacheAcrossTheWholeFile) {
    std::string text;
    for (int i = 0; i < 45; ++i) text += "k" + std::to_string(100 + i) + " ";
    index.AddDocumentText("d", 0, "", text);
    ASSERT_EQ(index.KeywordCount(), 45);
    // Keywords sort, so position n is k(99 + n); these jumps make successive reads fall far apart
    // in the file.
    EXPECT_EQ(index.KeywordAt(45), "k144");
    EXPECT_EQ(index.KeywordAt(1), "k100");
    EXPECT_EQ(index.KeywordAt(21), "k120");
    EXPECT_EQ(index.KeywordAt(20), "k119");
    EXPECT_EQ(index.KeywordAt(46), "");
    EXPECT_EQ(index.KeywordAt(0), "");
    // a0 sorts before k100 and shifts every position.
    index.AddDocumentText("e", 0, "", "a0");
    EXPECT_EQ(index.KeywordAt(1), "a0") << "a change of the files empties the cache";
}

TEST_F(Index, NextReferenceFollowsTheChainAndStops) {
    // 70 documents fill three blocks: 31 + 31 + 8.
    for (int i = 1; i <= 70; ++i) index.AddDocumentText(DocName(i), 0, "desc" + std::to_string(i), "tree");
    const auto refs = RefsOf(index, "Tree");
    ASSERT_EQ(refs.size(), 70u);
    for (int i = 0; i < 70; ++i) EXPECT_EQ(refs[size_t(i)].first, DocName(i + 1));
    TReference r;
    // Neither an empty nor an unknown keyword yields a reference, also after a failed call.
    EXPECT_FALSE(index.NextReference("", r));
    EXPECT_FALSE(index.NextReference("missing", r));
    EXPECT_FALSE(index.NextReference("", r));
}

TEST_F(Index, QueriesNarrowByEveryKeyword) {
    index.AddDocumentText("00000001", 0, "St. Stephen", "Wien Stephansdom");
    index.AddDocumentText("00000002", 0, "Prater", "Wien Prater");
    index.AddDocumentText("00000003", 0, "Salzburg", "Salzburg Dom");
    const auto names = [&](const TKeywordQuery& q) {
        std::vector<std::string> out;
        for (const TReference& r : QueryReferences(index, q)) out.push_back(r.Document);
        return out;
    };
    EXPECT_EQ(names({"Wien"}), (std::vector<std::string>{"00000001", "00000002"}));
    // Hits are the documents holding every keyword, matched without case.
    EXPECT_EQ(names({"Wien", "stephansdom"}), std::vector<std::string>{"00000001"});
    EXPECT_TRUE(names({"Prater", "Salzburg"}).empty()) << "no common document";
    EXPECT_TRUE(names({"Wien", "nothing"}).empty());
    EXPECT_EQ(QueryReferences(index, {"Prater"}).front().Description, "Prater");
}

TEST(KeywordQuery, ClicksBuildTheQuery) {
    const struct {
        TKeywordQuery before;
        const char* keyword;
        bool ctrl;
        TKeywordQuery after;
    } rows[] = {
        {{"A", "B"}, "C", false, {"C"}},
        {{}, "C", true, {"C"}},
        {{"A"}, "B", true, {"A", "B"}},
        {{"A", "B"}, "B", true, {"A"}},
        {{"A", "B", "C"}, "B", true, {"A", "C"}},
        {{"A"}, "A", true, {"A"}},
        {{"AWien", "B"}, "Wien", true, {"AWien", "B", "Wien"}},
    };
    // Without Ctrl a click replaces the query; with Ctrl it adds an absent keyword or removes a
    // present one, but a lone keyword stays. Wien does not match AWien: keywords compare whole.
    for (const auto& row : rows)
        EXPECT_EQ(ClickQuery(row.before, row.keyword, row.ctrl), row.after) << QueryText(row.before);
    EXPECT_EQ(QueryText({"Wien", "Stephansdom"}), "Wien+Stephansdom");
}

}  // namespace
}  // namespace velmora::test
