/*
 * Keeps settings in memory in a map keyed by (group, name), finds the settings file from the
 * environment, and converts typed values to and from stored text. The readers fall back to a
 * default on malformed text instead of failing, and the writers produce the forms the readers
 * parse back.
 */
#include "SettingsStore.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace velmora {

std::optional<std::string> TMemorySettingsStore::Find(std::string_view group, std::string_view name) {
    const auto it = values_.find({std::string(group), std::string(name)});
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void TMemorySettingsStore::Write(std::string_view group, std::string_view name, std::string_view value) {
    values_[{std::string(group), std::string(name)}] = std::string(value);
}

void TMemorySettingsStore::Remove(std::string_view group, std::string_view name) {
    values_.erase({std::string(group), std::string(name)});
}

std::vector<std::string> TMemorySettingsStore::Names(std::string_view group) {
    std::vector<std::string> names;
    // The map orders by group and then by name, so one pass yields this group's names already
    // sorted, at the cost of walking every stored value.
    for (const auto& [key, value] : values_)
        if (key.first == group) names.push_back(key.second);
    return names;
}

std::string SettingsFilePath() {
    if (const char* file = std::getenv("VELMORA_SETTINGS"); file != nullptr && *file != '\0') return file;
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
        config = xdg;
    } else {
        const char* user = std::getenv("HOME");
        config = std::string(user != nullptr ? user : "") + "/.config";
    }
    // Ensures one separator before the file part; with HOME unset this gives "/.config/".
    if (config.empty() || config.back() != '/') config += '/';
    return config + "Kestrane/velmora.conf";
}

std::string BoolToText(bool value) {
    return value ? "TRUE" : "FALSE";
}

bool TextToBool(std::string_view text) {
    // Only exactly four characters can match, with ASCII upper case folded by hand: "True" is
    // true, "true " is false.
    if (text.size() != 4) return false;
    constexpr std::string_view kTrue = "true";
    for (size_t i = 0; i < 4; ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
        if (c != kTrue[i]) return false;
    }
    return true;
}

namespace {

std::string_view SkipBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

}  // namespace

std::string IntToText(int value) {
    return std::to_string(value);
}

int TextToInt(std::string_view text) {
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Accumulated as a negative number so that INT_MIN fits.
    constexpr long long kMin = std::numeric_limits<int>::min();
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        // Digits are subtracted, so "2147483648" reaches exactly kMin; negating it exceeds INT_MAX
        // and is clamped below, while "-2147483648" is returned unchanged.
        value = value * 10 - (c - '0');
        if (value < kMin) {
            value = kMin - 1;  // saturated; further digits change nothing
            break;
        }
    }
    // Past kMin the value was saturated to kMin - 1, so "99999999999" gives INT_MIN with a '-' and
    // INT_MAX without one.
    if (negative) return value < kMin ? std::numeric_limits<int>::min() : int(value);
    return -value > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(-value);
}

std::string RealToText(double value) {
    if (!std::isfinite(value)) value = 0;
    // Large enough for the longest fixed-point double, about 309 integer digits plus sign, point
    // and 3 decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    return std::string(buffer, result.ptr);
}

double TextToReal(std::string_view text) {
    text = SkipBlanks(text);
    // from_chars takes no "+" and, in general format, would read "inf"/"nan".
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const size_t digits = text.empty() || text.front() != '-' ? 0 : 1;
    // The character after the sign must be a digit or '.', which turns "inf", "nan", "e5" and
    // empty text into 0 before from_chars runs.
    if (text.size() <= digits ||
        !(std::isdigit(static_cast<unsigned char>(text[digits])) || text[digits] == '.'))
        return 0;
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number out of double's range makes from_chars set an error, which gives 0 like any other
    // bad text.
    if (result.ec != std::errc() || !std::isfinite(value)) return 0;
    return value;
}

std::string ColourToText(uint32_t colour) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text(8, '0');
    // Fills from the last digit backwards, one nibble per step, so leading zeros stay: 0xFF gives
    // "000000FF".
    for (int i = 7; i >= 0; --i, colour >>= 4) text[size_t(i)] = kHex[colour & 0xF];
    return text;
}

std::optional<uint32_t> TextToColour(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    if (text.front() == '$') text.remove_prefix(1);
    // At most 8 hex digits, so the shift below never pushes bits out of the 32-bit value.
    if (text.empty() || text.size() > 8) return std::nullopt;
    uint32_t colour = 0;
    for (const char c : text) {
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = uint32_t(c - 'A' + 10);
        else
            return std::nullopt;
        colour = colour << 4 | digit;
    }
    return colour;
}

}  // namespace velmora
