/*
 * Parses the update definition into its version line and a list of checked, sorted rows. It also
 * gives the updater what it needs for those rows: the local target path, the download address and
 * a version comparison. Parsing splits off the first line, reads the rest as a position-data table
 * and runs CheckRow on every named row. CheckRow sets RelativePath, marks the program row and
 * records a refusal key. UpdateTargetPath repeats the path check each time it is used.
 */
#include "UpdateDefinition.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "Crc32.h"
#include "HelpTopics.h"
#include "PosDataTable.h"
#include "ShellFiles.h"
#include "ViewSort.h"

namespace velmora {
namespace {

std::string Lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void CheckRow(TUpdateRow& row) {
    row.RelativePath = row.Name;
    std::replace(row.RelativePath.begin(), row.RelativePath.end(), '\\', '/');
    // The lower-cased comparison makes "VELMORA" count as the program row too.
    row.Program = Lowered(row.RelativePath) == kProgramFileName;
    // The name check comes first, so a row that fails both checks gets only
    // MSG_UPDATE_NAME_REFUSED.
    if (!IsSafeRelativePath(row.RelativePath))
        row.Refusal = "MSG_UPDATE_NAME_REFUSED";
    else if (!IsCrcText(row.Crc))
        row.Refusal = "MSG_UPDATE_CRC_REFUSED";
}

// Digits only, at least one.
bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Splits "12.500" into "12" and "500"; false when it is no decimal number.
bool SplitDecimal(std::string_view text, std::string_view& whole, std::string_view& fraction) {
    const size_t dot = text.find('.');
    whole = text.substr(0, dot);
    fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    // "1.2.3" fails because the fraction "2.3" holds a dot; "12." fails because its fraction is
    // empty; ".5" fails because its whole part is empty.
    if (!AllDigits(whole) || (dot != std::string_view::npos && !AllDigits(fraction))) return false;
    while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
    return true;
}

}  // namespace

bool ParseUpdateDefinition(std::string_view bytes, TUpdateDefinition& definition, std::string* error) {
    definition = {};
    const size_t eol = bytes.find('\n');
    // Without a newline, eol is npos: the whole text becomes the version and the table text is
    // empty.
    definition.Version = TrimWhitespace(bytes.substr(0, eol));
    const std::string_view rest = eol == std::string_view::npos ? std::string_view() : bytes.substr(eol + 1);
    TPosDataTable table;
    if (!ReadPosDataTable(rest, table, error)) return false;
    for (int r = 1; r <= table.RowCount(); ++r) {
        // Columns past ColCount read as empty text instead of being asked of the table.
        const auto cell = [&](int c) { return c <= table.ColCount() ? TrimWhitespace(table.Cell(c, r)) : ""; };
        TUpdateRow row;
        row.Name = cell(1);
        row.Size = cell(2);
        row.Crc = cell(3);
        if (row.Name.empty()) continue;
        CheckRow(row);
        definition.Rows.push_back(std::move(row));
    }
    // stable_sort keeps the listed order of names that CompareCellTexts finds equal.
    std::stable_sort(definition.Rows.begin(), definition.Rows.end(), [](const TUpdateRow& a, const TUpdateRow& b) {
        return CompareCellTexts(a.Name, b.Name) < 0;
    });
    return true;
}

std::string UpdateTargetPath(const std::string& homeDir, const TUpdateRow& row) {
    if (!row.Refusal.empty()) return {};
    const std::string home = WithTrailingSeparator(homeDir);
    // The program row is saved under the staged name, never over the program itself.
    const std::string target = home + (row.Program ? kStagedProgramName : row.RelativePath);
    // Checked again at every use: a link may have appeared since the check.
    if (!IsSafeRelativePath(row.RelativePath) || !StaysInside(home, target)) return {};
    return target;
}

std::string UpdateFileAddress(std::string_view folderAddress, std::string_view relativePath) {
    std::string url(folderAddress);
    if (url.empty() || url.back() != '/') url += '/';
    for (unsigned char c : relativePath) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            url += static_cast<char>(c);
        } else {
            char escaped[4];
            // Each byte that is not allowed becomes %XX: a blank gives "%20", and each byte of a
            // multi-byte character is escaped on its own.
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            url += escaped;
        }
    }
    return url;
}

bool VersionGreater(std::string_view available, std::string_view current) {
    std::string_view aw, af, cw, cf;
    // If either text is not a decimal number, plain text comparison decides.
    if (!SplitDecimal(available, aw, af) || !SplitDecimal(current, cw, cf)) return available > current;
    // Without leading zeros, a longer whole part is the larger one: "10" beats "9" on length.
    if (aw.size() != cw.size()) return aw.size() > cw.size();
    if (aw != cw) return aw > cw;
    std::string a(af), c(cf);
    // Fractions are padded with zeros on the right: "1.3" against "1.25" compares "300" with
    // "250", so it is greater; "1.25" against "1.250" is not.
    a.resize(std::max(a.size(), c.size()), '0');
    c.resize(a.size(), '0');
    return a > c;
}

}  // namespace velmora
