#pragma once
// Shared helpers for the store's tests: databases on an in-memory file
// system, payload builders and a reference check of a reopened database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KVL_GeoDB.h"
#include "MemFileSystem.h"

namespace velmora::test {

// Bytes from hand-written hex: "01 02 20*57" (a pair per byte, "XX*N" repeats
// a byte N times, "#" starts a comment to the end of the line).
std::vector<uint8_t> Hex(const std::string& text);

std::vector<uint8_t> Bytes(std::string_view text);
std::vector<uint8_t> Pattern(size_t size, uint8_t seed);

TEntryFields BlobFields(int32_t tag = 3, double date = 0);

struct TMemDB {
    TMemFileSystem fs;
    TGeoDB db{"GeoDB1", fs};
    std::vector<int> events;
    explicit TMemDB(const std::string& name = "/db/test.kvlgds") {
        db.SetDBName(name);
        db.OnPercentDone = [this](TGeoDB&, int p) { events.push_back(p); };
    }
    int AddBlob(const std::string& name, const std::vector<uint8_t>& data, TEntryFields f = BlobFields());
    std::vector<uint8_t> Payload(int n);
    std::vector<uint8_t>& File(const std::string& ext) { return fs.Contents("/db/test" + ext); }
};

}  // namespace velmora::test
