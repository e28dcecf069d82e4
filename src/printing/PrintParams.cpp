/*
 * Reads and writes the print parameter file as INI text. Parsing splits the text into lines and
 * keeps the key=value lines of the print section, matching section and keys without regard to
 * case. It fills a TPrintParams that starts from MissingKeyPrintParams, so a missing or
 * out-of-range value leaves that default. Formatting walks the existing text again: it rewrites
 * known keys in place, appends the rest at the section's end and adds the section if absent, so
 * other content survives. Saving goes through a temporary file that is then renamed over the
 * target.
 */
#include "PrintParams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "KVL_Error.h"
#include "KVL_XmlTags.h"

namespace velmora {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // The char goes through unsigned char, as std::tolower requires of non-ASCII bytes.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

std::string_view Trim(std::string_view s) {
    // A carriage return counts as a blank, so CRLF files read like LF files.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    // A final newline adds no empty last line, a text without one still yields its last line, and
    // "a\n\nb" yields "a", "", "b".
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// "[name]" gives the name; other lines nothing.
std::optional<std::string> SectionName(std::string_view line) {
    line = Trim(line);
    // "[]" gives an empty name, which matches no section.
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    return Lower(Trim(line.substr(1, line.size() - 2)));
}

bool IsComment(std::string_view line) {
    line = Trim(line);
    return line.empty() || line.front() == ';' || line.front() == '#';
}

// The values of the section, keys in lower case; the first of a repeated key wins.
std::vector<std::pair<std::string, std::string>> SectionValues(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> values;
    bool inside = false;
    for (std::string_view line : Lines(text)) {
        if (const auto name = SectionName(line)) {
            // Any other header ends the print section; a later repeat of the print section's
            // header enters it again.
            inside = *name == Lower(kPrintParamsSection);
            continue;
        }
        if (!inside || IsComment(line)) continue;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        // Lines without '=' are skipped. Duplicates are all stored, and the lookup in
        // ParsePrintParams returns the first, which is what makes the first one win.
        values.emplace_back(Lower(Trim(line.substr(0, eq))), std::string(Trim(line.substr(eq + 1))));
    }
    return values;
}

// Line breaks of the several-line texts are kept as "\n" in their one-line
// values, and a backslash as "\\".
std::string EscapeText(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Each backslash is doubled before "\n" is introduced, so UnescapeText can tell them
        // apart; carriage returns are dropped.
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c != '\r')
            out += c;
    }
    return out;
}

