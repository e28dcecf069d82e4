/*
 * Implements TIndex with two separate in-memory states. TBuild is loaded from the three files the
 * first time a build call needs it and collects keywords, reference chains and documents. TLookup
 * is read from the files after any pending write and answers lookups by binary search over the
 * sorted, lower-cased keywords. Changed marks the build dirty, drops the lookup and the keyword
 * cache, and writes unless LazyWrite is on. Flush encodes the sorted build and makes lookups
 * reload. A synonym is a keyword record that shares its target's first block.
 */
#include "TIndex.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <unordered_map>

#include "IndexText.h"
#include "StringIndexMap.h"

namespace velmora {

namespace fs = std::filesystem;

struct TIndex::TBuild {
    TIndexData Data;                 // keywords in the order made until sorted
    std::vector<std::string> Lower;  // lower-cased keywords, beside Data.Keywords
    // Maps a lower-cased keyword to its position in Data.Keywords; positions change when Sort
    // runs, which reassigns every entry.
    TStringIndexMap KeywordOf;
    // For the first block of a chain: its last block, where references go.
    std::vector<int32_t> LastOf;
    // Maps a stored, cut document name to its record number, so a name added twice refers to one
    // document.
    TStringIndexMap DocumentOf;
    bool Sorted = true;
    bool Dirty = false;

    // Rebuilds the maps from what the files hold, so building after OpenIndex adds to the existing
    // index.
    void Load(TIndexData data) {
        Data = std::move(data);
        for (size_t k = 0; k < Data.Keywords.size(); ++k) {
            Lower.push_back(LowerKeyword(Data.Keywords[k].Keyword));
            KeywordOf.Emplace(Lower.back(), static_cast<int32_t>(k));
        }
        LastOf.assign(Data.Blocks.size(), -1);
        // The files were checked: every chain ends inside the file.
        for (const TKeywordRecord& r : Data.Keywords) {
            // Synonyms share their target's first block, so a chain may be walked more than once;
            // each walk finds the same last block.
            int32_t last = r.FirstBlock;
            while (Data.Blocks[size_t(last)].Next != -1) last = Data.Blocks[size_t(last)].Next;
            LastOf[size_t(r.FirstBlock)] = last;
        }
        for (size_t d = 0; d < Data.Documents.size(); ++d)
            DocumentOf.Emplace(Data.Documents[d].Name, static_cast<int32_t>(d));
    }

    int32_t NewBlock(int32_t document, int32_t value) {
        TReferenceBlock b;
        b.Count = 1;
        b.Documents[0] = document;
        b.Values[0] = value;
        Data.Blocks.push_back(b);
        // LastOf keeps one entry per block; the caller sets it when the block starts a new chain.
        LastOf.push_back(-1);
        return static_cast<int32_t>(Data.Blocks.size() - 1);
    }

    // Walks the whole chain, for a document that existed before this call and whose references may
    // lie anywhere in it.
    bool ChainHolds(int32_t first, int32_t document, int32_t value) const {
        for (int32_t b = first; b != -1; b = Data.Blocks[size_t(b)].Next) {
            const TReferenceBlock& block = Data.Blocks[size_t(b)];
            for (int s = 0; s < block.Count; ++s)
                if (block.Documents[s] == document && block.Values[s] == value) return true;
        }
        return false;
    }

    void AppendReference(int32_t first, int32_t document, int32_t value) {
        const int32_t last = LastOf[size_t(first)];
        TReferenceBlock& block = Data.Blocks[size_t(last)];
        if (block.Count < kSlotsPerBlock) {
            block.Documents[size_t(block.Count)] = document;
            block.Values[size_t(block.Count)] = value;
            ++block.Count;
            return;
        }
        // The block is indexed again below rather than kept in `block`, because NewBlock's
        // push_back can move Data.Blocks.
        const int32_t added = NewBlock(document, value);
        Data.Blocks[size_t(last)].Next = added;
        LastOf[size_t(first)] = added;
    }

    // The first block of the keyword `lower`; -1 when it is new.
    int32_t FirstBlockOf(const std::string& lower) const {
        const int32_t k = KeywordOf.Find(lower);
        return k < 0 ? -1 : Data.Keywords[size_t(k)].FirstBlock;
    }

    void InsertKeyword(std::string_view keyword, std::string lower, int32_t first) {
        // The map gets the position before push_back, which is the new record's index.
        KeywordOf.Emplace(lower, static_cast<int32_t>(Data.Keywords.size()));
        Data.Keywords.push_back({std::string(keyword), first});
        Lower.push_back(std::move(lower));
        Sorted = false;
    }

