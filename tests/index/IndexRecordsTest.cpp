/*
 * Tests the byte layout of the three index files, the derivation of their file names, and the
 * handling of damaged files. Keyword records are 64 bytes, while reference blocks and document
 * records are 256 bytes, all with little-endian numbers. The damage tests build a sound index,
 * overwrite chosen bytes, and expect the checker, the loader and the TIndex operations to fail
 * with an error.
 */
#include <gtest/gtest.h>

#include "IndexFixture.h"
#include "IndexRecords.h"

namespace velmora::test {
namespace {

// Assembles four bytes at the offset into a little-endian signed 32-bit value.
int32_t At(const std::vector<uint8_t>& b, size_t offset) {
    return int32_t(uint32_t(b[offset]) | uint32_t(b[offset + 1]) << 8 | uint32_t(b[offset + 2]) << 16 |
                   uint32_t(b[offset + 3]) << 24);
}

TEST(IndexRecords, FieldsSitAtTheirOffsetsInLittleEndian) {
    // A keyword record holds the length byte at 0, the text from 1, and the first reference block
    // number at offset 60.
    const std::vector<uint8_t> k = EncodeKeywordFile({{"Wien", 7}});
    ASSERT_EQ(k.size(), 64u);
    EXPECT_EQ(k[0], 4);
    EXPECT_EQ(std::string(k.begin() + 1, k.begin() + 5), "Wien");
    EXPECT_EQ(k[5], 0) << "unused bytes are zero so that equal indexes give equal files";
    EXPECT_EQ(At(k, 60), 7);

    // A block has its count at 0 and its next-block number at 4, where -1 ends the chain.
    // Documents start at 8 and values at 132, which makes 31 slots: 8 + 31 * 8 = 256. Slot 30's
    // value therefore sits at 252, and its low byte is 0x04.
    TReferenceBlock block;
    block.Count = 2;
    block.Next = -1;
    block.Documents[0] = 3, block.Documents[30] = 9;
    block.Values[0] = 100, block.Values[30] = 0x01020304;
    const std::vector<uint8_t> r = EncodeReferenceFile({block});
    ASSERT_EQ(r.size(), 256u);
    EXPECT_EQ(At(r, 0), 2);
    EXPECT_EQ(At(r, 4), -1);
    EXPECT_EQ(At(r, 8), 3);
    EXPECT_EQ(At(r, 8 + 30 * 4), 9);
    EXPECT_EQ(At(r, 132), 100);
    EXPECT_EQ(r[252], 0x04);
    EXPECT_EQ(DecodeReferenceBlock(r.data()), block);

    // A document record holds the name length at 0 and the name from 1. The description length
    // sits at 128 and its text from 129.
    const std::vector<uint8_t> u = EncodeDocumentFile({{"00000042", "Beach"}});
    ASSERT_EQ(u.size(), 256u);
    EXPECT_EQ(u[0], 8);
    EXPECT_EQ(u[128], 5);
    EXPECT_EQ(std::string(u.begin() + 129, u.begin() + 134), "Beach");
    EXPECT_EQ(DecodeDocumentRecord(u.data(), "u", 0), (TDocumentRecord{"00000042", "Beach"}));
}

// A 59-byte cut would split the two-byte character ä, so the keyword is cut back to 58 bytes.
// Document names and descriptions are cut to 127 bytes.
TEST(IndexRecords, TextsAreCutWithoutSplittingACharacter) {
    const std::string keyword = std::string(58, 'a') + "\xC3\xA4";  // 60 bytes, the last character two
    const std::vector<uint8_t> k = EncodeKeywordFile({{keyword, 0}});
    EXPECT_EQ(k[0], 58);
    EXPECT_EQ(DecodeKeywordRecord(k.data(), "k", 0).Keyword, std::string(58, 'a'));
    const std::vector<uint8_t> u = EncodeDocumentFile({{std::string(200, 'n'), std::string(127, 'd')}});
    EXPECT_EQ(u[0], 127);
    EXPECT_EQ(u[128], 127);
}

// Only the last path component is cut, at its first dot. A base with no file name, empty or ending
// in "/", gets the name "unknown".
TEST(IndexRecords, FileNamesAreCutAtTheFirstDot) {
    const struct {
        const char* base;
        const char* keywords;
    } rows[] = {
        {"/w/tv_index", "/w/tv_index.ixk"},
        {"/w/tv_index.cfg", "/w/tv_index.ixk"},
        {"/w/a.b.c", "/w/a.ixk"},
        {"", "unknown.ixk"},
        {"/w/", "/w/unknown.ixk"},
    };
    for (const auto& row : rows) {
        const TIndexPaths p = IndexPathsFor(row.base);
        EXPECT_EQ(p.Keywords, row.keywords) << row.base;
        EXPECT_EQ(p.References.substr(p.References.size() - 4), ".ixd");
        EXPECT_EQ(p.Documents.substr(p.Documents.size() - 4), ".ixu");
    }
}

// A small sound index: two documents, three keywords, one synonym.
class DamagedIndex : public ::testing::Test {
protected:
    // The check of the sound index must pass, so each test's failure comes from its own patch
    // alone.
    void SetUp() override {
        TIndex index;
        index.OpenIndex(folder / "idx", "Index");
        index.AddDocumentText("doc1", 0, "", "alpha beta");
        index.AddDocumentText("doc2", 0, "", "beta gamma");
        std::vector<TSynonymRow> rows{{"bravo", "beta", 0}};
        index.AddSynonyms(rows);
        paths = index.Paths();
        ASSERT_TRUE(CheckIndexFiles(paths).empty());
    }
    // Files are addressed by their name inside the fixture folder, and the bytes must fit inside
    // the current content.
    void Patch(const std::string& file, size_t offset, std::vector<uint8_t> bytes) {
        std::string content = folder.Read(std::filesystem::path(file).filename().string());
        ASSERT_LE(offset + bytes.size(), content.size());
        for (size_t i = 0; i < bytes.size(); ++i) content[offset + i] = static_cast<char>(bytes[i]);
        folder.Write(std::filesystem::path(file).filename().string(), content);
    }
    // Every lookup fails with a clear message instead of looping or reading
    // outside the files.
    void ExpectClearError(const std::string& fragment) {
        // The first reported problem must name the fault, and loading must throw an error whose
        // text contains "damaged". Lookup, search and adding a document on a reopened index must
        // all throw too.
        const std::vector<std::string> problems = CheckIndexFiles(paths);
        ASSERT_FALSE(problems.empty());
        EXPECT_NE(problems.front().find(fragment), std::string::npos) << problems.front();
        try {
            LoadIndexData(paths);
            ADD_FAILURE() << "no error for " << fragment;
        } catch (const EKVLIndexError& e) {
            EXPECT_NE(std::string(e.what()).find("damaged"), std::string::npos) << e.what();
        }
        TIndex index;
        index.OpenIndex(folder / "idx", "Index");
        TReference r;
        EXPECT_THROW(index.NextReference("beta", r), EKVLIndexError);
        EXPECT_THROW(index.SearchKeywords("a"), EKVLIndexError);
        EXPECT_THROW(index.AddDocumentText("doc3", 0, "", "delta"), EKVLIndexError);
    }
    TIndexFolder folder;
    TIndexPaths paths;
};

TEST_F(DamagedIndex, AKeywordLengthOver59) {
    // The first keyword's length byte is set to 60, one above the 59 bytes a record holds.
    Patch(paths.Keywords, 0, {60});
    ExpectClearError("length 60 is over 59");
    TIndex index;
    index.OpenIndex(folder / "idx", "Index");
    EXPECT_THROW(index.KeywordAt(1), EKVLIndexError);
}

TEST_F(DamagedIndex, AChainThatLoops) {
    // Block 1 ("beta") continues at itself.
    Patch(paths.References, 256 + 4, {1, 0, 0, 0});
    ExpectClearError("block 1");
    const std::vector<std::string> problems = CheckIndexFiles(paths);
    EXPECT_TRUE(std::any_of(problems.begin(), problems.end(),
                            [](const std::string& p) { return p.find("does not end") != std::string::npos; }));
}

TEST_F(DamagedIndex, ASlotOutsideTheDocumentFile) {
    // The first document slot of block 0 is set to 99, far past the two document records.
    Patch(paths.References, 8, {99, 0, 0, 0});
    ExpectClearError("names document 99");
}

TEST_F(DamagedIndex, ABlockCountOutsideItsRange) {
    // Block 0 claims 32 slots, one more than a block has.
    Patch(paths.References, 0, {32, 0, 0, 0});
    ExpectClearError("counts 32 slots");
}

TEST_F(DamagedIndex, AKeywordPointingOutsideTheReferenceFile) {
    // The first keyword's block number at offset 60 becomes 65535, beyond the reference file.
    Patch(paths.Keywords, 60, {0xFF, 0xFF, 0, 0});
    ExpectClearError("outside");
}

TEST_F(DamagedIndex, KeywordsOutOfOrder) {
    std::string k = folder.Read("idx.ixk");
    // Swapping the first two 64-byte records breaks the sorted keyword order.
    std::swap_ranges(k.begin(), k.begin() + 64, k.begin() + 64);
    folder.Write("idx.ixk", k);
    ExpectClearError("out of order");
}

TEST_F(DamagedIndex, ATruncatedFile) {
    std::string u = folder.Read("idx.ixu");
    // Removing 10 bytes leaves the document file at a size that is not a multiple of its record
    // size.
    folder.Write("idx.ixu", u.substr(0, u.size() - 10));
    ExpectClearError("not a whole number");
}

}  // namespace
}  // namespace velmora::test
