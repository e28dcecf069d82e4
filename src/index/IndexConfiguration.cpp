/*
 * Runs the keyword index's configuration language and adds documents from disk. ConfigLines cuts
 * the text into cleaned lines. RunConfigurationText matches each line by prefix against kCommands
 * and hands it to RunCommand, which changes settings_ or adds files; other lines go to
 * UnknownCommand. An error does not stop the run: each failing line overwrites the recorded
 * number, so the result is the last failing line, or 0. File values are resolved against the
 * configuration's folder and must lie inside the allowed folders; refused paths are collected in
 * refused_. AddFiles walks the folders in sorted order and matches names without regard to case
 * through MatchFileName.
 */
#include "IndexConfiguration.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>

#include "GeoDBTypes.h"
#include "IndexText.h"
#include "ShellFiles.h"
#include "TIndex.h"

namespace velmora {

namespace fs = std::filesystem;

// "/addmetainfo" names no command, so it reaches UnknownCommand. The synonym lines start with "#",
// so ReadSynonymBlock finds no block in this text.
const std::string_view kDefaultIndexConfiguration =
    "# define synonyms (uncomment lines below if needed)\r\n"
    "# /synonyms\r\n"
    "# actual keyword->synonym\r\n"
    "# /$synonyms\r\n"
    " \r\n"
    "/NoSeparators\r\n"
    "/AddSeparators=3B,0D,0A\r\n"
    "/Allowed1stChars=30-39,41-5A,61-7A,DC,FC,D6,F6,C4,E4\r\n"
    "/OmitHTMLTags=false\r\n"
    "/addmetainfo=.*, indexkwd\r\n";

namespace {

// RunCommand takes the first entry that the lower-cased text after "/" starts with. Its search
// always succeeds only because RunConfigurationText tests the same list before calling it.
constexpr std::array<std::string_view, 12> kCommands = {
    "adddocs",          "scanstarttrigger", "scanstoptrigger", "stopwords",
    "addseparators",    "defaultseparators", "removeseparators", "noseparators",
    "thesaurus",        "omithtmltags",     "allowed1stchars",  "minkwdleng"};

// The lines of a text: split at LF, control characters but TAB dropped,
// trimmed of blanks and tabs.
std::vector<std::string> ConfigLines(std::string_view raw) {
    // Text that IsUtf8Text rejects is passed through DecodeText first. The vector starts with one
    // empty line, so text without an LF still gives one line, and each line's position matches the
    // file's line number.
    const std::string text = IsUtf8Text(raw) ? std::string(raw) : DecodeText(raw);
    std::vector<std::string> lines(1);
    for (const char c : text) {
        if (c == '\n') lines.emplace_back();
        else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') lines.back().push_back(c);
    }
    for (std::string& line : lines) line = std::string(TrimBlanks(line));
    return lines;
}

std::string_view Trimmed(std::string_view s) {
    return TrimBlanks(s);
}

std::vector<std::string_view> SplitFields(std::string_view value, char separator) {
    std::vector<std::string_view> fields;
    size_t from = 0;
    // Every separator closes a field, so "a, b," gives "a", "b" and an empty field, and an empty
    // value gives one empty field.
    for (size_t at; (at = value.find(separator, from)) != std::string_view::npos; from = at + 1)
        fields.push_back(Trimmed(value.substr(from, at - from)));
    fields.push_back(Trimmed(value.substr(from)));
    return fields;
}

bool ParseCode(std::string_view item, unsigned& code) {
    if (!item.empty() && item.front() == '$') item.remove_prefix(1);
    if (item.empty() || item.size() > 2) return false;
    // Only one or two hex digits are accepted, so every code lies in 0..FF and fits the 256 flags.
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), code, 16);
    return ec == std::errc() && end == item.data() + item.size();
}

// Sets `on` for every code of the list; ranges "a-b" when allowed. False
// when an item is not a code.
bool ApplyCodes(std::string_view list, std::bitset<256>& flags, bool on, bool ranges) {
    bool ok = true;
    for (std::string_view item : SplitFields(list, ',')) {
        if (item.empty()) continue;
        unsigned low = 0, high = 0;
        const size_t dash = ranges ? item.find('-') : std::string_view::npos;
        // Without a dash the comma expression sets `high = low`, giving a range of one code. When
        // ranges are off, "3B-3D" reaches ParseCode whole and fails on its length.
        if (dash == std::string_view::npos ? ParseCode(item, low) && ((high = low), true)
                                           : ParseCode(item.substr(0, dash), low) &&
                                                 ParseCode(item.substr(dash + 1), high)) {
            // The bounds are ordered first, so "5A-41" acts like "41-5A". A bad item only clears
            // `ok`; the other items of the list are still applied.
            for (unsigned c = std::min(low, high); c <= std::max(low, high); ++c) flags.set(c, on);
        } else {
            ok = false;
        }
    }
    return ok;
}

// Removes blanks inside items as well, so "30 - 39" becomes the range "30-39"; SplitFields alone
// only trims the ends of fields.
std::string WithoutBlanks(std::string_view s) {
    std::string out;
    for (const char c : s)
        if (c != ' ' && c != '\t') out.push_back(c);
    return out;
}

}  // namespace