    // Sorts the keywords once by their lower-cased text; the texts are
    // unique, so the order is the one that inserting each at its place gives.
    void Sort() {
        if (Sorted) return;
        std::vector<size_t> order(Lower.size());
        std::iota(order.begin(), order.end(), size_t(0));
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return Lower[a] < Lower[b]; });
        std::vector<TKeywordRecord> keywords;
        std::vector<std::string> lower;
        keywords.reserve(order.size());
        lower.reserve(order.size());
        for (size_t i : order) {
            keywords.push_back(std::move(Data.Keywords[i]));
            lower.push_back(std::move(Lower[i]));
        }
        Data.Keywords = std::move(keywords);
        Lower = std::move(lower);
        // Positions moved, so every map entry is reassigned; without it FirstBlockOf would read
        // other keywords' blocks.
        for (size_t k = 0; k < Lower.size(); ++k) KeywordOf.Assign(Lower[k], static_cast<int32_t>(k));
        Sorted = true;
    }
};

// The files' contents for lookups; Lower follows the keyword file's sorted order, which the binary
// searches rely on.
struct TIndex::TLookup {
    TIndexData Data;
    std::vector<std::string> Lower;
    // For every run of two and of three bytes after a keyword's first byte:
    // the keywords holding it, in index order. A search for text further in
    // a keyword then only looks at the keywords that hold its first bytes.
    std::unordered_map<uint32_t, std::vector<uint32_t>> Grams;
    bool GramsMade = false;

    static uint32_t Gram(std::string_view s, size_t at, size_t n) {
        // The length in the top byte keeps a two-byte run apart from a three-byte run whose third
        // byte is zero; the first byte is lowest, e.g. "ab" gives (2 << 24) | ('b' << 8) | 'a'.
        uint32_t g = uint32_t(n) << 24;
        for (size_t i = 0; i < n; ++i) g |= uint32_t(static_cast<unsigned char>(s[at + i])) << (8 * i);
        return g;
    }
    void MakeGrams() {
        for (size_t k = 0; k < Lower.size(); ++k)
            for (size_t n = 2; n <= 3; ++n)
                for (size_t at = 1; at + n <= Lower[k].size(); ++at) {
                    std::vector<uint32_t>& list = Grams[Gram(Lower[k], at, n)];
                    // k only grows, so checking the last entry lists a keyword once per run even
                    // when the run occurs twice in it, as "an" in "banana".
                    if (list.empty() || list.back() != k) list.push_back(static_cast<uint32_t>(k));
                }
        GramsMade = true;
    }
};

TIndex::TIndex(std::string componentName) : name_(std::move(componentName)), settings_(TIndexSettings::Defaults()) {}

TIndex::~TIndex() = default;

std::string TIndex::Error(const std::string& operation, const std::string& text) const {
    return "Component \"" + name_ + "\": " + operation + ": " + text;
}

void TIndex::OpenIndex(const std::string& basePath, const std::string& title) {
    // Pending changes go to the old files before paths_ names the new ones.
    if (build_ && build_->Dirty) Flush();
    title_ = title;
    paths_ = IndexPathsFor(basePath);
    for (const std::string& file : {paths_.Keywords, paths_.References, paths_.Documents}) {
        std::error_code ec;
        if (fs::exists(file, ec)) continue;
        // A missing file is made empty; an error from exists counts as missing, and append mode
        // would not truncate an existing file.
        std::ofstream create(file, std::ios::binary | std::ios::app);
        if (!create) throw EInOutError(file, "cannot create the file");
    }
    settings_ = TIndexSettings::Defaults();
    documentPrefix_.clear();
    refused_.clear();
    abort_ = false;
    // Dropping the build state makes the next build call load the new files.
    build_.reset();
    FilesChanged();
}

void TIndex::ClearIndex() {
    // A fresh TBuild is not loaded from the files, so the next write replaces them with empty
    // ones; without LazyWrite, Changed writes them now.
    build_ = std::make_unique<TBuild>();
    Changed();
}

void TIndex::SetLazyWrite(bool value) {
    lazyWrite_ = value;
    if (!value && build_ && build_->Dirty) Flush();
}

void TIndex::Flush() {
    if (!build_ || !build_->Dirty) return;
    // Encoded sorts the keywords in place, so the keyword file is always written in lower-cased
    // order.
    const TIndexFiles files = Encoded();
    WriteIndexFile(paths_.Keywords, files.Keywords);
    WriteIndexFile(paths_.References, files.References);
    WriteIndexFile(paths_.Documents, files.Documents);
    build_->Dirty = false;
    // Lookups and the keyword cache read the files, so they are dropped after writing.
    FilesChanged();
}

