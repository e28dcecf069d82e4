/*
 * Turns the numbered symbol table into repository text and reads it back. SymbolsText writes an
 * XML header, one root `lmsymbols` line that carries the signature and the identifier, then one
 * self-closed `symbol` tag per definition with its attributes in a fixed order, every line ended
 * by CR LF. LoadSymbolsFromText first scans whole lines for a root whose id matches without regard
 * to case. Only then does it replace the table, reading tags through ReadNextTag and building each
 * definition with ParseSymbol. Names are escaped on writing and unescaped on reading so that they
 * survive the quoted attribute, and numbers 1..NumEntries map to vector index number - 1.
 */
#include "TSymbolRepository.h"

#include <array>
#include <cstdio>
#include <optional>

#include "GeoDBTypes.h"
#include "KVL_Error.h"
#include "KVL_XmlTags.h"
#include "ShellFiles.h"

namespace velmora {

namespace {

// Indexed by the TSymbolElement value: SymbolElementName writes entry `Element`, and ParseSymbol
// turns a matching name back into its index, so the order has to follow the enum.
constexpr std::array<std::string_view, 9> kElementNames = {
    "Cross", "Square", "Triangle", "Circle", "ArrowFrom", "ArrowTo", "CrossBox", "Spade", "User-Defined",
};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A whole decimal number in the 32-bit range, blanks around it allowed.
std::optional<int32_t> ParseDecimal(std::string_view value) {
    value = Trim(value);
    bool negative = false;
    if (!value.empty() && (value[0] == '+' || value[0] == '-')) {
        negative = value[0] == '-';
        value.remove_prefix(1);
    }
    // At most ten digits keep `n` below 10^10, well inside int64, before the range test:
    // "-2147483648" is accepted as INT32_MIN, while "2147483648" and an empty or sign-only value
    // are rejected.
    if (value.empty() || value.size() > 10) return std::nullopt;
    int64_t n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (negative) n = -n;
    if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(n);
}

// Up to eight hexadecimal digits with an optional leading "$".
std::optional<int32_t> ParseHex(std::string_view value) {
    value = Trim(value);
    if (!value.empty() && value[0] == '$') value.remove_prefix(1);
    // Eight hex digits fit a uint32 without overflow; the cast then wraps the top bit, so
    // "$FFFFFFFF" reads back as -1, the same bits that HexColor writes.
    if (value.empty() || value.size() > 8) return std::nullopt;
    uint32_t n = 0;
    for (char c : value) {
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0) return std::nullopt;
        n = n << 4 | uint32_t(d);
    }
    return static_cast<int32_t>(n);
}

// An attribute that is missing or does not parse leaves the field at its TLMSymbol default rather
// than failing the symbol.
void SetDecimal(std::string_view attributes, std::string_view name, int32_t& field) {
    if (auto v = GetAttributeValue(attributes, name))
        if (auto n = ParseDecimal(*v)) field = *n;
}

void SetHex(std::string_view attributes, std::string_view name, int32_t& field) {
    if (auto v = GetAttributeValue(attributes, name))
        if (auto n = ParseHex(*v)) field = *n;
}

// Names go into a double-quoted attribute inside a tag that the reader ends
// at the first ">": a quote or ">" written as is would cut the name, and a
// ">" would make the reader swallow every later definition. Those characters
// (and "<") are written as numeric character references, as is an "&" that
// would otherwise read back as the start of one; every other name is
// written byte for byte.
std::string EscapeName(std::string_view name) {
    // An "&" is escaped only before "#", because only then could UnescapeName misread it: "A&#B"
    // is written as "A&#38;#B" and reads back as "A&#B", while "A&B" stays as it is.
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '"') {
            out += "&#34;";
        } else if (c == '<') {
            out += "&#60;";
        } else if (c == '>') {
            out += "&#62;";
        } else if (c == '&' && i + 1 < name.size() && name[i + 1] == '#') {
            out += "&#38;";
        } else {
            out += c;
        }
    }
    return out;
}

