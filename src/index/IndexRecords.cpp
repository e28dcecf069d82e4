/*
 * Converts the keyword index's three record kinds to and from fixed-size byte records, and reads
 * and writes whole files. DecodeFiles turns the three files into a TIndexData and collects size
 * and length-byte problems as text. CheckReferences then tests the decoded records against each
 * other. LoadIndexData raises on the first problem and runs the cross checks only when decoding
 * found none, while CheckIndexFiles runs both and returns every line.
 */
#include "IndexRecords.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <filesystem>

#include "GeoDBTypes.h"
#include "IndexText.h"
#include "ShellFiles.h"

namespace velmora {

namespace {

// Writes a length byte, then the text cut by CutText to at most `capacity` bytes; the capacities
// used here are below 256, so the length fits the byte. Callers zero the record first, so the
// bytes after the text stay zero.
void PutText(uint8_t* out, size_t capacity, std::string_view text) {
    const std::string_view cut = CutText(text, capacity);
    out[0] = static_cast<uint8_t>(cut.size());
    std::memcpy(out + 1, cut.data(), cut.size());
}

std::string GetText(const uint8_t* in, size_t capacity, const std::string& file, size_t record,
                    const char* field) {
    // A length byte over the field's capacity means the record is damaged. For the 59-byte keyword
    // field, a length byte of 60 raises here instead of reading into FirstBlock at offset 60.
    if (in[0] > capacity)
        throw EKVLIndexError(file + ": record " + std::to_string(record) + ": the " + field + " length " +
                             std::to_string(in[0]) + " is over " + std::to_string(capacity));
    return std::string(reinterpret_cast<const char*>(in + 1), in[0]);
}

// Item i is encoded at byte i * size of a zero-filled buffer; an empty list gives an empty buffer.
template <typename T, typename Encode>
std::vector<uint8_t> EncodeAll(const std::vector<T>& items, size_t size, Encode encode) {
    std::vector<uint8_t> bytes(items.size() * size, 0);
    for (size_t i = 0; i < items.size(); ++i) encode(items[i], bytes.data() + i * size);
    return bytes;
}

std::string Damaged(const std::string& component, const std::string& text) {
    return "Component \"" + component + "\": opening the keyword index: " + text +
           " (the index files are damaged; build the index again)";
}

// The problems of the reference chains and slots, each as one line.
void CheckReferences(const TIndexData& d, const TIndexPaths& paths, std::vector<std::string>& problems) {
    const size_t blocks = d.Blocks.size();
    for (size_t b = 0; b < blocks; ++b) {
        const TReferenceBlock& block = d.Blocks[b];
        // A count outside 1..31 is reported once, and that block's link and slots are skipped,
        // since Count bounds the slot loop.
        if (block.Count < 1 || block.Count > kSlotsPerBlock) {
            problems.push_back("block " + std::to_string(b) + " of " + paths.References + " counts " +
                               std::to_string(block.Count) + " slots, not 1 to 31");
            continue;
        }
        // Next is -1 or a block of this file, and a block that links on must be full. So a chain
        // of 40 references is a block of 31 followed by a block of 9 that ends in -1.
        if (block.Next != -1 && (block.Next < 0 || size_t(block.Next) >= blocks))
            problems.push_back("block " + std::to_string(b) + " of " + paths.References +
                               " continues at block " + std::to_string(block.Next) + ", outside the file");
        else if (block.Next != -1 && block.Count != kSlotsPerBlock)
            problems.push_back("block " + std::to_string(b) + " of " + paths.References +
                               " has free slots but is not the last of its chain");
        for (int s = 0; s < block.Count; ++s)
            if (block.Documents[s] < 0 || size_t(block.Documents[s]) >= d.Documents.size())
                problems.push_back("block " + std::to_string(b) + " of " + paths.References + " names document " +
                                   std::to_string(block.Documents[s]) + ", outside " + paths.Documents);
    }
    for (size_t k = 0; k < d.Keywords.size(); ++k) {
        const std::string& word = d.Keywords[k].Keyword;
        int32_t b = d.Keywords[k].FirstBlock;
        size_t steps = 0;
        // With 3 blocks, a chain 0, 1, 0, 1 is stopped at its fourth step as a loop, so damaged
        // links cannot make this walk endless.
        while (b != -1) {
            if (b < 0 || size_t(b) >= blocks) {
                problems.push_back("keyword \"" + word + "\" refers to block " + std::to_string(b) +
                                   ", outside " + paths.References);
                break;
            }
            if (++steps > blocks) {
                problems.push_back("the chain of keyword \"" + word + "\" does not end (a loop)");
                break;
            }
            b = d.Blocks[size_t(b)].Next;
        }
        // Keywords must rise strictly by their lower-cased form, so two records that differ only
        // in case are also reported.
        if (k > 0 && !(LowerKeyword(d.Keywords[k - 1].Keyword) < LowerKeyword(word)))
            problems.push_back("keyword \"" + word + "\" (record " + std::to_string(k) + ") is out of order in " +
                               paths.Keywords);
    }
}

// Decodes the three files; problems with whole records (sizes, length
// bytes) go to `problems` and stop the decoding of that file.
TIndexData DecodeFiles(const TIndexPaths& paths, std::vector<std::string>& problems) {
    TIndexData d;
    // Notes a length that is no multiple of the record size, then drops the partial tail so the
    // loops below see only whole records.
    const auto records = [&](const std::string& file, size_t size) {
        std::vector<uint8_t> bytes = ReadIndexFile(file);
        if (bytes.size() % size != 0)
            problems.push_back(file + " holds " + std::to_string(bytes.size()) + " bytes, not a whole number of " +
                               std::to_string(size) + "-byte records");
        bytes.resize(bytes.size() - bytes.size() % size);
        return bytes;
    };
    // A bad length byte stops the keyword file at that record, and the records before it are kept.
    // Input/output errors from ReadIndexFile are not caught here.
    try {
        const std::vector<uint8_t> k = records(paths.Keywords, kKeywordRecordSize);
        for (size_t i = 0; i * kKeywordRecordSize < k.size(); ++i)
            d.Keywords.push_back(DecodeKeywordRecord(k.data() + i * kKeywordRecordSize, paths.Keywords, i));
    } catch (const EKVLIndexError& e) {
        problems.push_back(e.what());
    }
    const std::vector<uint8_t> r = records(paths.References, kReferenceBlockSize);
    for (size_t i = 0; i * kReferenceBlockSize < r.size(); ++i)
        d.Blocks.push_back(DecodeReferenceBlock(r.data() + i * kReferenceBlockSize));
    try {
        const std::vector<uint8_t> u = records(paths.Documents, kDocumentRecordSize);
        for (size_t i = 0; i * kDocumentRecordSize < u.size(); ++i)
            d.Documents.push_back(DecodeDocumentRecord(u.data() + i * kDocumentRecordSize, paths.Documents, i));
    } catch (const EKVLIndexError& e) {
        problems.push_back(e.what());
    }
    return d;
}

}  // namespace

// A length byte, 59 text bytes and FirstBlock at offset 60 make 64 bytes.
void EncodeKeywordRecord(const TKeywordRecord& r, uint8_t* out) {
    std::memset(out, 0, kKeywordRecordSize);
    PutText(out, kKeywordCapacity, r.Keyword);
    PutI32(out + 60, r.FirstBlock);
}

// All 31 slots are written, used or not: the count at 0, next at 4, documents from 8 and values
// from 132, which fills 256 bytes exactly, so no zeroing is needed.
void EncodeReferenceBlock(const TReferenceBlock& b, uint8_t* out) {
    PutI32(out, b.Count);
    PutI32(out + 4, b.Next);
    for (int i = 0; i < kSlotsPerBlock; ++i) {
        PutI32(out + 8 + 4 * i, b.Documents[i]);
        PutI32(out + 132 + 4 * i, b.Values[i]);
    }
}

void EncodeDocumentRecord(const TDocumentRecord& d, uint8_t* out) {
    std::memset(out, 0, kDocumentRecordSize);
    PutText(out, kDocumentTextCapacity, d.Name);
    PutText(out + 128, kDocumentTextCapacity, d.Description);
}

TKeywordRecord DecodeKeywordRecord(const uint8_t* in, const std::string& file, size_t record) {
    return {GetText(in, kKeywordCapacity, file, record, "keyword"), GetI32(in + 60)};
}

TReferenceBlock DecodeReferenceBlock(const uint8_t* in) {
    TReferenceBlock b;
    b.Count = GetI32(in);
    b.Next = GetI32(in + 4);
    for (int i = 0; i < kSlotsPerBlock; ++i) {
        b.Documents[i] = GetI32(in + 8 + 4 * i);
        b.Values[i] = GetI32(in + 132 + 4 * i);
    }
    return b;
}

TDocumentRecord DecodeDocumentRecord(const uint8_t* in, const std::string& file, size_t record) {
    return {GetText(in, kDocumentTextCapacity, file, record, "document name"),
            GetText(in + 128, kDocumentTextCapacity, file, record, "description")};
}

std::vector<uint8_t> EncodeKeywordFile(const std::vector<TKeywordRecord>& records) {
    return EncodeAll(records, kKeywordRecordSize, EncodeKeywordRecord);
}
std::vector<uint8_t> EncodeReferenceFile(const std::vector<TReferenceBlock>& blocks) {
    return EncodeAll(blocks, kReferenceBlockSize, EncodeReferenceBlock);
}
std::vector<uint8_t> EncodeDocumentFile(const std::vector<TDocumentRecord>& documents) {
    return EncodeAll(documents, kDocumentRecordSize, EncodeDocumentRecord);
}

// The file name is cut at its first dot, so "/data/tv_index.cfg" gives "/data/tv_index" plus
// ".ixk", ".ixd" and ".ixu". An empty name, or one that starts with a dot, becomes "unknown".
TIndexPaths IndexPathsFor(const std::string& basePath) {
    std::filesystem::path path(basePath);
    std::string name = path.filename().string();
    name = name.substr(0, name.find('.'));
    if (name.empty()) name = "unknown";
    path.replace_filename(name);
    const std::string base = path.string();
    return {base + ".ixk", base + ".ixd", base + ".ixu"};
}

TIndexData LoadIndexData(const TIndexPaths& paths, const std::string& componentName) {
    std::vector<std::string> problems;
    TIndexData d = DecodeFiles(paths, problems);
    // Cross checks on partly decoded data would only add follow-on problems; only the first
    // problem reaches the message.
    if (problems.empty()) CheckReferences(d, paths, problems);
    if (!problems.empty()) throw EKVLIndexError(Damaged(componentName, problems.front()));
    return d;
}

std::vector<std::string> CheckIndexFiles(const TIndexPaths& paths) {
    std::vector<std::string> problems;
    const TIndexData d = DecodeFiles(paths, problems);
    CheckReferences(d, paths, problems);
    return problems;
}

std::vector<uint8_t> ReadIndexFile(const std::string& file) {
    // Opening at the end makes tellg give the size, so the buffer is allocated once before the
    // read rewinds.
    if (!FileExists(file)) return {};
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) throw EInOutError(file, std::strerror(errno), errno);
    std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        throw EInOutError(file, "the file could not be read whole");
    return bytes;
}

void WriteIndexFile(const std::string& file, const std::vector<uint8_t>& bytes) {
    // These are working copies: the database keeps the durable ones, so the
    // replacement is atomic but not synced.
    const std::string temp = file + ".tmp~";
    // The rename happens only if the stream is still good after closing. On failure the reason is
    // taken before the temporary file is removed, because the removal reuses ec.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    std::error_code ec;
    if (out) std::filesystem::rename(temp, file, ec);
    if (!out || ec) {
        const std::string reason = ec ? ec.message() : std::string(std::strerror(errno));
        std::filesystem::remove(temp, ec);
        throw EInOutError(file, reason);
    }
}

}  // namespace velmora
