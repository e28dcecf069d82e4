#pragma once
// The three record files of the keyword index (docs/file-formats.md):
//   ".ixk" keyword records, 64 bytes, sorted by the lower-cased keyword
//   ".ixd" reference blocks, 256 bytes, chains of up to 31 (document, value)
//   ".ixu" document records, 256 bytes
// Integers are 32-bit little-endian; texts are a length byte and the bytes.
// Decoding checks every length byte against its field, so a damaged file
// raises EKVLIndexError instead of reading past a field.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "KVL_Error.h"

namespace velmora {

// Errors of the keyword index: damaged files, files that cannot be written.
// Message: Component "NAME": OPERATION: TEXT
class EKVLIndexError : public EKVLError {
public:
    using EKVLError::EKVLError;
};

inline constexpr size_t kKeywordRecordSize = 64;
inline constexpr size_t kReferenceBlockSize = 256;
inline constexpr size_t kDocumentRecordSize = 256;
inline constexpr size_t kKeywordCapacity = 59;    // bytes of a keyword
inline constexpr size_t kDocumentTextCapacity = 127;
inline constexpr int kSlotsPerBlock = 31;
// Count, next, 31 documents and 31 values fill a block exactly.
static_assert(8 + kSlotsPerBlock * 8 == kReferenceBlockSize);

struct TKeywordRecord {
    std::string Keyword;     // spelled as first met, at most 59 bytes
    int32_t FirstBlock = 0;  // record number in the reference file
    bool operator==(const TKeywordRecord&) const = default;
};

struct TReferenceBlock {
    int32_t Count = 0;  // used slots, 1..31
    int32_t Next = -1;  // next block of the chain, -1 for none
    std::array<int32_t, kSlotsPerBlock> Documents{};
    std::array<int32_t, kSlotsPerBlock> Values{};
    bool operator==(const TReferenceBlock&) const = default;
};

struct TDocumentRecord {
    std::string Name;
    std::string Description;
    bool operator==(const TDocumentRecord&) const = default;
};

// Encoding writes the text cut to its capacity without splitting a UTF-8
// character; unused bytes are zero so that equal content gives equal files.
void EncodeKeywordRecord(const TKeywordRecord& r, uint8_t* out);
void EncodeReferenceBlock(const TReferenceBlock& b, uint8_t* out);
void EncodeDocumentRecord(const TDocumentRecord& d, uint8_t* out);
// Decoding raises EKVLIndexError when a length byte is larger than its
// field; its message names `file` and the record only, for the caller to
// put into its own.
TKeywordRecord DecodeKeywordRecord(const uint8_t* in, const std::string& file, size_t record);
TReferenceBlock DecodeReferenceBlock(const uint8_t* in);
TDocumentRecord DecodeDocumentRecord(const uint8_t* in, const std::string& file, size_t record);

// The bytes of whole files.
std::vector<uint8_t> EncodeKeywordFile(const std::vector<TKeywordRecord>& records);
std::vector<uint8_t> EncodeReferenceFile(const std::vector<TReferenceBlock>& blocks);
std::vector<uint8_t> EncodeDocumentFile(const std::vector<TDocumentRecord>& documents);

// The three files of one index, as OpenIndex derives them.
struct TIndexPaths {
    std::string Keywords;    // ".ixk"
    std::string References;  // ".ixd"
    std::string Documents;   // ".ixu"
};
// The file names for `basePath`: its file name cut at the first "." with
// the three extensions; "unknown" when the path names no file.
TIndexPaths IndexPathsFor(const std::string& basePath);

// The three files read into memory, checked against each other.
struct TIndexData {
    std::vector<TKeywordRecord> Keywords;
    std::vector<TReferenceBlock> Blocks;
    std::vector<TDocumentRecord> Documents;
};

// Reads and decodes the three files (a missing file is empty). Raises
// EKVLIndexError when a file is damaged: a length that is not a whole number
// of records, a length byte over its field, a block count outside 1..31, a
// slot that names no document, a chain that leaves the file or comes back to
// a block it has passed, or keywords out of order. Chains are followed at
// most as many blocks as the file holds, so no file makes this loop.
TIndexData LoadIndexData(const TIndexPaths& paths, const std::string& componentName = "Index");
// Every problem of the files, one line each (empty when they agree). Never
// raises for damaged content; input/output failures raise EInOutError.
std::vector<std::string> CheckIndexFiles(const TIndexPaths& paths);

// Whole index files: a missing file reads as empty; writing replaces the
// file through a temporary one, so a failed write leaves the old file. The
// files are working copies and are not synced to disk.
// The bytes of the three files.
struct TIndexFiles {
    std::vector<uint8_t> Keywords, References, Documents;
};

std::vector<uint8_t> ReadIndexFile(const std::string& file);
void WriteIndexFile(const std::string& file, const std::vector<uint8_t>& bytes);

}  // namespace velmora