// Decodes decimal numeric character references "&#N;" (Unicode code
// points); anything that is not a valid one stays as it is.
std::string UnescapeName(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        // A reference needs at least one character after "&#". The loop takes at most eight digits
        // (j up to i + 9), so `cp` cannot overflow. Zero, values above 0x10FFFF and surrogates are
        // refused. On any failure only the "&" is copied, and the scan goes on from the next byte.
        if (text[i] == '&' && i + 2 < text.size() && text[i + 1] == '#') {
            size_t j = i + 2;
            uint32_t cp = 0;
            while (j < text.size() && j - i <= 9 && text[j] >= '0' && text[j] <= '9')
                cp = cp * 10 + uint32_t(text[j++] - '0');
            if (j > i + 2 && j < text.size() && text[j] == ';' && cp != 0 && cp <= 0x10FFFF &&
                !(cp >= 0xD800 && cp <= 0xDFFF)) {
                // "&#34;" gives back the quote; the code point is appended through AppendUtf8.
                AppendUtf8(out, cp);
                i = j + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

TLMSymbol ParseSymbol(std::string_view attributes) {
    TLMSymbol s;
    SetDecimal(attributes, "category", s.Category);
    SetDecimal(attributes, "size", s.Size);
    SetDecimal(attributes, "dir", s.Dir);
    SetDecimal(attributes, "leng", s.Leng);
    SetHex(attributes, "colorfg", s.ColorFg);
    SetHex(attributes, "colorbg", s.ColorBg);
    if (auto v = GetAttributeValue(attributes, "name"))
        s.Name = StoredText(UnescapeName(DecodeText(*v)), TLMSymbol::kNameCapacity);
    if (auto v = GetAttributeValue(attributes, "transp"))
        s.Transp = LowerAscii(*v).find("true") != std::string::npos;
    if (auto v = GetAttributeValue(attributes, "element")) {
        // "User-Defined" is written but not read: such symbols come back as
        // crosses, like every other unknown shape.
        const std::string lower = LowerAscii(*v);
        // The comparison ignores case on both sides, and the loop stops before seUserDefined. A
        // name that is not listed leaves Element at its default seCross.
        for (size_t i = 0; i < seUserDefined; ++i)
            if (lower == LowerAscii(kElementNames[i])) s.Element = static_cast<uint8_t>(i);
    }
    return s;
}

std::string HexColor(int32_t color) {
    char buf[9];
    // Eight upper-case hex digits plus the terminating NUL fill the 9-byte buffer: 255 becomes
    // "000000FF", which ParseHex reads back exactly.
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(static_cast<uint32_t>(color)));
    return buf;
}

}  // namespace

std::string_view SymbolElementName(int element) {
    // Negative or too large values fall back to "Cross" instead of indexing past the array.
    return element >= 0 && element < int(kElementNames.size()) ? kElementNames[size_t(element)]
                                                               : kElementNames[0];
}

TSymbolRepository::TSymbolRepository() {
    symbols_.reserve(1000);
}

void TSymbolRepository::SetNumEntries(int count) {
    // Growing keeps the existing definitions and appends defaults; shrinking drops the highest
    // numbers.
    if (count >= 0) symbols_.resize(size_t(count));
}

TLMSymbol TSymbolRepository::GetSymbol(int number) const {
    // Number 0 and negative numbers are outside the table too, because numbering starts at 1.
    if (number < 1 || number > NumEntries()) return TLMSymbol{};
    return symbols_[size_t(number - 1)];
}

void TSymbolRepository::SetSymbol(int number, const TLMSymbol& symbol) {
    if (number < 1 || number > NumEntries()) return;
    TLMSymbol& s = symbols_[size_t(number - 1)];
    s = symbol;
    s.Name = StoredText(symbol.Name, TLMSymbol::kNameCapacity);
}

std::string TSymbolRepository::SymbolsText(std::string_view identifier) const {
    std::string out;
    out.reserve(200 + symbols_.size() * 160);
    out += "<?xml version=\"1.0\"?>\r\n";
    out += "\r\n";
    out += "<!-- TGeoMap Landmark Repository / KVL Component Suite -->\r\n";
    // The loader recognises the root only when "<lmsymbols", "kvlcsuite" and the id stand on one
    // line, so all three are written on this single line.
    out += "<lmsymbols sig=\"KVLCSuite\" vers=\"1.0\" id=\"";
    out += identifier;
    out += "\">\r\n";
    for (const TLMSymbol& s : symbols_) {
        out += "<symbol element=\"";
        out += SymbolElementName(s.Element);
        out += "\" name=\"" + EscapeName(s.Name);
        out += "\" category=\"" + std::to_string(s.Category);
        out += "\" colorfg=\"" + HexColor(s.ColorFg);
        out += "\" colorbg=\"" + HexColor(s.ColorBg);
        out += "\" size=\"" + std::to_string(s.Size);
        out += s.Transp ? "\" transp=\"TRUE" : "\" transp=\"FALSE";
        out += "\" dir=\"" + std::to_string(s.Dir);
        out += "\" leng=\"" + std::to_string(s.Leng);
        out += "\" />\r\n";
    }
    out += "</lmsymbols>\r\n";
    return out;
}

void TSymbolRepository::SaveSymbols(const std::string& fileName, std::string_view identifier) const {
    WriteFileReplacing(fileName, SymbolsText(identifier));
}

bool TSymbolRepository::LoadSymbols(const std::string& fileName, std::string_view identifier) {
    std::string text;
    try {
        // Only EInOutError is caught; the table is untouched because loading never starts.
        text = ReadWholeFile(fileName);
    } catch (const EInOutError&) {
        return false;
    }
    return LoadSymbolsFromText(text, identifier);
}

bool TSymbolRepository::LoadSymbolsFromText(std::string_view text, std::string_view identifier) {
    // With an empty identifier, the first root line with the signature is taken whatever its id;
    // otherwise a root without an id is passed over and the scan continues.
    const std::string wanted = LowerAscii(identifier);
    TTextSource source(text);
    std::string line;
    bool found = false;
    while (!found && source.ReadLine(line)) {
        const std::string lower = LowerAscii(line);
        if (lower.find("<lmsymbols") == std::string::npos || lower.find("kvlcsuite") == std::string::npos)
            continue;
        if (wanted.empty()) {
            found = true;
        } else if (auto id = GetAttributeValue(line, "id")) {
            found = LowerAscii(DecodeText(Trim(*id))) == wanted;
        }
    }
    if (!found) return false;

    // The table is cleared only after a matching root was found, and the kept copy stays as it
    // was, so RestoreSymbols still brings back the state from before the load.
    symbols_.clear();
    std::string content;
    std::string attributes;
    for (;;) {
        // Tags other than `symbol` and the closing root are skipped. A file that ends without
        // `</lmsymbols>` still loads every symbol read up to that point and returns true.
        const int code = ReadNextTag(source, content, attributes);
        if (code == xtLmSymbolsEnd) break;
        if (code == xtSymbol) {
            symbols_.push_back(ParseSymbol(attributes));
        } else if (code == xtInvalid && source.AtEnd()) {
            break;
        }
    }
    return true;
}

}  // namespace velmora