std::string UnescapeText(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only "\n" and "\\" are decoded; any other backslash, or one at the end, is kept as it
        // stands.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
            out += text[i + 1] == 'n' ? '\n' : '\\';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<int> WholeNumber(std::string_view text) {
    text = Trim(text);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // An empty text or a lone sign fails. Ten digits at most keep value within long long before
    // the range test.
    if (i == text.size() || text.size() - i > 10) return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    if (negative) value = -value;
    // The range is symmetric, so -2147483648 is rejected.
    if (value < -2147483647LL || value > 2147483647LL) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<bool> Boolean(std::string_view text) {
    const std::string t = Lower(Trim(text));
    if (t == "1" || t == "true") return true;
    if (t == "0" || t == "false") return false;
    return std::nullopt;
}

struct TKeyValue {
    const char* Key;
    std::string Value;
};

std::vector<TKeyValue> KeyValues(const TPrintParams& p) {
    const auto n = [](int v) { return std::to_string(v); };
    // The order here is the order in which keys are appended to a section that lacks them.
    return {{"Title", EscapeText(p.Title)},
            {"SubTitle", EscapeText(p.SubTitle)},
            {"Footnote", EscapeText(p.Footnote)},
            {"Orientation", n(p.Orientation)},
            {"RangeSel", n(p.RangeSel)},
            {"PrintScale", n(p.PrintScale)},
            {"CustPrtScale", n(p.CustPrtScale)},
            {"TitSpace", n(p.TitSpace)},
            {"SubTitSpace", n(p.SubTitSpace)},
            {"SideMargin", n(p.SideMargin)},
            {"FootNoteHeight", n(p.FootNoteHeight)},
            {"TitleTop", n(p.TitleTop)},
            {"PageOverlap", n(p.PageOverlap)},
            {"PageNumbers", p.PageNumbers ? "1" : "0"}};
}

}  // namespace

TPrintParams MissingKeyPrintParams() {
    TPrintParams p;
    p.Title = "No Title";
    p.CustPrtScale = 200000;
    p.PageNumbers = true;
    return p;
}

int PrintScaleDenominator(const TPrintParams& params) {
    // Example: PrintScale 4 gives 200000, and PrintScale 6 or -1 gives CustPrtScale.
    if (params.PrintScale >= 0 && params.PrintScale < static_cast<int>(kPrintScales.size()))
        return kPrintScales[size_t(params.PrintScale)];
    return params.CustPrtScale;
}

TPrintParams ParsePrintParams(std::string_view iniText) {
    const auto values = SectionValues(iniText);
    const auto find = [&](const char* key) -> const std::string* {
        const std::string lower = Lower(key);
        for (const auto& [k, v] : values)
            if (k == lower) return &v;
        return nullptr;
    };
    // Starting from the missing-key values lets every absent or rejected key keep its default.
    TPrintParams p = MissingKeyPrintParams();
    const auto text = [&](const char* key, std::string& field) {
        if (const std::string* v = find(key)) field = UnescapeText(*v);
    };
    const auto number = [&](const char* key, int& field, int low, int high) {
        // A value that is no whole number or lies outside low..high leaves the field as it was:
        // Orientation=2 keeps 0.
        if (const std::string* v = find(key))
            if (const auto n = WholeNumber(*v); n && *n >= low && *n <= high) field = *n;
    };
    // -kAny..kAny covers every value WholeNumber can return, so these fields accept any whole
    // number.
    constexpr int kAny = 2147483647;
    text("Title", p.Title);
    text("SubTitle", p.SubTitle);
    text("Footnote", p.Footnote);
    number("Orientation", p.Orientation, 0, 1);
    number("RangeSel", p.RangeSel, 0, 1);
    number("PrintScale", p.PrintScale, 0, kCustomPrintScale);
    number("CustPrtScale", p.CustPrtScale, -kAny, kAny);
    number("TitSpace", p.TitSpace, -kAny, kAny);
    number("SubTitSpace", p.SubTitSpace, -kAny, kAny);
    number("SideMargin", p.SideMargin, -kAny, kAny);
    number("FootNoteHeight", p.FootNoteHeight, -kAny, kAny);
    number("TitleTop", p.TitleTop, -kAny, kAny);
    number("PageOverlap", p.PageOverlap, -kAny, kAny);
    if (const std::string* v = find("PageNumbers"))
        if (const auto b = Boolean(*v)) p.PageNumbers = *b;
    return p;
}

std::string FormatPrintParams(std::string_view iniText, const TPrintParams& params) {
    // Keys not yet written; each is removed once written, so no key is written twice.
    std::vector<TKeyValue> pending = KeyValues(params);
    std::string out;
    bool inside = false, sectionSeen = false;
    const auto flush = [&] {
        for (const TKeyValue& kv : pending) out += std::string(kv.Key) + "=" + kv.Value + "\n";
        pending.clear();
    };
    for (std::string_view line : Lines(iniText)) {
        if (const auto name = SectionName(line)) {
            // Leaving the section flushes the keys still pending, so they land inside it and
            // before the next header.
            if (inside) flush();
            inside = *name == Lower(kPrintParamsSection);
            sectionSeen = sectionSeen || inside;
            out += std::string(line) + "\n";
            continue;
        }
        if (inside && !IsComment(line)) {
            const size_t eq = line.find('=');
            // A line without '=' gets an empty key, which matches none of ours and is copied
            // unchanged.
            const std::string key = eq == std::string_view::npos ? "" : Lower(Trim(line.substr(0, eq)));
            const auto it = std::find_if(pending.begin(), pending.end(),
                                         [&](const TKeyValue& kv) { return Lower(kv.Key) == key; });
            if (it != pending.end()) {
                out += std::string(it->Key) + "=" + it->Value + "\n";
                pending.erase(it);
                continue;
            }
            // A repeated key of ours: the first line holds the value now.
            const auto ours = KeyValues(params);
            if (std::any_of(ours.begin(), ours.end(),
                            [&](const TKeyValue& kv) { return Lower(kv.Key) == key; }))
                continue;
        }
        // Other lines are copied with their own characters, a kept carriage return included, and
        // each gets a "\n".
        out += std::string(line) + "\n";
    }
    // Covers a print section that runs to the end of the text.
    if (inside) flush();
    if (!sectionSeen) {
        // A blank line separates the new section from earlier content, unless that content is
        // empty or only a newline.
        if (!out.empty() && out != "\n") out += "\n";
        out += std::string("[") + kPrintParamsSection + "]\n";
        flush();
    }
    return out;
}

TPrintParams LoadPrintParams(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives the missing-key values; an empty file gives the same
    // through the parser.
    if (!in) return MissingKeyPrintParams();
    std::ostringstream text;
    text << in.rdbuf();
    return ParsePrintParams(text.str());
}

std::string PrintParamsFileName(const std::string& chosen) {
    return StripExtension(chosen) + kPrintParamsExtension;
}

std::string SavePrintParams(const std::string& chosen, const TPrintParams& params) {
    const std::string path = PrintParamsFileName(chosen);
    std::string existing;
    // Without an existing file the text is empty, and FormatPrintParams produces just the section.
    if (std::ifstream in(path, std::ios::binary); in) {
        std::ostringstream text;
        text << in.rdbuf();
        existing = text.str();
    }
    // Written beside and renamed over the old file, so that a failed write
    // leaves the old parameters as they were.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // The error reports the target's path with the system's text for errno, though it was the
        // temporary file that failed to open.
        if (!out) throw EInOutError(path, std::strerror(errno), errno);
        out << FormatPrintParams(existing, params);
        out.flush();
        if (!out) {
            std::error_code ignored;
            // Removes the partial temporary file; a failure to remove it is ignored.
            std::filesystem::remove(temporary, ignored);
            throw EInOutError(path, "cannot write the file");
        }
    }
    std::error_code ec;
    // The rename replaces an existing file at path.
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        // ec is reused for the cleanup, and its result is not checked.
        std::filesystem::remove(temporary, ec);
        throw EInOutError(path, "cannot write the file");
    }
    return path;
}

}  // namespace velmora