TIndexFiles TIndex::Encoded() {
    TBuild& build = Build();
    build.Sort();
    return {EncodeKeywordFile(build.Data.Keywords), EncodeReferenceFile(build.Data.Blocks),
            EncodeDocumentFile(build.Data.Documents)};
}

TIndex::TBuild& TIndex::Build() {
    // build_ is set only after Load returns, so a failing load leaves no half-loaded state.
    if (!build_) {
        auto build = std::make_unique<TBuild>();
        build->Load(LoadIndexData(paths_, name_));
        build_ = std::move(build);
    }
    return *build_;
}

void TIndex::Changed() {
    // Expects build_ to exist, as after Build or ClearIndex.
    build_->Dirty = true;
    // Lookups read the files: the next one writes what is pending first.
    lookup_.reset();
    cache_.clear();
    if (!lazyWrite_) Flush();
}

void TIndex::FilesChanged() {
    lookup_.reset();
    cache_.clear();
    // Ends any NextReference walk, whose block numbers belonged to the old files.
    refBlock_ = -1;
}

void TIndex::SetDocumentPrefix(std::string_view prefix) {
    documentPrefix_ = LowerKeyword(prefix);
}

void TIndex::SetMinKeywordLength(int length) {
    // E.g. 0 becomes 1, and anything above kMaxKeywordLength becomes that length.
    settings_.MinKeywordLength = std::clamp(length, 1, kMaxKeywordLength);
}

void TIndex::SetStartTrigger(std::string_view text) {
    settings_.StartTrigger = std::string(CutText(LowerKeyword(text), kTriggerCapacity));
}

void TIndex::SetStopTrigger(std::string_view text) {
    settings_.StopTrigger = std::string(CutText(LowerKeyword(text), kTriggerCapacity));
}

void TIndex::AddDocument(const std::string& name, int32_t value, const std::string& description,
                         const std::string& fileName) {
    std::string bytes;
    try {
        const std::vector<uint8_t> data = ReadIndexFile(fileName);
        bytes.assign(data.begin(), data.end());
    } catch (const EInOutError&) {
        // A document that cannot be read is indexed as an empty one.
    }
    AddDocumentText(name, value, description, bytes);
}

void TIndex::AddDocumentText(const std::string& name, int32_t value, const std::string& description,
                             std::string_view bytes) {
    // An abort set before the call adds nothing and writes nothing.
    if (abort_) return;
    if (IndexProgress) IndexProgress(*this, 0, name);
    TBuild& build = Build();
    // Names are cut to the record's capacity first, so two names equal in their first
    // kDocumentTextCapacity bytes are one document.
    const std::string stored(CutText(name, kDocumentTextCapacity));
    // Plain names, not a structured binding: the lambda below uses them.
    const std::pair<int32_t, bool> emplaced =
        build.DocumentOf.Emplace(stored, static_cast<int32_t>(build.Data.Documents.size()));
    const int32_t document = emplaced.first;
    const bool isNew = emplaced.second;
    // An existing document keeps its first description.
    if (isNew) build.Data.Documents.push_back({stored, std::string(CutText(description, kDocumentTextCapacity))});
    // A document made by this call can only meet its own earlier references,
    // so a list of them replaces walking whole chains; documents are short.
    std::vector<std::pair<int32_t, int32_t>> seen;  // (first block, value)
    const auto firstMeeting = [&](int32_t first, int32_t v) {
        if (std::find(seen.begin(), seen.end(), std::make_pair(first, v)) != seen.end()) return false;
        seen.emplace_back(first, v);
        return true;
    };
    // A negative value gives each reference the bytes read at the token's end, so repeats of a
    // keyword in one document stay distinct references.
    const bool fileValues = value < 0;
    std::string lower;
    Tokenise(settings_, bytes, [&](std::string_view token, int32_t bytesRead) {
        // Tokens that are no keyword skip the abort check; the callback returns false only once
        // aborted.
        if (!IsKeyword(settings_, token)) return true;
        if (abort_) return false;
        if (IndexProgress) IndexProgress(*this, 1, token);
        const int32_t v = fileValues ? bytesRead : value;
        LowerKeywordInto(token, lower);
        const int32_t first = build.FirstBlockOf(lower);
        if (first < 0) {
            // A keyword new to the index gets a chain of one block that is its own last block, and
            // keeps the spelling of its first occurrence.
            const int32_t block = build.NewBlock(document, v);
            build.LastOf[size_t(block)] = block;
            build.InsertKeyword(token, lower, block);
            if (isNew) seen.emplace_back(block, v);
            return true;
        }
        // Example: with value 5, a document naming Wien three times gives one reference (document,
        // 5); with value -1, the three byte counts give three.
        if (isNew ? !firstMeeting(first, v) : build.ChainHolds(first, document, v)) return true;
        build.AppendReference(first, document, v);
        return true;
    });
    // Also runs after an abort part-way through, so the references recorded so far are kept.
    Changed();
}

