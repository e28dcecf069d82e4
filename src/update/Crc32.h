#pragma once
// CRC-32 of ISO 3309 / ITU-T V.42 (reflected polynomial EDB88320, initial
// value all ones, final complement), the checksum the update definition
// lists for every file, computed with zlib.
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// Running checksum over pieces of a file.
class TCrc32 {
public:
    void Add(std::string_view bytes);
    uint32_t Value() const { return value_; }

private:
    uint32_t value_ = 0;  // zlib's running value (already complemented)
};

uint32_t Crc32Of(std::string_view bytes);
// Eight upper-case hexadecimal digits.
std::string CrcText(uint32_t crc);
// Whether `text` is exactly eight hexadecimal digits (either case).
bool IsCrcText(std::string_view text);
// The checksum of the whole file as CrcText; a file that can't be read (or
// isn't a regular file) gives "00000000".
std::string FileCrcText(const std::string& path);

}  // namespace velmora
