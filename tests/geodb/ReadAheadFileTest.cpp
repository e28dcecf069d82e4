// The read-ahead window of the data file: what it serves must always be
// what the file holds, whatever reads, writes and truncations come between.
#include <gtest/gtest.h>

#include <random>

#include "MemFileSystem.h"
#include "ReadAheadFile.h"

namespace velmora {
namespace {

TEST(ReadAheadFile, ServesWhatTheFileHoldsThroughReadsWritesAndTruncations) {
    TMemFileSystem fs;
    std::unique_ptr<TFileHandle> plain = fs.Open("data", TOpenMode::omCreate);
    std::vector<uint8_t> bytes(3 * TReadAheadFile::kWindow + 123);
    std::mt19937 random(5);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    plain->Write(0, bytes.data(), bytes.size());
    TReadAheadFile file(fs.Open("data", TOpenMode::omReadWrite));

    std::uniform_int_distribution<int> action(0, 9);
    uint64_t at = 0;
    for (int step = 0; step < 5000; ++step) {
        const int a = action(random);
        const uint64_t size = file.Size();
        if (a == 0) {  // a write somewhere, as the other handle sees it too
            const uint64_t offset = random() % size;
            const uint8_t value = static_cast<uint8_t>(random());
            file.Write(offset, &value, 1);
            bytes[offset] = value;
        } else if (a == 1 && step % 50 == 0) {
            const uint64_t cut = size - random() % 1000;
            file.Truncate(cut);
            bytes.resize(cut);
        } else {
            // Mostly reads in sequence, now and then a jump or a large read.
            const size_t n = a == 2 ? TReadAheadFile::kSmallRead + 1 + random() % 50000 : 1 + random() % 1500;
            at = a == 3 ? random() % size : at + random() % 300;
            if (at >= size) at = 0;
            std::vector<uint8_t> got(n);
            const size_t read = file.Read(at, got.data(), n);
            const size_t expected = std::min<uint64_t>(n, bytes.size() - at);
            ASSERT_EQ(read, expected) << "step " << step;
            ASSERT_TRUE(std::equal(got.begin(), got.begin() + static_cast<long>(read), bytes.begin() + static_cast<long>(at)))
                << "step " << step << " at " << at;
            at += read;
        }
    }
}

}  // namespace
}  // namespace velmora