void TIndex::AddSynonyms(std::vector<TSynonymRow>& rows) {
    TBuild& build = Build();
    for (TSynonymRow& row : rows) {
        // Trimmed, cut to kKeywordCapacity and lower-cased; the target below is cut and
        // lower-cased but not trimmed.
        std::string lower = LowerKeyword(CutText(TrimBlanks(row.Synonym), kKeywordCapacity));
        if (lower.empty()) {  // an empty keyword could never be found
            row.Result = -2;
            continue;
        }
        // A synonym added by an earlier row counts as a keyword too, so a repeated row gets -1.
        if (build.FirstBlockOf(lower) >= 0) {
            row.Result = -1;
            continue;
        }
        const int32_t first = build.FirstBlockOf(LowerKeyword(CutText(row.Target, kKeywordCapacity)));
        if (first < 0) {
            row.Result = -2;
            continue;
        }
        // The synonym gets its own record pointing at the target's first block, so both share one
        // chain and references added later under either appear under both.
        build.InsertKeyword(CutText(TrimBlanks(row.Synonym), kKeywordCapacity), std::move(lower), first);
        row.Result = 0;
    }
    Changed();
}

// --- lookup

TIndex::TLookup& TIndex::Lookup() {
    if (lookup_) return *lookup_;
    // Pending changes are written first, since the lookup is read from the files.
    Flush();
    auto lookup = std::make_unique<TLookup>();
    lookup->Data = LoadIndexData(paths_, name_);
    for (const TKeywordRecord& r : lookup->Data.Keywords) lookup->Lower.push_back(LowerKeyword(r.Keyword));
    lookup_ = std::move(lookup);
    return *lookup_;
}

int TIndex::KeywordCount() {
    Flush();
    std::error_code ec;
    const auto size = fs::file_size(paths_.Keywords, ec);
    // Counted from the keyword file's size; 0 when the size cannot be read.
    return ec ? 0 : static_cast<int>(std::min<uintmax_t>(size / kKeywordRecordSize, INT32_MAX));
}

std::string TIndex::KeywordAt(int i) {
    // KeywordCount flushes, so the cache is not filled from files that lag behind the build.
    if (i < 1 || i > KeywordCount()) return {};
    // A miss reloads up to kKeywordCacheSize records starting at i; the first call always misses,
    // as the cache starts empty.
    if (i < cacheStart_ || i >= cacheStart_ + static_cast<int>(cache_.size())) {
        cache_.clear();
        cacheStart_ = i;
        std::ifstream in(paths_.Keywords, std::ios::binary);
        if (!in) throw EInOutError(paths_.Keywords, "cannot open the file");
        in.seekg(static_cast<std::streamoff>(i - 1) * static_cast<std::streamoff>(kKeywordRecordSize));
        uint8_t record[kKeywordRecordSize];
        for (int k = 0; k < kKeywordCacheSize && in.read(reinterpret_cast<char*>(record), sizeof record); ++k) {
            try {
                cache_.push_back(DecodeKeywordRecord(record, paths_.Keywords, size_t(i - 1 + k)).Keyword);
            } catch (const EKVLIndexError& e) {
                // No partial window stays cached, and the error gains the component name.
                cache_.clear();
                throw EKVLIndexError(Error("reading the keyword index", std::string(e.what()) +
                                                                            " (the file is damaged)"));
            }
        }
        // The file was shorter than its size suggested.
        if (cache_.empty()) return {};
    }
    return cache_[size_t(i - cacheStart_)];
}

std::optional<int32_t> TIndex::FindKeyword(std::string_view keyword) {
    const TLookup& l = Lookup();
    const std::string lower = LowerKeyword(keyword);
    // A synonym yields its target's first block.
    const auto it = std::lower_bound(l.Lower.begin(), l.Lower.end(), lower);
    if (it == l.Lower.end() || *it != lower) return std::nullopt;
    return l.Data.Keywords[size_t(it - l.Lower.begin())].FirstBlock;
}

