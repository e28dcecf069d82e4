/*
 * Builds and parses the three text formats of photo renaming: the request written for the tool,
 * the tool's answer and the command line's map file. It also makes pattern names and applies
 * rename pairs to the database. Every path ends in ApplyPhotoRenames. That function first decides
 * an outcome for each pair against the names as they are now, and only then writes the accepted
 * renames and the thumbnail records that follow them. RenamePhotosWithTool chains request, tool
 * run, answer and apply, and removes both files whatever happens.
 */
#include "PhotoRename.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "DocumentKinds.h"
#include "KVL_Error.h"
#include "KVL_GeoDB.h"
#include "LazyWriteBatch.h"
#include "OleDate.h"
#include "ShellFiles.h"

namespace velmora {

namespace {

// Limits for files written by another program.
constexpr size_t kMaxPairs = 100000;

// Splits at LF and drops one CR before it. A final newline yields no empty last line, while empty
// lines in between are kept: "a\r\n\r\nb\r\n" gives "a", "", "b".
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

// The checks run in this order and the first failure is returned, so "a/.." is reported as
// rfSeparator, not rfDotDot. Only bytes below 32 count as control characters, so UTF-8 bytes of
// 128 and above pass.
TRenameRefusal CheckNewName(const std::string& name) {
    if (name.empty()) return rfEmpty;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return rfSeparator;
    if (name.find("..") != std::string::npos) return rfDotDot;
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }))
        return rfControl;
    if (name.size() > kNameCapacity) return rfTooLong;
    return rfNone;
}

std::string RenameDateText(double dateTime) {
    char buffer[64];
    // A non-finite date is written as zero, giving " 0.00000000000000E+0000".
    std::snprintf(buffer, sizeof buffer, "%.14E", std::isfinite(dateTime) ? dateTime : 0.0);
    // The exponent takes four digits, as the extended type's text form has.
    std::string text = buffer;
    const size_t e = text.find('E');
    // e + 2 skips the "E" and its sign, so the sign stays in the kept head. Example: 38765.4321
    // prints "3.87654321000000E+04"; the digits "04" are padded to "0004", giving "
    // 3.87654321000000E+0004". "E-05" becomes "E-0005" the same way.
    std::string digits = text.substr(e + 2);
    while (digits.size() < 4) digits.insert(digits.begin(), '0');
    return " " + text.substr(0, e + 2) + digits;
}

std::string RenameRequestText(const std::vector<TRenameItem>& items) {
    std::string text = std::string(kRenameRequestTitle) + "\r\n";
    for (const TRenameItem& item : items) text += RenameDateText(item.DateTime) + " " + item.Name + "\r\n";
    return text;
}

std::vector<TRenameItem> ParseRenameRequest(std::string_view text) {
    std::vector<TRenameItem> items;
    const std::vector<std::string_view> lines = Lines(text);
    for (size_t i = 1; i < lines.size() && items.size() < kMaxPairs; ++i) {
        const std::string line(lines[i]);
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        // The number runs from the first non-blank to the next blank. Everything after that single
        // blank, further blanks included, is the name: " 3.8E+0004 IMG 1.jpg" gives "IMG 1.jpg".
        const size_t blank = line.find(' ', start);
        if (blank == std::string::npos) continue;
        char* end = nullptr;
        const std::string number = line.substr(start, blank - start);
        const double value = std::strtod(number.c_str(), &end);
        // The whole number text must parse; "3.8x" or a bare name is skipped rather than read as a
        // partial number.
        if (end == number.c_str() || *end != '\0') continue;
        items.push_back({value, DecodeText(line.substr(blank + 1))});
    }
    return items;
}

std::string RenameAnswerText(const std::vector<TRenamePair>& pairs) {
    std::string text = std::to_string(pairs.size()) + "\r\n";
    for (const TRenamePair& p : pairs) text += "<" + p.OldName + ">=<" + p.NewName + ">\r\n";
    return text;
}

