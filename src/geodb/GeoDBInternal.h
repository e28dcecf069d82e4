#pragma once
// Helpers shared by the files that implement TGeoDB; not part of its interface.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "FileSystem.h"

namespace velmora::geodb_detail {

// Payloads are copied in blocks of this size; progress is reported per block.
constexpr size_t kBlock = 16384;
// Temporary names beside the database files.
constexpr const char* kTempSuffix = "_$aux";     // compaction
constexpr const char* kRewriteSuffix = "_$new";  // entry file written anew at open

inline int Percent(uint64_t done, uint64_t total) {
    return total == 0 ? 100
                      : static_cast<int>(std::llround(static_cast<double>(done) * 100.0 / static_cast<double>(total)));
}

inline std::string FileNamePart(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A whole file read into memory without clearing the buffer first.
struct TBytes {
    std::unique_ptr<uint8_t[]> Data;
    size_t Size = 0;
    const uint8_t* data() const { return Data.get(); }
    size_t size() const { return Size; }
};

inline TBytes ReadWhole(TFileSystem& fs, const std::string& path) {
    auto f = fs.Open(path, TOpenMode::omRead);
    TBytes bytes;
    const auto size = static_cast<size_t>(f->Size());
    bytes.Data = std::make_unique_for_overwrite<uint8_t[]>(size);
    bytes.Size = f->Read(0, bytes.Data.get(), size);
    return bytes;
}

}  // namespace velmora::geodb_detail
