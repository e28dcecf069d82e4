/*
 * Builds and reads the lines of the viewed-entries history. HistoryLine lays out the ItemId, the
 * bracketed name and the caption, and HistoryLineItemId reads the number back from such a line.
 * TViewHistory::Add puts a new line first and drops older lines that hold the same bracketed name.
 * Widths and name cuts count UTF-8 code points by skipping continuation bytes.
 */
#include "ViewHistory.h"

#include <cstdio>

namespace velmora {

namespace {

// Counts every byte that is not a continuation byte (10xxxxxx), so each ASCII or lead byte is one
// character.
size_t CodePoints(std::string_view text) {
    size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// The first `count` characters, never splitting one.
std::string_view FirstCharacters(std::string_view text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // Returns at the lead byte of character count+1; for count 2 on "aéb" that is byte 3,
        // giving "aé".
        if (seen++ == count) return text.substr(0, i);
    }
    return text;
}

}  // namespace

std::string HistoryLine(int32_t itemId, std::string_view name, std::string_view caption) {
    char id[16];
    // "%08d" pads to eight digits; larger or negative ids simply take more characters.
    std::snprintf(id, sizeof id, "%08d", static_cast<int>(itemId));
    std::string line = std::string(id) + " [" + std::string(name) + "]";
    const size_t width = CodePoints(line);
    // A line already wider than the width gets no padding, and the caption still follows after two
    // blanks.
    if (width < kHistoryLineWidth) line.append(kHistoryLineWidth - width, ' ');
    return line + "  " + std::string(caption);
}

int32_t HistoryLineItemId(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    int64_t value = 0;
    const size_t start = i;
    // Stopping once the value passes INT32_MAX keeps the int64 from overflowing on long digit
    // runs; such a line yields 0.
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && value <= INT32_MAX)
        value = value * 10 + (line[i++] - '0');
    if (i == start || value > INT32_MAX) return 0;
    return static_cast<int32_t>(value);
}

void TViewHistory::Add(int32_t itemId, std::string_view name, std::string_view caption) {
    const std::string mark = "[" + std::string(FirstCharacters(name, kHistoryNameLength)) + "]";
    std::vector<std::string> lines;
    lines.reserve(lines_.size() + 1);
    lines.push_back(HistoryLine(itemId, name, caption));
    for (std::string& line : lines_)
        if (line.find(mark) == std::string::npos) lines.push_back(std::move(line));
    lines_ = std::move(lines);
}

int32_t TViewHistory::ItemIdOfLine(size_t index) const {
    return index < lines_.size() ? HistoryLineItemId(lines_[index]) : 0;
}

}  // namespace velmora
