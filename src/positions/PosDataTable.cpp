/*
 * Holds a grid of text cells with a header per column, and writes and reads it as the line-based
 * XML of a replist document. Column 0 has no header, and stored row indices start at 1. Check-box
 * columns keep a tick or untick character in front of each cell text, which the writer turns into
 * a checked attribute and the reader puts back. Writing goes through one template into either a
 * std::string or a byte vector. Reading collects every element first and builds the grid only once
 * a size budget tied to the filled cells is met, so a short file cannot declare a huge table.
 */
#include "PosDataTable.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <tuple>

#include "GeoDBTypes.h"
#include "TBabelfish2000.h"

namespace velmora {

// Slot 0 of headers_ stands for column 0, so count columns need count + 1 slots. Every row is
// resized to match, and new cells are empty text.
void TPosDataTable::SetColCount(int count) {
    if (count < 0) count = 0;
    headers_.resize(static_cast<size_t>(count) + 1);
    for (TRow& r : rows_) r.cells.resize(headers_.size());
}

// New rows get as many cells as there are header slots; shrinking drops rows from the end.
void TPosDataTable::SetRowCount(int count) {
    if (count < 0) count = 0;
    rows_.resize(static_cast<size_t>(count));
    for (TRow& r : rows_) r.cells.resize(headers_.size());
}

// Returns the count after the append; the new column is the last one.
int TPosDataTable::AddColumn(std::string header) {
    headers_.push_back(std::move(header));
    for (TRow& r : rows_) r.cells.resize(headers_.size());
    return ColCount();
}

// Returns the count after the append, which PosDataTableFromFilter uses as the new row's number.
int TPosDataTable::AddRow() {
    rows_.push_back(TRow{std::vector<std::string>(headers_.size()), false});
    return RowCount();
}

// Starts at 1 so column 0 never matches; the first of equal headers wins, and -1 means none.
int TPosDataTable::FindColumn(std::string_view header) const {
    for (size_t i = 1; i < headers_.size(); ++i)
        if (headers_[i] == header) return static_cast<int>(i);
    return -1;
}

int TPosDataTable::DropInvalidRows() {
    // stable_partition keeps the remaining rows in their order; the result is the number removed.
    const auto kept = std::stable_partition(rows_.begin(), rows_.end(), [](const TRow& r) { return !r.invalid; });
    const int dropped = static_cast<int>(rows_.end() - kept);
    rows_.erase(kept, rows_.end());
    return dropped;
}

// Resets every member to its default, not only the grid.
void TPosDataTable::Clear() {
    *this = TPosDataTable();
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// A byte vector that takes text the way std::string does, so that the
// stored form goes straight into a store's buffer.
class TByteSink {
public:
    explicit TByteSink(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    TByteSink& operator+=(std::string_view s) {
        append(s.data(), s.data() + s.size());
        return *this;
    }
    TByteSink& operator+=(char c) {
        bytes_.push_back(static_cast<uint8_t>(c));
        return *this;
    }
    // Copies the chars as bytes unchanged. bytes_ is a reference, so the sink must not outlive the
    // vector it was given.
    void append(const char* begin, const char* end) {
        bytes_.insert(bytes_.end(), reinterpret_cast<const uint8_t*>(begin), reinterpret_cast<const uint8_t*>(end));
    }
    void append(std::string_view s) { *this += s; }
    void reserve(size_t n) { bytes_.reserve(n); }
    size_t size() const { return bytes_.size(); }

private:
    std::vector<uint8_t>& bytes_;
};

template <class TOut>
void AppendInt(TOut& out, long long v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

template <class TOut>
void AppendElement(TOut& out, std::string_view name, std::string_view value) {
    out += '<';
    out += name;
    out += '>';
    out += value;
    out += "</";
    out += name;
    out += ">\r\n";
}

// Next code point of UTF-8 text (which DecodeText guarantees is valid).
uint32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the count of continuation bytes, and its low bits start the
    // value. Example: "é" as C3 A9 gives extra 1 and 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    // Continuation bytes past the end of s are not read.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    uint32_t cp = extra == 3 ? b & 0x07u : extra == 2 ? b & 0x0Fu : extra == 1 ? b & 0x1Fu : b;
    ++i;
    while (extra-- > 0 && i < s.size()) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3Fu);
    return cp;
}

std::string EscapeHeader(std::string_view text) {
    const std::string utf8 = DecodeText(text);
    std::string out;
    out.reserve(utf8.size());
    // '<' and '>' become &lt; and &gt;, other ASCII stays, and each non-ASCII character becomes
    // one decimal reference, so "é" is written "&#233;". DecodeHeader reads all three back.
    for (size_t i = 0; i < utf8.size();) {
        const char c = utf8[i];
        if (c == '<') {
            out += "&lt;";
            ++i;
        } else if (c == '>') {
            out += "&gt;";
            ++i;
        } else if (static_cast<unsigned char>(c) < 0x80) {
            out += c;
            ++i;
        } else {
            out += "&#";
            AppendInt(out, NextCodePoint(utf8, i));
            out += ';';
        }
    }
    return out;
}

template <class TOut>
void WriteTable(const TPosDataTable& t, TOut& out) {
    const int m = t.ColCount();
    const int n = t.RowCount();
    // Sized in one pass so that a large table is never copied while it grows.
    size_t size = 1200 + t.Identifier.size() + t.Comment.size() + 6 * t.CommonHeader.size();
    for (int i = 1; i <= m; ++i) size += 40 + t.Header(i).size();
    for (const auto& f : t.ColumnFormats) size += 48 + f.second.size();
    size += 40 * t.CheckBoxColumns.size();
    for (int iy = 1; iy <= n; ++iy)
        for (int ix = 0; ix <= m; ++ix)
            if (const size_t len = t.Cell(ix, iy).size()) size += len + 48;
    // reserve adds to what out already holds, so appending to a filled buffer does not reallocate
    // for this table.
    out.reserve(out.size() + size);
    out += "<?xml version=\"1.0\"?>\r\n\r\n<!-- TRLData / KVL Component Suite -->\r\n";
    out += "<replist sig=\"KVLCSuite\" vers=\"900\" id=\"";
    out += t.Identifier;
    out += "\">\r\n";
    AppendElement(out, "comment", t.Comment);
    std::string num;
    AppendInt(num, m);
    AppendElement(out, "numcols", num);
    num.clear();
    AppendInt(num, n);
    AppendElement(out, "numrows", num);
    AppendElement(out, "commonheader", EscapeHeader(t.CommonHeader));
    for (int i = 1; i <= m; ++i) {
        out += "<colname ix=\"";
        AppendInt(out, i);
        out += "\">";
        out += t.Header(i);
        out += "</colname>\r\n";
    }
    for (const auto& [ix, format] : t.ColumnFormats) {
        // Formats and check-box marks for columns outside 0..ColCount are skipped, so the file
        // names no column beyond numcols.
        if (ix < 0 || ix > m) continue;
        out += "<columnformat ix=\"";
        AppendInt(out, ix);
        out += "\">";
        out += format;
        out += "</columnformat>\r\n";
    }
    for (const int ix : t.CheckBoxColumns) {
        if (ix < 0 || ix > m) continue;
        out += "<checkedcolumn ix=\"";
        AppendInt(out, ix);
        out += "\" />\r\n";
    }
    for (int iy = 1; iy <= n; ++iy) {
        for (int ix = 0; ix <= m; ++ix) {
            const std::string& text = t.Cell(ix, iy);
            // Empty cells are not written; a reader sees only the filled cells and takes the grid
            // size from numcols, numrows and the indices.
            if (text.empty()) continue;
            const bool checkBox = t.CheckBoxColumns.count(ix) != 0;
            out += "<cell ix=\"";
            AppendInt(out, ix);
            out += "\" iy=\"";
            AppendInt(out, iy);
            out += '"';
            // In a check-box column the first character is the mark; it becomes the checked
            // attribute and is cut off the text. An unticked cell holding only its mark therefore
            // writes an empty element, which the reader turns back into the mark.
            if (checkBox && text.front() == TPosDataTable::kTicked) out += " checked=\"\"";
            out += '>';
            out.append(checkBox ? std::string_view(text).substr(1) : std::string_view(text));
            out += "</cell>\r\n";
        }
    }
    out += "</replist>\r\n";
}

}  // namespace

void WritePosDataTable(const TPosDataTable& table, std::string& out) { WriteTable(table, out); }

void WritePosDataTable(const TPosDataTable& table, std::vector<uint8_t>& out) {
    TByteSink sink(out);
    WriteTable(table, sink);
}

std::string WritePosDataTable(const TPosDataTable& table) {
    std::string out;
    WritePosDataTable(table, out);
    return out;
}

// ---------------------------------------------------------------------------
// Reading

namespace {

// Lowercases only the ASCII letters of hay; the needle must already be lowercase.
bool ContainsNoCase(std::string_view hay, std::string_view lowerNeedle) {
    if (hay.size() < lowerNeedle.size()) return false;
    for (size_t i = 0; i + lowerNeedle.size() <= hay.size(); ++i) {
        size_t k = 0;
        while (k < lowerNeedle.size()) {
            char c = hay[i + k];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != lowerNeedle[k]) break;
            ++k;
        }
        if (k == lowerNeedle.size()) return true;
    }
    return false;
}

bool IsReplistLine(std::string_view line) {
    return ContainsNoCase(line, "<replist") && ContainsNoCase(line, "kvlcsuite");
}

// The whole text must be a decimal integer. from_chars takes a leading '-', so negative values
// come through and callers reject them.
bool ParseIndex(std::string_view text, long long& v) {
    if (text.empty()) return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Attributes of a start tag's inside (after the element name).
struct TAttrs {
    std::vector<std::pair<std::string_view, std::string_view>> list;
    const std::string_view* Get(std::string_view name) const {
        for (const auto& a : list)
            if (a.first == name) return &a.second;
        return nullptr;
    }
};

// Example: ` ix="3" iy="7"` gives (ix, 3) and (iy, 7). Blanks and '/' between attributes are
// skipped, and a name without '=' or a value without a quote is passed over. An unclosed quote
// runs the value to the end. The views point into s.
TAttrs ParseAttrs(std::string_view s) {
    TAttrs attrs;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '/')) ++i;
        const size_t nameStart = i;
        while (i < s.size() && s[i] != '=' && s[i] != ' ' && s[i] != '\t') ++i;
        const std::string_view name = s.substr(nameStart, i - nameStart);
        if (i >= s.size() || s[i] != '=') continue;
        ++i;
        if (i >= s.size() || (s[i] != '"' && s[i] != '\'')) continue;
        const char q = s[i++];
        const size_t end = s.find(q, i);
        const size_t valueEnd = end == std::string_view::npos ? s.size() : end;
        attrs.list.emplace_back(name, s.substr(i, valueEnd - i));
        i = valueEnd + 1;
    }
    return attrs;
}