std::vector<TRenamePair> ParseRenameAnswer(std::string_view text) {
    const std::vector<std::string_view> lines = Lines(text);
    const std::string first = lines.empty() ? std::string() : TrimWhitespace(lines[0]);
    char* end = nullptr;
    const long count = std::strtol(first.c_str(), &end, 10);
    // An empty, non-numeric, partly numeric or negative count throws. A count larger than the
    // lines that follow just yields fewer pairs.
    if (first.empty() || *end != '\0' || count < 0) throw EKVLError("The renaming tool's answer is damaged.");
    std::vector<TRenamePair> pairs;
    // The stated count is capped at kMaxPairs, and pairs beyond the count are ignored.
    const size_t wanted = std::min(static_cast<size_t>(count), kMaxPairs);
    for (size_t i = 1; i < lines.size() && pairs.size() < wanted; ++i) {
        const std::string_view line = lines[i];
        const size_t middle = line.find(">=<");
        if (line.size() < 5 || line.front() != '<' || line.back() != '>' || middle == std::string_view::npos)
            continue;
        // The split is at the first ">=<". "<a.jpg>=<b.jpg>" has size 15 and middle 6, so the old
        // name is substr(1, 5) = "a.jpg" and the new name is substr(9, 15 - 6 - 4 = 5) = "b.jpg".
        // "<>=<>" yields an empty pair.
        pairs.push_back({DecodeText(line.substr(1, middle - 1)),
                         DecodeText(line.substr(middle + 3, line.size() - middle - 4))});
    }
    return pairs;
}

std::vector<TRenamePair> ParseRenameMap(std::string_view text) {
    std::vector<TRenamePair> pairs;
    const std::vector<std::string_view> lines = Lines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // Lines are not trimmed, so blanks around "=" stay part of the names. Only a "#" in the
        // first column marks a comment.
        if (line.empty() || line.front() == '#') continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            throw EKVLError("line " + std::to_string(i + 1) + " of the map is not old=new");
        // Unlike the answer file, a map over the limit is refused whole rather than cut short.
        if (pairs.size() == kMaxPairs) throw EKVLError("the map holds more than 100000 pairs");
        // The split is at the first "=", so "a=b=c" renames "a" to "b=c".
        pairs.push_back({DecodeText(line.substr(0, equals)), DecodeText(line.substr(equals + 1))});
    }
    return pairs;
}

std::vector<std::string> PatternNames(const TRenamePattern& pattern, const std::vector<TRenameItem>& items) {
    std::vector<std::string> names;
    // Digits is clamped to 0..9, so a negative count gives no counter.
    const int digits = std::clamp(pattern.Digits, 0, 9);
    for (size_t i = 0; i < items.size(); ++i) {
        std::string name = pattern.Prefix;
        const auto part = [&name](const std::string& text) {
            // A "_" goes in only between parts, and not after a prefix that already ends in "_" or
            // "-": prefix "Trip-" with date 2024-07-15 gives "Trip-2024-07-15".
            if (!name.empty() && name.back() != '_' && name.back() != '-') name += '_';
            name += text;
        };
        TDateParts d;
        // An item whose date does not decode gets neither a date nor a time part, even when the
        // pattern asks for them.
        const bool dated = DecodeOleDate(items[i].DateTime, d);
        char buffer[32];
        if (pattern.Date && dated) {
            std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.Year, d.Month, d.Day);
            part(buffer);
        }
        if (pattern.Time && dated) {
            std::snprintf(buffer, sizeof buffer, "%02d-%02d-%02d", d.Hour, d.Minute, d.Second);
            part(buffer);
        }
        if (digits > 0) {
            // The sum is formed in long long so FirstNumber + i can't overflow int. With
            // FirstNumber 1, Digits 3, the third item (i = 2) gets "003".
            std::snprintf(buffer, sizeof buffer, "%0*lld", digits,
                          static_cast<long long>(pattern.FirstNumber) + static_cast<long long>(i));
            part(buffer);
        }
        const std::string& old = items[i].Name;
        const size_t dot = old.rfind('.');
        // The extension, dot included, is appended with no "_". A name whose only dot is its first
        // character, such as ".hidden", has none. Without a prefix, dated parts or a counter, the
        // result is just the extension or empty.
        if (pattern.KeepExtension && dot != std::string::npos && dot > 0) name += old.substr(dot);
        names.push_back(name);
    }
    return names;
}

std::string RenameRefusalText(TRenameRefusal refusal) {
    switch (refusal) {
        case rfEmpty: return "the new name is empty";
        case rfSeparator: return "the new name holds a path separator";
        case rfDotDot: return "the new name holds \"..\"";
        case rfControl: return "the new name holds a control character";
        case rfTooLong: return "the new name is longer than 59 bytes";
        case rfDuplicate: return "the name is given twice";
        case rfTaken: return "another entry has that name";
        case rfNone: break;
    }
    return "";
}

