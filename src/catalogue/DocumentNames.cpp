/*
 * Builds and parses the names that tie thumbnails and originals to their photo, checks reserved
 * names, finds BLOB documents by exact name and kind, and reads names out of calibration and
 * import-filter texts. A derived name is a prefix, an eight-digit ItemId and a suffix, and
 * DerivedOwner reverses that, ignoring case. The text readers walk the content line by line with
 * NextLine and act on the first line that carries the wanted marker.
 */
#include "DocumentNames.h"

#include <cstdio>

#include "GeoDBTypes.h"
#include "KVL_GeoDB.h"

namespace velmora {

namespace {

std::optional<int32_t> DerivedOwner(std::string_view name, std::string_view prefix) {
    const std::string lower = LowerAscii(name);
    constexpr size_t kDigits = 8;
    // The name must have exactly the length of prefix, eight digits and suffix: ItemId 42 gives
    // "00000042" between them, and that reads back as 42.
    if (lower.size() != prefix.size() + kDigits + kDerivedNameSuffix.size() ||
        lower.compare(0, prefix.size(), prefix) != 0 ||
        lower.compare(prefix.size() + kDigits, std::string::npos, kDerivedNameSuffix) != 0)
        return std::nullopt;
    int32_t id = 0;
    for (size_t i = prefix.size(); i < prefix.size() + kDigits; ++i) {
        if (lower[i] < '0' || lower[i] > '9') return std::nullopt;
        id = id * 10 + (lower[i] - '0');
    }
    return id;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A line of 8-bit text: up to a line feed, control characters other than TAB
// dropped (CR LF files).
std::string NextLine(std::string_view text, size_t& pos) {
    std::string line;
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c == '\n') break;
        // CR and other control bytes are dropped, so CR LF lines come out without the CR; bytes
        // from 0x80 up are kept.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') line += c;
    }
    return line;
}

}  // namespace

std::string ItemIdText(int32_t itemId) {
    char buf[16];
    // At least eight digits, zero-padded, as DerivedOwner expects to read back.
    std::snprintf(buf, sizeof buf, "%08d", static_cast<int>(itemId));
    return buf;
}

std::string ThumbnailName(int32_t photoItemId) {
    return std::string(kThumbnailPrefix) + ItemIdText(photoItemId) + std::string(kDerivedNameSuffix);
}

std::string OriginalName(int32_t photoItemId) {
    return std::string(kOriginalPrefix) + ItemIdText(photoItemId) + std::string(kDerivedNameSuffix);
}

std::optional<int32_t> ThumbnailOwner(std::string_view name) {
    return DerivedOwner(name, kThumbnailPrefix);
}
std::optional<int32_t> OriginalOwner(std::string_view name) {
    return DerivedOwner(name, kOriginalPrefix);
}

bool IsReservedName(std::string_view name) {
    // Thumbnail and original names are reserved for any owner ItemId and are matched regardless of
    // case, like the fixed list.
    if (ThumbnailOwner(name) || OriginalOwner(name)) return true;
    const std::string lower = LowerAscii(name);
    for (const TReservedName& r : kReservedNames)
        if (lower == r.Name) return true;
    return false;
}

std::string ExactNamePattern(std::string_view name) {
    return "=" + std::string(name);
}

int FindDocument(TGeoDB& db, std::string_view name, int32_t kind) {
    // An empty exact pattern would match every entry.
    if (name.empty()) return 0;
    const std::string pattern = ExactNamePattern(name);
    // Each search starts just after the last hit, so every BLOB with exactly this name is checked
    // until one has the wanted kind; 0 when none has it.
    for (int n = db.FindEntryFiltered(pattern, itBLOB, 255, 1); n > 0;
         n = db.FindEntryFiltered(pattern, itBLOB, 255, n + 1)) {
        if (db.GetEntry(n).Tag == kind) return n;
    }
    return 0;
}

int FindThumbnailOf(TGeoDB& db, int32_t photoItemId) {
    return FindDocument(db, ThumbnailName(photoItemId), btThumbnail);
}

int FindOriginalOf(TGeoDB& db, int32_t photoItemId) {
    return FindDocument(db, OriginalName(photoItemId), btPhotoOrg);
}

std::string_view FileNamePart(std::string_view path) {
    // Both separators count: "C:\maps/a.jpg" gives "a.jpg".
    const size_t sep = path.find_last_of("/\\");
    return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

std::string CalibrationMapImageName(std::string_view calibrationText) {
    for (size_t pos = 0; pos < calibrationText.size();) {
        const std::string line = NextLine(calibrationText, pos);
        const std::string lower = LowerAscii(line);
        // Only a line that holds both "<geomap" and "kvlcsuite", in any case, is looked at, and
        // the first such line decides the result.
        if (lower.find("<geomap") == std::string::npos || lower.find("kvlcsuite") == std::string::npos)
            continue;
        // Attributes are written as a blank, the name, "=" and the quoted value.
        static constexpr std::string_view kMapAttribute = " map=\"";
        // The attribute is found in the lower-cased copy, but the value is cut from the original
        // line at the same offsets, so its case is kept.
        const size_t at = lower.find(kMapAttribute);
        if (at == std::string::npos) return {};
        const size_t begin = at + kMapAttribute.size();
        // Without a closing quote, end is npos and substr takes the rest of the line.
        const size_t end = line.find('"', begin);
        const std::string value = DecodeText(Trim(std::string_view(line).substr(begin, end - begin)));
        // Any directory part is dropped, so only the trimmed file name is returned.
        return std::string(Trim(FileNamePart(value)));
    }
    return {};
}

std::string ImportFilterEntryName(std::string_view fileName, std::string_view content) {
    static constexpr std::string_view kNiceName = "[nicename=";
    for (size_t pos = 0; pos < content.size();) {
        const std::string line = NextLine(content, pos);
        const size_t at = LowerAscii(line).find(kNiceName);
        if (at == std::string::npos) continue;
        const size_t begin = at + kNiceName.size();
        const size_t end = line.find(']', begin);
        const std::string name = DecodeText(Trim(std::string_view(line).substr(begin, end - begin)));
        // An empty nicename ends the search, and the file name part of fileName is used instead.
        if (!name.empty()) return name;
        break;
    }
    return std::string(FileNamePart(fileName));
}

}  // namespace velmora