std::string DecodeHeader(std::string_view raw) {
    const std::string text = DecodeText(raw);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Only &lt;, &gt; and decimal &#n; with a reference of at most 9 characters are decoded.
        // Any other '&' stays as text, and so do code point 0, surrogates and values above
        // 0x10FFFF.
        if (text[i] == '&') {
            const size_t semi = text.find(';', i);
            if (semi != std::string::npos && semi - i <= 10) {
                const std::string_view ref = std::string_view(text).substr(i + 1, semi - i - 1);
                if (ref == "lt" || ref == "gt") {
                    out += ref == "lt" ? '<' : '>';
                    i = semi + 1;
                    continue;
                }
                long long cp = 0;
                if (ref.size() > 1 && ref[0] == '#' && ParseIndex(ref.substr(1), cp) && cp > 0 && cp <= 0x10FFFF &&
                    !(cp >= 0xD800 && cp <= 0xDFFF)) {
                    // A lone byte of 0x80..0x9F is not valid UTF-8, so DecodeText reads it as
                    // Windows-1252.
                    if (cp >= 0x80 && cp <= 0x9F) {
                        // Older versions wrote Windows-1252 bytes as references.
                        out += DecodeText(std::string(1, static_cast<char>(cp)));
                    } else {
                        AppendUtf8(out, static_cast<uint32_t>(cp));
                    }
                    i = semi + 1;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

// Empty rows and columns cost memory but no bytes in the stored form, so a
// table may hold only so many cells more than it has filled.
constexpr long long kMaxRows = 1LL << 30;

// The budget is 65536 cells plus 64 per filled cell, against rows times columns with column 0.
// Example: 1000 cell lines allow 129536 cells, so 10000 rows of 10 columns (110000) pass and
// 100000 rows (1100000) fail.
bool WithinCellBudget(long long cols, long long rows, uint64_t filled) {
    const uint64_t budget = (uint64_t{1} << 16) + 64 * filled;
    return static_cast<uint64_t>(rows) * static_cast<uint64_t>(cols + 1) <= budget;
}

}  // namespace

bool IsPosDataText(std::string_view bytes) {
    size_t pos = 0;
    // Lines end at '\n'. The loop runs up to pos == size, so the text after the last '\n' is
    // tested too, and an empty input is tested as one empty line.
    while (pos <= bytes.size()) {
        size_t eol = bytes.find('\n', pos);
        if (eol == std::string_view::npos) eol = bytes.size();
        if (IsReplistLine(bytes.substr(pos, eol - pos))) return true;
        pos = eol + 1;
    }
    return false;
}

bool ReadPosDataTable(std::string_view bytes, TPosDataTable& table, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    // Cleared first, so a failure leaves what was read before it, not the caller's previous table.
    table.Clear();

    size_t pos = 0;
    bool found = false;
    // Everything up to and including the first replist line is consumed here; the element scan
    // below starts after it.
    while (pos < bytes.size() && !found) {
        size_t eol = bytes.find('\n', pos);
        if (eol == std::string_view::npos) eol = bytes.size();
        const std::string_view line = bytes.substr(pos, eol - pos);
        pos = eol + 1;
        if (!IsReplistLine(line)) continue;
        found = true;
        // The identifier is the text between the first two quotes after "id="; without a closing
        // quote it is empty.
        const size_t id = line.find("id=");
        if (id != std::string_view::npos) {
            const size_t q1 = line.find('"', id);
            const size_t q2 = q1 == std::string_view::npos ? q1 : line.find('"', q1 + 1);
            table.Identifier = q2 == std::string_view::npos ? std::string() : std::string(line.substr(q1 + 1, q2 - q1 - 1));
        } else {
            table.Identifier.clear();
        }
    }
    if (!found) return fail("no <replist> line of the KVL component suite");

    // Cells are collected first and the grid is made only once its size is
    // known to be reasonable (see WithinCellBudget).
    struct TCellRead {
        int ix, iy;
        std::string text;
        bool ticked;
    };
    std::vector<TCellRead> cells;
    std::map<int, std::string> headers;
    long long cols = 0, rows = 0;
    while (pos < bytes.size()) {
        size_t eol = bytes.find('\n', pos);
        if (eol == std::string_view::npos) eol = bytes.size();
        std::string_view line = bytes.substr(pos, eol - pos);
        const size_t lineStart = pos;
        pos = eol + 1;
        size_t lead = 0;
        while (lead < line.size() && (line[lead] == ' ' || line[lead] == '\t')) ++lead;
        line.remove_prefix(lead);
        // Lines not starting with '<' after their blanks are ignored; "</replist>" ends the scan
        // and leaves the rest of the bytes unread.
        if (line.empty() || line.front() != '<') continue;
        if (line.substr(0, 10) == "</replist>") break;
        size_t nameEnd = 1;
        // The name ends at a blank, '>', '/' or CR. The attributes are what lies between it and
        // the first '>' after it, less a trailing '/'.
        while (nameEnd < line.size() && line[nameEnd] != ' ' && line[nameEnd] != '>' && line[nameEnd] != '/' &&
               line[nameEnd] != '\r')
            ++nameEnd;
        const std::string_view name = line.substr(1, nameEnd - 1);
        const size_t tagEnd = line.find('>', nameEnd);
        if (tagEnd == std::string_view::npos) continue;
        const bool selfClosing = tagEnd > 0 && line[tagEnd - 1] == '/';
        const TAttrs attrs = ParseAttrs(line.substr(nameEnd, tagEnd - nameEnd - (selfClosing ? 1 : 0)));

        std::string_view rawValue;
        if (!selfClosing) {
            const std::string closing = "</" + std::string(name) + ">";
            const size_t valueStart = lineStart + lead + tagEnd + 1;
            // The last closing tag on the line ends the value, so that texts
            // holding "<", ">" or even the closing tag read back whole; a text
            // with line breaks continues to the next line holding it.
            size_t close = line.rfind(closing);
            if (close != std::string_view::npos && close > tagEnd) {
                // Example: in `<cell ix="1" iy="2">a</cell>`, tagEnd is 19 and close is 21, so the
                // value is the 1 byte at valueStart.
                rawValue = bytes.substr(valueStart, close - tagEnd - 1);
            } else {
                const size_t next = bytes.find(closing, valueStart);
                // With no closing tag anywhere later, the value is the rest of this line less a
                // trailing CR. When the tag is found on a later line, scanning resumes at the line
                // after the one holding it.
                if (next == std::string_view::npos) {
                    size_t end = eol;
                    if (end > valueStart && bytes[end - 1] == '\r') --end;
                    rawValue = bytes.substr(valueStart, end > valueStart ? end - valueStart : 0);
                } else {
                    rawValue = bytes.substr(valueStart, next - valueStart);
                    eol = bytes.find('\n', next);
                    pos = eol == std::string_view::npos ? bytes.size() : eol + 1;
                }
            }
        }

        // A missing index stays -1, and the elements that need one skip it below.
        long long ix = -1, iy = -1;
        if (const auto* a = attrs.Get("ix")) ParseIndex(*a, ix);
        if (const auto* a = attrs.Get("iy")) ParseIndex(*a, iy);
        if (name == "comment") {
            table.Comment = DecodeText(rawValue);
        } else if (name == "commonheader") {
            table.CommonHeader = DecodeHeader(rawValue);
        } else if (name == "numcols" || name == "numrows") {
            long long v = 0;
            // A declared count can only raise the size the indices imply. Counts above the limits
            // fail the whole read, while an unreadable or negative count is ignored.
            if (!ParseIndex(rawValue, v) || v < 0) continue;
            const bool isCols = name == "numcols";
            if (v > (isCols ? kMaxPosDataColumns : kMaxRows))
                return fail("table too large: " + std::string(name) + " " + std::to_string(v));
            // Never below what was read before.
            long long& count = isCols ? cols : rows;
            count = std::max(count, v);
        } else if (name == "colname" || name == "columnformat" || name == "checkedcolumn") {
            // Column 0 may carry a format or a check box but no name. Every accepted index raises
            // the column count.
            if (ix < 0) continue;
            if (ix > kMaxPosDataColumns) return fail("column index out of range: " + std::to_string(ix));
            cols = std::max(cols, ix);
            const int col = static_cast<int>(ix);
            if (name == "colname") {
                if (col > 0) headers[col] = DecodeText(rawValue);
            } else if (name == "columnformat") {
                table.ColumnFormats[col] = DecodeText(rawValue);
            } else {
                table.CheckBoxColumns.insert(col);
            }
        } else if (name == "cell") {
            // A cell needs a column of at least 0 and a row of at least 1; both raise the grid's
            // size.
            if (ix < 0 || iy < 1) continue;
            if (ix > kMaxPosDataColumns || iy > kMaxRows)
                return fail("cell out of range: " + std::to_string(ix) + ", " + std::to_string(iy));
            cols = std::max(cols, ix);
            rows = std::max(rows, iy);
            cells.push_back({static_cast<int>(ix), static_cast<int>(iy), DecodeText(rawValue),
                             attrs.Get("checked") != nullptr});
        }
    }
    // Two checks: before the grid exists, against every cell line read (its
    // memory); after, against the cells that hold text, which is all that
    // writing the table keeps, so that whatever reads also reads back.
    const auto tooLarge = [&] {
        return fail("table too large: " + std::to_string(rows) + " rows of " + std::to_string(cols) + " columns");
    };
    if (!WithinCellBudget(cols, rows, cells.size())) return tooLarge();
    table.SetColCount(static_cast<int>(cols));
    table.SetRowCount(static_cast<int>(rows));
    for (auto& [col, text] : headers) table.SetHeader(col, std::move(text));
    // Ticks are added only after every line is read, so a checkedcolumn line that follows its
    // cells still marks them.
    for (TCellRead& c : cells) {
        // The tick goes in front of the text of a check-box cell; the last
        // line read for a cell counts.
        if (table.CheckBoxColumns.count(c.ix) != 0)
            c.text.insert(c.text.begin(), c.ticked ? TPosDataTable::kTicked : TPosDataTable::kUnticked);
        table.SetCell(c.ix, c.iy, std::move(c.text));
    }
    // Counts the cells with text, column 0 included; unticked check-box cells are non-empty
    // because of their mark.
    size_t filled = 0;
    for (int r = 1; r <= table.RowCount(); ++r)
        for (int c = 0; c <= table.ColCount(); ++c) filled += table.Cell(c, r).empty() ? 0 : 1;
    if (!WithinCellBudget(cols, rows, filled)) return tooLarge();
    return true;
}

// ---------------------------------------------------------------------------
// Column recognition

TPosDataColumns FindPosDataColumns(const TPosDataTable& table, TBabelfish2000& translator) {
    // For each group, the keys $<group>1$ to $<group>4$ are translated in turn and looked up among
    // the headers. The first match wins, and -1 means none. Example: a table whose latitude header
    // is the translator's text for "$COLLAT2$" gets Lat at that column.
    auto find = [&](std::string_view group) {
        for (int k = 1; k <= 4; ++k) {
            const std::string key = "$" + std::string(group) + std::to_string(k) + "$";
            const int col = table.FindColumn(translator.Translate(key));
            if (col >= 0) return col;
        }
        return -1;
    };
    TPosDataColumns c;
    c.Lat = find("COLLAT");
    c.Long = find("COLLONG");
    c.Height = find("COLHGT");
    c.Date = find("COLDATE");
    c.Name = find("COLNAME");
    c.Symbol = find("COLSYMBOL");
    return c;
}

}  // namespace velmora