std::vector<TRenameResult> ApplyPhotoRenames(TGeoDB& db, const std::vector<int>& candidates,
                                             const std::vector<TRenamePair>& pairs,
                                             std::vector<TThumbRecord>& thumbs) {
    std::unordered_map<std::string, int> byName;  // exact names of the candidates
    for (int n : candidates)
        if (n >= 1 && n <= db.NumEntries()) byName.emplace(db.GetEntry(n).Name, n);
    std::unordered_map<std::string, int> newNames, oldNames;
    for (const TRenamePair& p : pairs) {
        // New names are counted over every pair, including pairs whose old name matches no
        // candidate, and case-insensitively in ASCII. Old names are counted exactly.
        ++newNames[LowerAscii(p.NewName)];
        ++oldNames[p.OldName];
    }

    std::vector<TRenameResult> results;
    for (const TRenamePair& p : pairs) {
        TRenameResult r;
        r.Pair = p;
        const auto found = byName.find(p.OldName);
        if (found == byName.end()) {
            results.push_back(r);
            continue;
        }
        r.Entry = found->second;
        // An exact same name is reported unchanged before any check, so it is never refused.
        if (p.NewName == p.OldName) {
            r.Outcome = rnUnchanged;
        } else if ((r.Refusal = CheckNewName(p.NewName)) != rfNone) {
            r.Outcome = rnRefused;
        } else if (newNames[LowerAscii(p.NewName)] > 1 || oldNames[p.OldName] > 1) {
            r.Outcome = rnRefused;
            r.Refusal = rfDuplicate;
        } else {
            // Any other entry of that name, a letter case apart, is in the way;
            // chains (a to b while b goes to c) are refused the same way.
            const int holder = db.FindEntry("=" + p.NewName);
            const bool taken = holder > 0 && holder != r.Entry;
            r.Outcome = taken ? rnRefused : rnRenamed;
            r.Refusal = taken ? rfTaken : rfNone;
        }
        results.push_back(r);
    }

    // All entry updates and the thumbnail index save happen between creating the batch and Commit,
    // after every outcome is settled.
    TLazyWriteBatch batch(db);
    bool thumbsChanged = false;
    for (const TRenameResult& r : results) {
        if (r.Outcome != rnRenamed) continue;
        TGeoDBEntry e = db.GetEntry(r.Entry);
        e.Name = r.Pair.NewName;
        db.UpdateEntryRecord(r.Entry, e);
        // Every thumbnail record with the entry's ItemId takes the new name. The index is saved
        // only when at least one changed.
        for (TThumbRecord& t : thumbs)
            if (t.ItemId == e.ItemId) {
                t.Name = e.Name;
                thumbsChanged = true;
            }
    }
    if (thumbsChanged) SaveThumbnailIndex(db, thumbs);
    batch.Commit();
    return results;
}

std::vector<int> PhotoEntries(TGeoDB& db) {
    std::vector<int> photos;
    for (int n = 1; n <= db.NumEntries(); ++n) {
        const TGeoDBEntry e = db.GetEntry(n);
        // Photo entries are BLOB entries tagged btPhoto, returned in entry-number order.
        if (e.ItemType == itBLOB && e.Tag == btPhoto) photos.push_back(n);
    }
    return photos;
}

std::vector<TRenameResult> RenamePhotosWithTool(TGeoDB& db, const std::vector<int>& entries,
                                                std::vector<TThumbRecord>& thumbs, const std::string& workDir,
                                                const std::string& tool, const TRunTool& run) {
    const std::string request = workDir + kRenameRequestFile;
    const std::string answer = workDir + kRenameAnswerFile;
    std::error_code ignored;
    // An answer left from an earlier run must not pass for this one's.
    std::filesystem::remove(answer, ignored);
    std::vector<TRenameItem> items;
    for (int n : entries)
        if (n >= 1 && n <= db.NumEntries()) items.push_back({db.GetEntry(n).DateTime, db.GetEntry(n).Name});
    // The destructor runs on return and on any exception, including one from writing the request
    // or running the tool. Removal errors are ignored.
    struct TCleanUp {
        std::string Request, Answer;
        ~TCleanUp() {
            std::error_code ec;
            std::filesystem::remove(Request, ec);
            std::filesystem::remove(Answer, ec);
        }
    } cleanUp{request, answer};
    WriteFileReplacing(request, RenameRequestText(items));
    run(tool, {request});
    // The answer is applied only after the tool has ended, since run returns only then.
    return ApplyPhotoRenames(db, entries, ParseRenameAnswer(ReadWholeFile(answer)), thumbs);
}

}  // namespace velmora
