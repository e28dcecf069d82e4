// The build keeps the index in memory and writes each file once. This test
// builds the same database the plain way, one document at a time reading
// and rewriting the files as it goes, and expects the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "BlobHeaderFields.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "IndexConfiguration.h"
#include "IndexFixture.h"
#include "IndexText.h"
#include "KVL_GeoDB.h"
#include "KeywordIndexBuild.h"
#include "MemFileSystem.h"

namespace velmora::test {
namespace {

// The file is opened at its end to learn its size. A file that cannot be opened gives an empty
// vector.
std::vector<uint8_t> ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(in ? size_t(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}

void WriteBytes(const std::string& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The straightforward index: every step reads and writes the files.
class TPlainIndex {
public:
    // All three index files start out empty.
    TPlainIndex(TIndexPaths paths, TIndexSettings& settings) : p_(std::move(paths)), settings_(settings) {
        for (const std::string* f : {&p_.Keywords, &p_.References, &p_.Documents}) WriteBytes(*f, {});
    }

    // Each token that passes IsKeyword is looked up with a case-insensitive binary search. A new
    // keyword gets a fresh block holding this document with value 0, inserted at its sorted place.
    // A known keyword's chain is walked, and a document already listed with value 0 in any block
    // adds nothing. At the chain's end, the document goes into a free slot, or a new block is
    // linked on.
    void AddDocument(const std::string& name, const std::string& description, const std::string& text) {
        const int32_t document = FindOrAppendDocument(name, description);
        std::vector<TKeywordRecord> keywords = ReadKeywords();
        Tokenise(settings_, text, [&](std::string_view token, int32_t) {
            if (!IsKeyword(settings_, token)) return true;
            const auto [at, found] = Search(keywords, token);
            if (!found) {
                const int32_t block = AppendBlock(document, 0);
                keywords.insert(keywords.begin() + at, {std::string(token), block});
                return true;
            }
            int32_t b = keywords[at].FirstBlock;
            for (;;) {
                TReferenceBlock block = ReadBlock(b);
                for (int s = 0; s < block.Count; ++s)
                    if (block.Documents[s] == document && block.Values[s] == 0) return true;
                if (block.Next == -1) {
                    if (block.Count < kSlotsPerBlock) {
                        block.Documents[block.Count] = document;
                        block.Values[block.Count] = 0;
                        ++block.Count;
                    } else {
                        // Only the link changes in the full block; the new block is appended to
                        // the file, and the block written below is the old one with its Next set.
                        block.Next = AppendBlock(document, 0);
                    }
                    WriteBlock(b, block);
                    return true;
                }
                b = block.Next;
            }
        });
        // Blocks are written as they change, but the keyword file is written once per document.
        WriteBytes(p_.Keywords, EncodeKeywordFile(keywords));
    }

    // Result is -1 when the synonym is already a keyword, -2 when the target is missing, and 0
    // when the synonym is added with the target's first block, so both names share one chain. Rows
    // run in order over the growing list. For example, in the test below "Wien->Vienna" adds
    // Vienna, so "Vienna->Wien" then fails, since Wien already exists.
    void AddSynonyms(std::vector<TSynonymRow>& rows) {
        std::vector<TKeywordRecord> keywords = ReadKeywords();
        for (TSynonymRow& row : rows) {
            const auto [at, found] = Search(keywords, row.Synonym);
            const auto [target, targetFound] = Search(keywords, row.Target);
            row.Result = found ? -1 : targetFound ? 0 : -2;
            // Both positions come from searches made before this insert, so the target index is
            // still valid when it is read.
            if (row.Result == 0) keywords.insert(keywords.begin() + at, {row.Synonym, keywords[target].FirstBlock});
        }
        WriteBytes(p_.Keywords, EncodeKeywordFile(keywords));
    }

private:
    // Returns the match's index, or the insertion point with false. For example, searching "wien"
    // among {"Alps", "Wien"} finds index 1, since both sides are lowered.
    static std::pair<size_t, bool> Search(const std::vector<TKeywordRecord>& keywords, std::string_view word) {
        const std::string lower = LowerKeyword(word);
        size_t lo = 0, hi = keywords.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            const std::string m = LowerKeyword(keywords[mid].Keyword);
            if (m == lower) return {mid, true};
            if (m < lower) lo = mid + 1;
            else hi = mid;
        }
        return {lo, false};
    }
    std::vector<TKeywordRecord> ReadKeywords() {
        const std::vector<uint8_t> bytes = ReadBytes(p_.Keywords);
        std::vector<TKeywordRecord> out;
        for (size_t i = 0; i < bytes.size(); i += kKeywordRecordSize)
            out.push_back(DecodeKeywordRecord(bytes.data() + i, p_.Keywords, i));
        return out;
    }
    int32_t FindOrAppendDocument(const std::string& name, const std::string& description) {
        std::vector<uint8_t> bytes = ReadBytes(p_.Documents);
        // The name is cut to the record's capacity before comparing, so names equal after cutting
        // share one record. Document numbers count records from 0.
        const std::string stored(CutText(name, kDocumentTextCapacity));
        for (size_t i = 0; i < bytes.size(); i += kDocumentRecordSize)
            if (DecodeDocumentRecord(bytes.data() + i, p_.Documents, i).Name == stored)
                return int32_t(i / kDocumentRecordSize);
        const std::vector<uint8_t> record = EncodeDocumentFile({{stored, description}});
        bytes.insert(bytes.end(), record.begin(), record.end());
        WriteBytes(p_.Documents, bytes);
        return int32_t(bytes.size() / kDocumentRecordSize) - 1;
    }
    // Blocks are read and written one record at a time, as a record file is.
    TReferenceBlock ReadBlock(int32_t b) {
        std::ifstream in(p_.References, std::ios::binary);
        // Block b starts at b times the block size.
        in.seekg(std::streamoff(b) * std::streamoff(kReferenceBlockSize));
        uint8_t record[kReferenceBlockSize];
        in.read(reinterpret_cast<char*>(record), sizeof record);
        return DecodeReferenceBlock(record);
    }
    void WriteBlock(int32_t b, const TReferenceBlock& block) {
        // Opening for both reading and writing keeps the rest of the file from being truncated.
        std::fstream io(p_.References, std::ios::binary | std::ios::in | std::ios::out);
        io.seekp(std::streamoff(b) * std::streamoff(kReferenceBlockSize));
        uint8_t record[kReferenceBlockSize];
        EncodeReferenceBlock(block, record);
        io.write(reinterpret_cast<const char*>(record), sizeof record);
    }
    int32_t AppendBlock(int32_t document, int32_t value) {
        TReferenceBlock block;
        block.Count = 1;
        block.Documents[0] = document;
        block.Values[0] = value;
        // The new block's number is the block count before appending.
        const auto number = int32_t(std::filesystem::file_size(p_.References) / kReferenceBlockSize);
        std::ofstream out(p_.References, std::ios::binary | std::ios::app);
        const std::vector<uint8_t> record = EncodeReferenceFile({block});
        out.write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size()));
        return number;
    }