bool MatchFileName(std::string_view pattern, std::string_view name) {
    // Wildcard matching with backtracking to the last "*": `mark` is the name position that star
    // currently covers up to. On a mismatch the star takes one more byte. Tracing "*.htm" against
    // "a.htm": "." fails at "a", the star takes "a", then ".htm" matches. Trailing stars match an
    // empty end.
    size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p, ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::vector<TSynonymPair> ReadSynonymBlock(std::string_view configuration) {
    std::vector<TSynonymPair> pairs;
    bool inBlock = false;
    for (const std::string& line : ConfigLines(configuration)) {
        const std::string lower = LowerKeyword(line);
        if (!inBlock) {
            // The line that opens the block is itself skipped, and lines before it are ignored.
            // LowerKeyword makes "/Synonyms" open the block as well.
            inBlock = lower.starts_with("/synonyms");
            continue;
        }
        if (lower == "/$synonyms") break;
        if (lower.starts_with("#")) continue;
        // The split is at the first "->", so "a->b->c" gives target "a" and synonym "b->c".
        const size_t arrow = line.find("->");
        if (arrow == std::string::npos) continue;
        TSynonymPair pair{std::string(Trimmed(std::string_view(line).substr(0, arrow))),
                          std::string(Trimmed(std::string_view(line).substr(arrow + 2)))};
        if (!pair.Target.empty() && !pair.Synonym.empty()) pairs.push_back(std::move(pair));
    }
    return pairs;
}

int TIndex::RunConfiguration(const std::string& fileName) {
    std::string text;
    try {
        // An unreadable file leaves `text` empty, which runs no line and returns 0.
        const std::vector<uint8_t> bytes = ReadIndexFile(fileName);
        text.assign(bytes.begin(), bytes.end());
    } catch (const EInOutError&) {
        // A configuration that cannot be read configures nothing.
    }
    // A file name without a folder gives an empty folder, and resolve then uses relative values as
    // they stand.
    return RunConfigurationText(text, fs::path(fileName).parent_path().string());
}

int TIndex::RunConfigurationText(std::string_view text, const std::string& folder) {
    int errorLine = 0;
    int lineNo = 0;
    for (const std::string& line : ConfigLines(text)) {
        ++lineNo;
        // An abort is checked before each line, and the number of the last failing line seen so
        // far is returned.
        if (abort_) break;
        if (line.empty() || line.front() == '#') continue;
        const std::string lower = LowerKeyword(line);
        // A prefix match is enough, so "/stopwordsfile=x" runs as "/stopwords"; `lower` is not
        // empty here because empty lines were skipped.
        const bool command =
            lower.front() == '/' && std::any_of(kCommands.begin(), kCommands.end(), [&](std::string_view c) {
                return std::string_view(lower).substr(1).starts_with(c);
            });
        if (command) RunCommand(lower, line, folder, lineNo, errorLine);
        else if (UnknownCommand) UnknownCommand(*this, line);
    }
    return errorLine;
}

void TIndex::RunCommand(std::string_view line, std::string_view original, const std::string& folder, int lineNo,
                        int& errorLine) {
    // `line` is the lower-cased text and `original` the text as written; ordinary values come from
    // the first, file values from the second.
    std::string_view name = line.substr(1);
    size_t which = 0;
    while (!name.starts_with(kCommands[which])) ++which;
    name = kCommands[which];
    const size_t eq = line.find('=');
    const size_t originalEq = original.find('=');
    // An "=" must appear in both forms of the line; the value is everything after the first "=",
    // trimmed.
    const bool hasValue = eq != std::string_view::npos && originalEq != std::string_view::npos;
    const std::string_view value = hasValue ? Trimmed(line.substr(eq + 1)) : std::string_view();
    // File names keep their case: file systems here tell "Docs" from "docs".
    const std::string_view fileValue = hasValue ? Trimmed(original.substr(originalEq + 1)) : std::string_view();
    const auto fail = [&] { errorLine = lineNo; };
    const auto resolve = [&](std::string_view file) {
        const fs::path p(file);
        return (p.is_absolute() || folder.empty() ? p : fs::path(folder) / p).string();
    };
    // The three commands that can go without a value still run without "="; defaultseparators and
    // noseparators ignore any value given.
    const bool needsValue = name != "defaultseparators" && name != "noseparators" && name != "minkwdleng";
    if (needsValue && !hasValue) return fail();

    if (name == "adddocs") {
        const std::vector<std::string_view> fields = SplitFields(fileValue, ',');
        // Fields after the second are ignored, and subfolders are included only when the second
        // field is "true" in any case.
        if (fields.size() < 2) return fail();
        AddFiles(resolve(fields[0]), LowerKeyword(fields[1]) == "true");
    } else if (name == "scanstarttrigger") {
        SetStartTrigger(value);
    } else if (name == "scanstoptrigger") {
        SetStopTrigger(value);
    } else if (name == "stopwords" || name == "thesaurus") {
        std::vector<TGrep> patterns;
        const std::string file = resolve(fileValue);
        // A refused or unreadable file still replaces the list with an empty one and switches the
        // mode below.
        if (!Allowed(file)) {
            refused_.push_back(file);
        } else {
            std::string text;
            try {
                const std::vector<uint8_t> bytes = ReadIndexFile(file);
                text.assign(bytes.begin(), bytes.end());
            } catch (const EInOutError&) {
                // An unreadable list is an empty one.
            }
            for (const std::string& l : ConfigLines(text)) {
                if (l.empty()) continue;
                TGrep pattern(name_);
                pattern.SetIgnoreCase(true);
                // Each non-empty line becomes its own pattern: lower-cased, cut to
                // kPatternCapacity and matched without regard to case.
                pattern.Compile(CutText(LowerKeyword(l), kPatternCapacity));
                patterns.push_back(std::move(pattern));
            }
        }
        // The chosen list is replaced as a whole, and the mode follows the command that ran last.
        const bool stop = name == "stopwords";
        (stop ? settings_.StopWords : settings_.Thesaurus) = std::move(patterns);
        settings_.Mode = stop ? kmStopWords : kmThesaurus;
    } else if (name == "addseparators" || name == "removeseparators") {
        if (!ApplyCodes(value, settings_.Separators, name == "addseparators", false)) fail();
    } else if (name == "defaultseparators") {
        settings_.Separators = TIndexSettings::DefaultSeparators();
    } else if (name == "noseparators") {
        settings_.Separators.reset();
    } else if (name == "omithtmltags") {
        // The value is already lower-cased, so "TRUE" counts; anything else, an empty value
        // included, turns the option off.
        settings_.OmitHtmlTags = value == "true";
    } else if (name == "allowed1stchars") {
        // The set is emptied first, so the list replaces the earlier one; a bad item marks the
        // line but keeps the valid codes.
        settings_.AllowedFirst.reset();
        if (!ApplyCodes(WithoutBlanks(value), settings_.AllowedFirst, true, true)) fail();
    } else {  // minkwdleng
        // Without "=" the length is 1. "/minkwdleng=" or text that is not a whole number also
        // gives 1, and the line is marked as failing.
        int length = 1;
        if (hasValue) {
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
            if (ec != std::errc() || end != value.data() + value.size()) length = 1, fail();
        }
        SetMinKeywordLength(length);
    }
}

// --- documents on disk

bool TIndex::Allowed(const std::string& path) {
    // With no allowed folders, every path is refused.
    return std::any_of(allowedFolders_.begin(), allowedFolders_.end(),
                       [&](const std::string& folder) { return StaysInside(folder, path); });
}

void TIndex::AddFiles(const std::string& pathPattern, bool recursive) {
    const fs::path p(pathPattern);
    // A pattern without a folder lists the current folder. The folder itself must be allowed
    // before any file in it is looked at.
    const std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    if (!Allowed(folder)) {
        refused_.push_back(pathPattern);
        return;
    }
    // The previous lazy setting is saved and restored, so a caller that is already deferring
    // writes keeps deferring; otherwise one Flush follows the whole walk.
    const bool pending = lazyWrite_;
    lazyWrite_ = true;  // one write for all the files
    AddFilesIn(folder, LowerKeyword(p.filename().string()), recursive, 0);
    lazyWrite_ = pending;
    if (!lazyWrite_) Flush();
}

// Lists the folder first and stops silently on a listing error. Entries are sorted by path so
// files are added in a fixed order. Matching files of this level come before any subfolder, and
// recursion stops 64 levels down.
void TIndex::AddFilesIn(const std::string& folder, const std::string& lowerPattern, bool recursive, int depth) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
    std::sort(entries.begin(), entries.end());
    for (const fs::directory_entry& e : entries) {
        if (abort_) return;
        std::error_code fec;
        if (!e.is_regular_file(fec) || !MatchFileName(lowerPattern, LowerKeyword(e.path().filename().string())))
            continue;
        // Each file is checked on its own as well, since StaysInside may judge a file differently
        // from its folder.
        if (Allowed(e.path().string())) AddFileDocument(e.path().string());
        else refused_.push_back(e.path().string());
    }
    // Linked folders are not followed: they may lead out or round in a circle.
    if (!recursive || depth >= 64) return;
    for (const fs::directory_entry& e : entries) {
        std::error_code fec;
        // The symlink test keeps the walk from following linked folders.
        if (!abort_ && e.is_directory(fec) && !e.is_symlink(fec))
            AddFilesIn(e.path().string(), lowerPattern, true, depth + 1);
    }
}

void TIndex::AddFileDocument(const std::string& file) {
    std::string name = file;
    // The prefix is compared with the lower-cased path, so documentPrefix_ matches only in lower
    // case. The same number of bytes is then cut from the path as written.
    if (!documentPrefix_.empty() && LowerKeyword(name).starts_with(documentPrefix_))
        name = name.substr(std::min(documentPrefix_.size(), name.size()));
    AddDocument(name, -1, "", file);
}

}  // namespace velmora
