/*
 * Computes CRC-32 checksums with zlib's crc32, either piece by piece through TCrc32::Add or over a
 * whole buffer or file, and writes them as eight hexadecimal digits. FileCrcText streams a file
 * through one TCrc32 in 64 KiB reads and gives CrcText(0) for a file that is not a regular file or
 * cannot be opened or read.
 */
#include "Crc32.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace velmora {

void TCrc32::Add(std::string_view bytes) {
    // zlib takes at most a uInt per call.
    while (!bytes.empty()) {
        // 1 << 30 fits in a uInt, so a view of 3 GiB goes to zlib as three calls of 1 GiB each.
        const size_t n = std::min<size_t>(bytes.size(), 1u << 30);
        value_ = static_cast<uint32_t>(
            crc32(value_, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(n)));
        bytes.remove_prefix(n);
    }
}

uint32_t Crc32Of(std::string_view bytes) {
    TCrc32 crc;
    crc.Add(bytes);
    return crc.Value();
}

std::string CrcText(uint32_t crc) {
    char text[9];
    // Nine bytes hold the eight digits and the terminator: 255 gives "000000FF".
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(crc));
    return text;
}

bool IsCrcText(std::string_view text) {
    if (text.size() != 8) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string FileCrcText(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return CrcText(0);
    std::ifstream in(path, std::ios::binary);
    if (!in) return CrcText(0);
    TCrc32 crc;
    std::vector<char> buffer(1 << 16);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read fills the buffer only partly and sets eof and fail, but gcount still
        // counts those bytes, so they are added before the loop ends.
        crc.Add(std::string_view(buffer.data(), static_cast<size_t>(in.gcount())));
    }
    // bad() tells a read error apart from the normal end of file, which sets only eof and fail.
    if (in.bad()) return CrcText(0);
    return CrcText(crc.Value());
}

}  // namespace velmora
