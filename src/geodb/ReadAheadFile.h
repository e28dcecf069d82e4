#pragma once
// A file handle that serves small reads in sequence from a window read
// ahead: a pass over every BLOB header (a view rebuild, the keyword index)
// then costs one system call per window instead of one per header. Reads
// out of sequence and large reads go straight to the file; every write and
// truncation drops the window, so a read never sees stale bytes.
#include <memory>
#include <vector>

#include "FileSystem.h"

namespace velmora {

class TReadAheadFile final : public TFileHandle {
public:
    explicit TReadAheadFile(std::unique_ptr<TFileHandle> file) : file_(std::move(file)) {}

    size_t Read(uint64_t offset, void* buffer, size_t n) override;
    void Write(uint64_t offset, const void* data, size_t n) override;
    uint64_t Size() override { return file_->Size(); }
    void Truncate(uint64_t size) override;
    void Sync() override { file_->Sync(); }

    static constexpr size_t kWindow = 256 * 1024;
    static constexpr size_t kSmallRead = 16 * 1024;

private:
    std::unique_ptr<TFileHandle> file_;
    std::vector<uint8_t> window_;
    uint64_t windowStart_ = 0;
    uint64_t lastEnd_ = UINT64_MAX;  // where the previous small read ended
};

}  // namespace velmora
