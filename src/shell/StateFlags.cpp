/*
 * Formats, checks and stores the names of the 32 state flags. Storing writes them as one blob
 * entry in an open TGeoDB, and loading parses that blob back line by line into the same array.
 */
#include "StateFlags.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "GeoDBTypes.h"
#include "KVL_GeoDB.h"
#include "OleDate.h"

namespace velmora {

namespace {

constexpr int32_t kSystemKind = 7;

std::string TrimLower(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    std::string out(text.substr(first, last - first + 1));
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

double Now() {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // Current time as a local OLE date, stamped on the entry when it is written.
    return UnixToOleLocal(seconds.count());
}

}  // namespace

std::string FlagText(uint32_t flags, const TStateFlagNames& names) {
    std::string text;
    for (int bit = 0; bit < kStateFlagCount; ++bit)
        if (flags & (uint32_t(1) << bit)) text += " " + names[static_cast<size_t>(bit)] + ";";
    if (!text.empty()) text.pop_back();
    return text;
}

bool FlagDefined(std::string_view name, std::string_view undefinedTranslation) {
    // An empty name (a short name list in a database) defines nothing either.
    const std::string n = TrimLower(name);
    return !n.empty() && n != "undefined" && n != TrimLower(undefinedTranslation);
}

void StoreFlagNamesInDatabase(TGeoDB& db, const TStateFlagNames& names) {
    if (!db.IsOpen()) return;
    TMemoryStream stream;
    for (const std::string& name : names) {
        stream.Data.insert(stream.Data.end(), name.begin(), name.end());
        stream.Data.push_back('\r');
        stream.Data.push_back('\n');
    }
    TEntryFields fields;
    fields.Tag = kSystemKind;
    fields.DateTime = Now();
    // A positive index means the entry exists and is rewritten in place; otherwise a new entry is
    // added.
    const int n = db.FindEntry("=" + std::string(kStateFlagsEntryName));
    if (n > 0)
        db.UpdateBlobFromStream(n, kStateFlagsEntryName, stream, fields, TBlobHeader{});
    else
        db.AddBlobFromStream(kStateFlagsEntryName, stream, fields, TBlobHeader{});
}

bool LoadFlagNamesFromDatabase(TGeoDB& db, TStateFlagNames& names) {
    if (!db.IsOpen()) return false;
    const int n = db.FindEntry("=" + std::string(kStateFlagsEntryName));
    if (n <= 0) return false;
    TMemoryStream stream;
    TBlobHeader header;
    if (!db.RetrieveBLOB(n, stream, header)) return false;
    size_t flag = 0;
    std::string line;
    for (uint8_t byte : stream.Data) {
        // Lines beyond the number of names are ignored.
        if (flag == names.size()) break;
        if (byte == '\n') {
            names[flag++] = line;
            line.clear();
        } else if (byte >= ' ' || byte == '\t') {
            line += static_cast<char>(byte);
        }
    }
    // A last line without a closing LF still names the next flag; flags with no line left are
    // cleared.
    if (flag < names.size() && !line.empty()) names[flag++] = line;
    for (; flag < names.size(); ++flag) names[flag].clear();
    return true;
}

}  // namespace velmora