    TIndexPaths p_;
    TIndexSettings& settings_;
};

// Reads the blob of the named system entry, which is the raw bytes of one index file.
std::string Payload(TGeoDB& db, std::string_view name) {
    TMemoryStream s;
    TBlobHeader h;
    EXPECT_TRUE(db.RetrieveBLOB(FindDocument(db, name, btSystem), s, h)) << name;
    return std::string(s.Data.begin(), s.Data.end());
}

TEST(RebuildOrder, TheFastBuildWritesTheSameBytesAsThePlainOne) {
    TMemFileSystem fs;
    TGeoDB db("GeoDB1", fs);
    db.SetDBName("/db/rebuild.kvlgds");
    const char* words[] = {"Wien", "wien", "Stephansdom", "Prater", "Donau", "Alps", "alps", "Lake",
                           "1990", "x",    "Öhrli",       "Über",   "Zürich", "Rom",  "Boat"};
    // There are 200 photos with zero to five keywords from the list, an "OnlyN" keyword every
    // fifth, and a caption every third. Every fiftieth is a thumbnail. The list includes case
    // pairs such as "Wien"/"wien" and non-ASCII words.
    for (int i = 0; i < 200; ++i) {
        TBlobHeaderFields f;
        for (int k = 0; k < i % 6; ++k) f.Keywords += std::string(words[(i * 7 + k * 3) % 15]) + "; ";
        if (i % 5 == 0) f.Keywords += "Only" + std::to_string(i % 37);
        if (i % 3 == 0) f.Caption = "Caption " + std::to_string(i);
        TEntryFields e;
        e.Tag = i % 50 == 0 ? btThumbnail : btPhoto;
        TMemoryStream s;
        s.Data = {1, 2, 3};
        db.AddBlobFromStream("photo" + std::to_string(i) + ".jpg", s, e, BuildBlobHeader(f));
    }
    const std::string configuration = std::string(kDefaultIndexConfiguration) +
                                      "/synonyms\r\nWien->Vienna\r\nVienna->Wien\r\nRoma->Rom\r\n"
                                      "Alps -> Alpen\r\n/$synonyms\r\n";
    TIndexFolder work;
    const TKeywordIndexContext context{db, work.Dir(), work.Dir(), 0, {}, {}};
    // Of the four synonyms, "Vienna->Wien" and "Roma->Rom" fail because their synonyms are already
    // keywords, giving the expected 2.
    const TKeywordIndexResult result = BuildKeywordIndex(context, configuration);
    EXPECT_EQ(result.FailedSynonyms.size(), 2u);
    EXPECT_GT(result.Keywords, 20);

    TIndexFolder plainFolder;
    TIndex settingsHolder;
    settingsHolder.OpenIndex(plainFolder / "settings", "Index");
    settingsHolder.RunConfigurationText(configuration, plainFolder.Dir());
    // The minimum keyword length is set to 2 after the configuration ran, overriding any value it
    // set.
    settingsHolder.SetMinKeywordLength(2);
    TPlainIndex plain(IndexPathsFor(plainFolder / "tv_index"), settingsHolder.Settings());
    for (int n = 1; n <= db.NumEntries(); ++n) {
        const TGeoDBEntry e = db.GetEntry(n);
        // System entries and thumbnails are skipped, as the build skips them.
        if (e.Tag == btSystem || e.Tag == btThumbnail) continue;
        TBlobHeader h;
        ASSERT_TRUE(db.ReadBlobHeader(n, h));
        // The indexed text and the description are chosen as the build's results show: keywords,
        // else caption, else file name, and the caption or "[name]".
        const std::string text = !Keywords(h).empty() ? Keywords(h) : !Caption(h).empty() ? Caption(h) : e.Name;
        plain.AddDocument(ItemIdText(e.ItemId), Caption(h).empty() ? "[" + e.Name + "]" : Caption(h), text);
    }
    std::vector<TSynonymRow> rows;
    // ReadSynonymBlock yields target and synonym, and the rows take the synonym first.
    for (const TSynonymPair& p : ReadSynonymBlock(configuration)) rows.push_back({p.Synonym, p.Target, 0});
    plain.AddSynonyms(rows);

    EXPECT_EQ(Payload(db, kIndexKeywordsName), plainFolder.Read("tv_index.ixk"));
    EXPECT_EQ(Payload(db, kIndexDataName), plainFolder.Read("tv_index.ixd"));
    EXPECT_EQ(Payload(db, kIndexDocumentsName), plainFolder.Read("tv_index.ixu"));
    const TIndexData data = LoadIndexData(IndexPathsFor(plainFolder / "tv_index"));
    // At least one chain must reach a second block, so the full-block branch in AddDocument was
    // exercised.
    EXPECT_TRUE(std::any_of(data.Blocks.begin(), data.Blocks.end(), [](const auto& b) { return b.Next != -1; }))
        << "the fixture must fill whole blocks";
    // The build's own files in the work folder must pass the index check as well.
    EXPECT_TRUE(CheckIndexFiles(IndexPathsFor(work / "tv_index")).empty());
}

}  // namespace
}  // namespace velmora::test
