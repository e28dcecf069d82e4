/*
 * Builds payloads and entry fields for the store tests and moves BLOBs through a TMemDB: Hex,
 * Bytes and Pattern make byte vectors, BlobFields presets a BLOB's fields, and AddBlob and Payload
 * go through the store's AddData and RetrieveBLOB.
 */
#include "GeoDBFixture.h"

#include <sstream>

namespace velmora::test {

std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Text after '#' is dropped before the line is split, so "20*3 # pad" yields three 0x20
        // bytes.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string w;
        while (words >> w) {
            auto star = w.find('*');
            auto value = static_cast<uint8_t>(std::stoul(w.substr(0, star), nullptr, 16));
            size_t count = star == std::string::npos ? 1 : std::stoul(w.substr(star + 1));
            out.insert(out.end(), count, value);
        }
    }
    return out;
}

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> v(size);
    // Since 7 * 256 is a multiple of 256, the i >> 8 term shifts each 256-byte run: with seed 1,
    // byte 256 is 2, not 1 again.
    for (size_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return v;
}

TEntryFields BlobFields(int32_t tag, double date) {
    TEntryFields f;
    f.ItemType = itBLOB;
    f.Tag = tag;
    f.DateTime = date;
    return f;
}

int TMemDB::AddBlob(const std::string& name, const std::vector<uint8_t>& data, TEntryFields f) {
    TBlobHeader h;
    h.Clear();
    f.ItemType = itBLOB;
    return db.AddData(name, {}, 0, f, h, data.data(), data.size(), false);
}

std::vector<uint8_t> TMemDB::Payload(int n) {
    TMemoryStream s;
    TBlobHeader h;
    // A failed read and an empty payload both give an empty vector.
    if (!db.RetrieveBLOB(n, s, h)) return {};
    return s.Data;
}

}  // namespace velmora::test
