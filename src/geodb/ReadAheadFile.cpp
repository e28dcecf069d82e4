#include "ReadAheadFile.h"

#include <algorithm>
#include <cstring>

namespace velmora {

size_t TReadAheadFile::Read(uint64_t offset, void* buffer, size_t n) {
    if (n > kSmallRead) return file_->Read(offset, buffer, n);
    if (offset >= windowStart_ && offset + n <= windowStart_ + window_.size()) {
        std::memcpy(buffer, window_.data() + (offset - windowStart_), n);
        lastEnd_ = offset + n;
        return n;
    }
    // Only a read that follows the previous one closely starts a window: a
    // single read somewhere costs no more than it did.
    const bool inSequence = lastEnd_ != UINT64_MAX && offset >= lastEnd_ && offset - lastEnd_ <= kSmallRead;
    lastEnd_ = offset + n;
    if (!inSequence) return file_->Read(offset, buffer, n);
    window_.resize(kWindow);
    window_.resize(file_->Read(offset, window_.data(), kWindow));
    windowStart_ = offset;
    const size_t got = std::min(n, window_.size());
    std::memcpy(buffer, window_.data(), got);
    return got;
}

void TReadAheadFile::Write(uint64_t offset, const void* data, size_t n) {
    window_.clear();
    file_->Write(offset, data, n);
}

void TReadAheadFile::Truncate(uint64_t size) {
    window_.clear();
    file_->Truncate(size);
}

}  // namespace velmora