int TIndex::SearchKeywords(std::string_view text) {
    searchText_ = std::string(text);
    searchResults_.clear();
    TLookup& l = Lookup();
    const std::string needle = LowerKeyword(text);
    // searchText_ is kept even for an empty needle, which finds nothing.
    if (needle.empty()) return 0;
    // Keywords that begin with the text lie together in the sorted file.
    const auto from = std::lower_bound(l.Lower.begin(), l.Lower.end(), needle);
    // E.g. for "dom", "dom" and "domkirche" lie together from lower_bound on; the loop stops at
    // the first keyword not beginning with it.
    for (auto it = from; it != l.Lower.end() && it->compare(0, needle.size(), needle) == 0; ++it) {
        searchResults_.push_back(l.Data.Keywords[size_t(it - l.Lower.begin())].Keyword);
        if (searchResults_.size() == size_t(kSearchSlots)) return kSearchSlots;
    }
    // Then the keywords holding it further in: the leftmost place counts,
    // equal places keep the index order.
    std::vector<std::pair<size_t, size_t>> inner;  // (place, record)
    const auto consider = [&](size_t k) {
        const size_t place = l.Lower[k].find(needle, 1);
        if (place != std::string::npos) inner.emplace_back(place, k);
    };
    // A needle of two or more bytes uses the run of its first two or three bytes; only keywords
    // holding that run after their first byte can hold the needle there.
    if (needle.size() >= 2) {
        if (!l.GramsMade) l.MakeGrams();
        const auto it = l.Grams.find(TLookup::Gram(needle, 0, std::min<size_t>(needle.size(), 3)));
        if (it != l.Grams.end())
            for (const uint32_t k : it->second) consider(k);
    } else {
        // A single byte has no run, so every keyword is scanned.
        for (size_t k = 0; k < l.Lower.size(); ++k) consider(k);
    }
    // Within one place, the ascending record order in which candidates were gathered is kept.
    std::stable_sort(inner.begin(), inner.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [place, k] : inner) {
        if (searchResults_.size() == size_t(kSearchSlots)) break;
        searchResults_.push_back(l.Data.Keywords[k].Keyword);
    }
    return static_cast<int>(searchResults_.size());
}

std::string TIndex::SearchResult(int k) const {
    if (k == 0) return searchText_;
    if (k < 1 || size_t(k) > searchResults_.size()) return {};
    return searchResults_[size_t(k - 1)];
}

bool TIndex::NextReference(std::string_view keyword, TReference& reference) {
    const TLookup& l = Lookup();
    // A non-empty keyword restarts the walk at its first block; an empty one continues from
    // refBlock_ and refSlot_.
    if (!keyword.empty()) {
        const std::optional<int32_t> first = FindKeyword(keyword);
        refBlock_ = first.value_or(-1);
        refSlot_ = 0;
        refSteps_ = 0;
    }
    // The files were checked when read, and the steps are bounded anyway.
    while (refBlock_ >= 0 && size_t(refBlock_) < l.Data.Blocks.size() && refSteps_ <= l.Data.Blocks.size()) {
        const TReferenceBlock& block = l.Data.Blocks[size_t(refBlock_)];
        if (refSlot_ < block.Count) {
            const TDocumentRecord& d = l.Data.Documents[size_t(block.Documents[size_t(refSlot_)])];
            reference = {d.Name, d.Description, block.Values[size_t(refSlot_)]};
            ++refSlot_;
            return true;
        }
        refBlock_ = block.Next;
        refSlot_ = 0;
        ++refSteps_;
    }
    // After the last reference the walk stays ended until a keyword is given.
    refBlock_ = -1;
    return false;
}

std::vector<int32_t> TIndex::DocumentNumbers(std::string_view keyword) {
    const TLookup& l = Lookup();
    std::vector<int32_t> out;
    const std::optional<int32_t> first = FindKeyword(keyword);
    size_t steps = 0;
    // The same bound on steps as in NextReference.
    for (int32_t b = first.value_or(-1); b >= 0 && size_t(b) < l.Data.Blocks.size() && steps++ <= l.Data.Blocks.size();
         b = l.Data.Blocks[size_t(b)].Next) {
        const TReferenceBlock& block = l.Data.Blocks[size_t(b)];
        // A document appears once per reference, so one referred to with several values is listed
        // several times; QueryReferences drops the repeats.
        out.insert(out.end(), block.Documents.begin(), block.Documents.begin() + block.Count);
    }
    return out;
}

TDocumentRecord TIndex::DocumentRecord(int32_t number) {
    const TLookup& l = Lookup();
    // An out-of-range number gives an empty record.
    return number >= 0 && size_t(number) < l.Data.Documents.size() ? l.Data.Documents[size_t(number)]
                                                                     : TDocumentRecord{};
}

}  // namespace velmora
