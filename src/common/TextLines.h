#pragma once
// Splitting a stored text or small file into lines, for the formats that end
// lines with LF or CR LF (slide show scripts, album parameter files).
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The lines of a text, without their CR LF or LF; a final line end opens no
// further line.
inline std::vector<std::string> TextLines(std::string_view text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace velmora
