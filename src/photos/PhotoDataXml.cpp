/*
 * Reads XML photo data files and applies the first tv_tmxrec record of each file to the database.
 * ScanRecord passes over the text once, checking that it is well formed and collecting the
 * record's attributes and the raw text of the first child of each name. ParsePhotoData decodes
 * entities in that text and turns it into a TPhotoDataRecord, raising EPhotoDataError for a date,
 * state code or position it cannot read. ImportOne either adds the photo found beside the XML file
 * as a new entry or updates the BLOB entry of that name, undoing its own first step when a later
 * one throws. ImportPhotoData runs ImportOne for every file inside one lazy-write batch and shares
 * the set of names already used across the files.
 */
#include "PhotoDataXml.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "BlobHeaderFields.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "KVL_GeoDB.h"
#include "KVL_Math1.h"
#include "LazyWriteBatch.h"
#include "MetadataEdit.h"
#include "ShellFiles.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

// Names of the Latin-1 characters 160..255, in code order.
constexpr std::array<const char*, 96> kLatin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
    "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
    "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
    "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
    "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
    "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
    "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// The code a reference names ("lt", "#60", "#x3C"); nullopt when unknown.
std::optional<uint32_t> EntityCode(std::string_view name) {
    // A lone "#" has size 1 and skips this branch, so the named lookup below rejects it. For
    // example "#x3C" reads hex digits 3 and C: 3*16+12 = 60, which is '<'.
    if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        // At most 8 digits keeps the value inside uint32_t for hex; for decimal, 8 digits stay
        // below 10^8, so the multiply cannot overflow.
        if (digits.empty() || digits.size() > 8) return std::nullopt;
        uint32_t code = 0;
        for (char c : digits) {
            int d = c >= '0' && c <= '9' ? c - '0' : -1;
            if (hex && d < 0)
                d = c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) return std::nullopt;
            code = code * (hex ? 16 : 10) + static_cast<uint32_t>(d);
        }
        // Surrogates, NUL and codes beyond Unicode are no characters.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
        return code;
    }
    // The table is built once, on first use. Its string_view keys point at string literals, so
    // they stay valid for the whole program.
    static const std::map<std::string_view, uint32_t> kNamed = [] {
        std::map<std::string_view, uint32_t> m = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        for (size_t i = 0; i < kLatin1Names.size(); ++i)
            m.emplace(kLatin1Names[i], static_cast<uint32_t>(160 + i));
        return m;
    }();
    const auto it = kNamed.find(name);
    if (it == kNamed.end()) return std::nullopt;
    return it->second;
}

// ---- a small well-formedness checking reader for one record

struct TElement {
    std::string Attributes;
    std::string Content;  // raw, entities still in it
};

// What one pass of ScanRecord yields: whether a tv_tmxrec was seen, its raw attribute text, and
// for each direct child name the attributes and the concatenated text of the first such child.
struct TRecordScan {
    bool Found = false;
    std::string RecordAttributes;
    std::map<std::string, TElement> Children;  // the first of each name
};

[[noreturn]] void Bad(const std::string& what, size_t at) {
    throw EPhotoDataError("not well-formed XML at byte " + std::to_string(at) + ": " + what);
}

bool NameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Checks the attribute list of a tag: name="value" or name='value' items.
void CheckAttributes(std::string_view a, size_t at) {
    size_t i = 0;
    while (i < a.size()) {
        if (std::isspace(static_cast<unsigned char>(a[i]))) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < a.size() && NameChar(a[i])) ++i;
        if (i == start) Bad("bad attribute", at);
        while (i < a.size() && std::isspace(static_cast<unsigned char>(a[i]))) ++i;
        if (i >= a.size() || a[i] != '=') Bad("attribute without value", at);
        ++i;
        while (i < a.size() && std::isspace(static_cast<unsigned char>(a[i]))) ++i;
        if (i >= a.size() || (a[i] != '"' && a[i] != '\'')) Bad("attribute value without quotes", at);
        const size_t close = a.find(a[i], i + 1);
        if (close == std::string_view::npos) Bad("unterminated attribute value", at);
        if (a.substr(i + 1, close - i - 1).find('<') != std::string_view::npos) Bad("\"<\" in attribute", at);
        i = close + 1;
    }
}

// The open stack holds the names of unclosed elements; a closing tag must match its top. Only the
// first tv_tmxrec found at any depth is collected. A self-closing record leaves recordDepth at 0,
// so it has no children.
TRecordScan ScanRecord(std::string_view t) {
    TRecordScan scan;
    std::vector<std::string> open;
    // For example, with tv_tmxrec as the root, open has size 1 after it is pushed, so recordDepth
    // is 1. Its children are opened while open.size() is 1 and read at size 2 or deeper.
    size_t recordDepth = 0;  // depth of the record element while inside it, else 0
    std::string child;       // name of the record's child being read
    bool sawElement = false;
    size_t i = 0;
    // Text is kept only while a child is being read and the reader is at or below the child's
    // level. Text inside nested elements is added as well, but their tags are not.
    const auto text = [&](std::string_view s) {
        if (!child.empty() && open.size() >= recordDepth + 1) scan.Children[child].Content += s;
    };
    while (i < t.size()) {
        const size_t lt = t.find('<', i);
        const std::string_view between =
            t.substr(i, lt == std::string_view::npos ? std::string_view::npos : lt - i);
        // Non-blank text is allowed outside the root element only as one specific three-byte
        // prefix at offset 0.
        if (open.empty() && between.find_first_not_of(" \t\r\n") != std::string_view::npos &&
            !(i == 0 && between == "\xEF\xBB\xBF"))
            Bad("text outside the root element", i);
        text(between);
        if (lt == std::string_view::npos) break;
        i = lt;
        // Comments are skipped anywhere, and their text never reaches a child's content.
        if (t.compare(i, 4, "<!--") == 0) {
            const size_t end = t.find("-->", i + 4);
            if (end == std::string_view::npos) Bad("unterminated comment", i);
            i = end + 3;
        } else if (t.compare(i, 9, "<![CDATA[") == 0) {
            // A CDATA section outside any element is refused like an unterminated one.
            const size_t end = t.find("]]>", i + 9);
            if (end == std::string_view::npos || open.empty()) Bad("bad CDATA section", i);
            // CDATA is literal: its "&" must not be decoded later.
            std::string literal;
            for (char c : t.substr(i + 9, end - i - 9))
                literal += c == '&' ? std::string("&amp;") : std::string(1, c);
            text(literal);
            i = end + 3;
        } else if (t.compare(i, 2, "<?") == 0) {
            const size_t end = t.find("?>", i + 2);
            if (end == std::string_view::npos) Bad("unterminated processing instruction", i);
            i = end + 2;
        } else if (t.compare(i, 2, "<!") == 0) {
            // Declarations are accepted only before the first element.
            if (sawElement) Bad("declaration inside the document", i);
            const size_t end = t.find('>', i + 2);
            if (end == std::string_view::npos) Bad("unterminated declaration", i);
            i = end + 1;
        } else {
            // The tag runs to the next '>', so a '>' inside an attribute value ends the tag early
            // and the rest is checked as text or further tags.
            const size_t gt = t.find('>', i + 1);
            if (gt == std::string_view::npos) Bad("unterminated tag", i);
            std::string_view tag = t.substr(i + 1, gt - i - 1);
            const bool closing = !tag.empty() && tag[0] == '/';
            // "<br/>" gives name "br" and is never pushed onto the open stack. A closing tag is
            // never treated as empty.
            const bool empty = !closing && !tag.empty() && tag.back() == '/';
            if (closing) tag.remove_prefix(1);
            if (empty) tag.remove_suffix(1);
            size_t n = 0;
            while (n < tag.size() && NameChar(tag[n])) ++n;
            if (n == 0) Bad("tag without name", i);
            const std::string name(tag.substr(0, n));
            const std::string_view attributes = tag.substr(n);
            // After the name, the next character must be a space. In "<a\"x\">", the name stops at
            // the quote, so the tag is refused.
            if (!attributes.empty() && !std::isspace(static_cast<unsigned char>(attributes[0])))
                Bad("bad tag name", i);
            if (closing) {
                if (attributes.find_first_not_of(" \t\r\n") != std::string_view::npos)
                    Bad("attributes in end tag", i);
                if (open.empty() || open.back() != name) Bad("end tag </" + name + "> does not match", i);
                open.pop_back();
                // Leaving a child brings open back to recordDepth. Text from then on belongs to no
                // child until the next child opens.
                if (recordDepth != 0 && open.size() == recordDepth) child.clear();
                // Closing the record element itself ends collection, so later elements are never
                // counted as its children.
                if (recordDepth != 0 && open.size() < recordDepth) recordDepth = 0;
            } else {
                CheckAttributes(attributes, i);
                if (open.empty() && sawElement) Bad("a second root element", i);
                sawElement = true;
                // Checked before this tag is pushed: a direct child of the record opens while the
                // stack is exactly recordDepth deep.
                const bool isChild = recordDepth != 0 && open.size() == recordDepth;
                if (isChild && !scan.Children.count(name)) {
                    child = name;
                    scan.Children[name].Attributes = std::string(attributes);
                } else if (isChild) {
                    child.clear();  // a repeated element: the first one counts
                }
                if (!empty) open.push_back(name);
                // The record's own tag is pushed first, so recordDepth becomes the stack size
                // including the record.
                if (!scan.Found && name == "tv_tmxrec") {
                    scan.Found = true;
                    scan.RecordAttributes = std::string(attributes);
                    if (!empty) recordDepth = open.size();
                }
            }
            i = gt + 1;
        }
    }
    // The offset reported is the end of the text, where the open element was still waiting for its
    // end tag.
    if (!open.empty()) Bad("element <" + open.back() + "> is not closed", t.size());
    if (!sawElement) Bad("no element", 0);
    return scan;
}

// The value of attribute `name` (decoded); empty when missing.
std::string Attribute(std::string_view attributes, std::string_view name) {
    size_t i = 0;
    // A match counts only when the name starts the list or follows a space and is followed by
    // optional spaces and '='. That way "id" is not found inside "xid". The value runs to the next
    // matching quote.
    while ((i = attributes.find(name, i)) != std::string_view::npos) {
        const bool startOk = i == 0 || std::isspace(static_cast<unsigned char>(attributes[i - 1]));
        size_t j = i + name.size();
        while (j < attributes.size() && std::isspace(static_cast<unsigned char>(attributes[j]))) ++j;
        if (startOk && j < attributes.size() && attributes[j] == '=') {
            ++j;
            while (j < attributes.size() && std::isspace(static_cast<unsigned char>(attributes[j]))) ++j;
            if (j < attributes.size()) {
                const size_t close = attributes.find(attributes[j], j + 1);
                if (close != std::string_view::npos)
                    return DecodeXmlEntities(attributes.substr(j + 1, close - j - 1));
            }
        }
        i += name.size();
    }
    return {};
}

std::string Trim(std::string s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// `ours` makes plain digits hexadecimal. A "$" or "0x" prefix forces hex in any case. Blank or
// missing codes give 0.
uint32_t StateCode(std::string code, bool ours) {
    code = Trim(code);
    bool hex = ours;
    if (!code.empty() && code[0] == '$')
        code.erase(0, 1), hex = true;
    else if (code.size() > 1 && code[0] == '0' && (code[1] == 'x' || code[1] == 'X'))
        code.erase(0, 2), hex = true;
    if (code.empty()) return 0;
    const char* digits = hex ? "0123456789abcdefABCDEF" : "-0123456789";
    // The length limits are 8 hex digits for 32 bits, or 11 characters for a sign and 10 decimal
    // digits.
    if (code.find_first_not_of(digits) != std::string::npos || code.size() > (hex ? 8u : 11u))
        throw EPhotoDataError("state code \"" + code + "\" is no number");
    const long long value = std::stoll(code, nullptr, hex ? 16 : 10);
    // The earlier product wrote the 32 bits as a signed integer.
    if (value < INT32_MIN || value > UINT32_MAX)
        throw EPhotoDataError("state code \"" + code + "\" is too large");
    // Negative decimal codes wrap to their 32-bit pattern. For example, "-1" becomes 0xFFFFFFFF
    // and "-2147483648" becomes 0x80000000.
    return static_cast<uint32_t>(value);
}

double CreationDate(const std::string& text) {
    const std::string t = Trim(text);
    // "date unknown" maps to kDateUnknown and is not passed to the date scanner.
    if (t == "date unknown") return kDateUnknown;
    int error = 0;
    double value = 0;
    try {
        value = ScanDateTime(t, "yyyyMMddHHmmss", 1, error);
    } catch (const EConvertError&) {
        error = -3;
    }
    // The length check requires all 14 digits. ScanDateTime's error code or its EConvertError,
    // mapped to -3, refuses the date as well.
    if (error != 0 || t.size() != 14) throw EPhotoDataError("date \"" + t + "\" is not yyyyMMddHHmmss");
    return value;
}

void ReadPosition(const std::string& text, TPhotoDataRecord& r) {
    double v[4] = {0, 0, 0, 0};
    const char* p = text.c_str();
    // strtod skips leading spaces between the numbers, so "10 20 30.5 40" gives LowLat 10, LowLong
    // 20, HighLat 30.5, HighLong 40. Text after the fourth number is ignored.
    for (double& value : v) {
        char* end = nullptr;
        value = std::strtod(p, &end);
        if (end == p) throw EPhotoDataError("position \"" + Trim(text) + "\" needs four numbers");
        p = end;
    }
    const auto in = [](double x, double limit) { return x >= -limit && x <= limit; };
    // Latitudes are the first and third numbers and are checked against 90; longitudes are the
    // second and fourth and are checked against 180.
    if (!in(v[0], 90) || !in(v[2], 90) || !in(v[1], 180) || !in(v[3], 180))
        throw EPhotoDataError("position \"" + Trim(text) + "\" lies outside -90..90 / -180..180");
    // The values are narrowed to float only after the range check on the double values.
    r.LowLat = static_cast<float>(v[0]);
    r.LowLong = static_cast<float>(v[1]);
    r.HighLat = static_cast<float>(v[2]);
    r.HighLong = static_cast<float>(v[3]);
}

}  // namespace

// Entity decoding runs after DecodeText, so positions and the ';' search work on the UTF-8 text.
// For example, "&#233;" appends the two UTF-8 bytes of code 233.
std::string DecodeXmlEntities(std::string_view raw) {
    const std::string text = DecodeText(raw);  // Windows-1252 bytes as UTF-8
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            const size_t semi = text.find(';', i + 1);
            // A ';' further than 12 characters away leaves the '&' as plain text. This bounds the
            // lookahead for stray ampersands.
            if (semi != std::string::npos && semi - i <= 12) {
                if (const auto code = EntityCode(std::string_view(text).substr(i + 1, semi - i - 1))) {
                    AppendUtf8(out, *code);
                    i = semi;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

// Missing children leave the record's defaults in place. Only the file name is trimmed; the
// caption, keywords, comment, path and descriptor keep their spaces and line breaks.
TPhotoDataRecord ParsePhotoData(std::string_view text) {
    const TRecordScan scan = ScanRecord(text);
    TPhotoDataRecord r;
    // A text with no record is not an error. The caller sees HasRecord false.
    if (!scan.Found) return r;
    r.HasRecord = true;
    const auto value = [&](const char* name) -> std::optional<std::string> {
        const auto it = scan.Children.find(name);
        if (it == scan.Children.end()) return std::nullopt;
        return DecodeXmlEntities(it->second.Content);
    };
    r.FileName = Trim(value("tv_orgfname").value_or(""));
    r.OriginalPath = value("tv_orgfpath").value_or("");
    r.Caption = value("tv_title").value_or("");
    r.Keywords = value("tv_indexkwd").value_or("");
    r.Comment = value("tv_comment").value_or("");
    r.Descriptor = value("tv_descriptor").value_or("");
    // Only the code attribute of tv_state is read. The record's id attribute decides whether plain
    // digits count as hexadecimal.
    if (const auto it = scan.Children.find("tv_state"); it != scan.Children.end())
        r.StateFlags = StateCode(Attribute(it->second.Attributes, "code"),
                                 Attribute(scan.RecordAttributes, "id") == "velmoradb");
    if (const auto date = value("tv_dtcreation")) r.DateTime = CreationDate(*date);
    if (const auto kind = value("tv_itemkind")) {
        const std::string k = Trim(*kind);
        // An unknown kind text leaves Tag at 0.
        for (int tag = 0; tag < kBlobTypeCount; ++tag)
            if (k == kBlobTypeValueNames[static_cast<size_t>(tag)]) r.Tag = tag;
    }
    // Without tv_position, all four corners stay 0.
    if (const auto position = value("tv_position")) ReadPosition(*position, r);
    return r;
}

std::optional<std::string> PhotoDataFilePath(const std::string& xmlFolder, const std::string& fileName) {
    const fs::path name(fileName);
    // Root names, root directories and any ".." component are refused before anything is joined.
    // This covers a name such as "a/../../b" without touching the disk.
    if (fileName.empty() || name.is_absolute() || name.has_root_name() || name.has_root_directory())
        return std::nullopt;
    for (const fs::path& part : name)
        if (part == "..") return std::nullopt;
    // An empty folder means the current directory, as a bare file name has no parent path.
    const fs::path folder = xmlFolder.empty() ? fs::path(".") : fs::path(xmlFolder);
    const fs::path full = folder / name;
    // A link inside the folder may still point elsewhere.
    if (!StaysInside(folder.string(), full.string())) return std::nullopt;
    return full.string();
}

namespace {

std::string ReadSmallFile(const std::string& file) {
    std::error_code ec;
    // The size is read before the file is opened, so a file over the limit is refused without
    // being read.
    const auto size = fs::file_size(file, ec);
    if (ec) throw EPhotoDataError("cannot be read: " + ec.message());
    if (size > kPhotoDataFileMax) throw EPhotoDataError("larger than 10 MB");
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<size_t>(size), '\0');
    // A short read, for example when the file shrank after its size was taken, is refused rather
    // than returned padded with NUL bytes.
    if (!in.read(text.data(), static_cast<std::streamsize>(size))) throw EPhotoDataError("cannot be read");
    return text;
}

// The record's descriptor becomes the header's meta text; the other four texts map one to one.
TBlobHeader HeaderOf(const TPhotoDataRecord& r) {
    TBlobHeaderFields fields;
    fields.Keywords = r.Keywords;
    fields.Caption = r.Caption;
    fields.OriginalPath = r.OriginalPath;
    fields.MetaText = r.Descriptor;
    fields.Comment = r.Comment;
    return BuildBlobHeader(fields);
}

// Finds the photo on disk: the name as given, then its safe form (what the
// export wrote for it).
std::optional<std::string> FileOnDisk(const std::string& folder, const std::string& name) {
    // Each candidate passes the same folder check as the record's name. A name whose safe form is
    // unchanged is simply tried twice.
    for (const std::string& candidate : {name, SafeEntryFileName(name)}) {
        const auto path = PhotoDataFilePath(folder, candidate);
        std::error_code ec;
        if (path && fs::is_regular_file(*path, ec)) return path;
    }
    return std::nullopt;
}

// The steps run in a fixed order: parse, check the name, reserve it in `named`, then touch the
// database. Every refusal before the database step leaves the database as it was.
TPhotoDataResult ImportOne(TGeoDB& db, const std::string& xmlFile, std::set<std::string>& named) {
    TPhotoDataResult result;
    result.XmlFile = xmlFile;
    const TPhotoDataRecord r = ParsePhotoData(ReadSmallFile(xmlFile));
    if (!r.HasRecord) {
        result.Outcome = pdNotFound;
        return result;
    }
    // The record's file name is resolved against the folder of the XML file, not the working
    // directory.
    const std::string folder = fs::path(xmlFile).parent_path().string();
    if (r.FileName.empty() || !PhotoDataFilePath(folder, r.FileName))
        throw EPhotoDataError("the file name \"" + r.FileName + "\" leads out of the file's folder");
    // Names are compared after ASCII lowering, so "Beach.JPG" and "beach.jpg" count as the same
    // name. The name is reserved even when this file is refused further on.
    if (!named.insert(LowerAscii(r.FileName)).second)
        throw EPhotoDataError("\"" + r.FileName + "\" is named by an earlier file of this import");
    result.Entry = r.FileName;
    TEntryFields fields;
    fields.Tag = r.Tag;
    fields.StateFlags = r.StateFlags;
    fields.LowLat = r.LowLat;
    fields.LowLong = r.LowLong;
    fields.HighLat = r.HighLat;
    fields.HighLong = r.HighLong;
    // When a file is found, a new entry is added rather than an existing one updated.
    if (const auto path = FileOnDisk(folder, r.FileName)) {
        const int n = db.AddBlobFromFileNamed(*path, r.FileName, fields, HeaderOf(r));
        // The record's own date outlives the copy that carried the file.
        if (r.DateTime) {
            TGeoDBEntry e = db.GetEntry(n);
            e.DateTime = *r.DateTime;
            try {
                db.UpdateEntryRecord(n, e);
            } catch (...) {
                db.DeleteEntry(n);  // whole or not at all
                throw;
            }
        }
        // The result reports the name the database holds for the new entry.
        result.Entry = db.GetEntry(n).Name;
        result.Outcome = pdAdded;
        return result;
    }
    // With no file on disk, the record can only update an entry that already exists; FindEntry is
    // asked with the name as given.
    const int n = db.FindEntry(r.FileName);
    if (n <= 0) {
        result.Outcome = pdNotFound;
        result.Problem = r.FileName;
        return result;
    }
    TGeoDBEntry e = db.GetEntry(n);
    // Only BLOB entries have a header to rewrite.
    if (e.ItemType != itBLOB) throw EPhotoDataError("\"" + e.Name + "\" has no description to replace");
    // This copy lets a failed header write restore the record fields.
    const TGeoDBEntry before = e;
    e.StateFlags = r.StateFlags;
    if (r.DateTime) e.DateTime = *r.DateTime;
    e.LowLat = r.LowLat;
    e.HighLat = r.HighLat;
    e.LowLong = r.LowLong;
    e.HighLong = r.HighLong;
    // The record is written before the header, so the catch below only has to undo the record.
    db.UpdateEntryRecord(n, e);
    try {
        db.WriteBlobHeader(n, HeaderOf(r));
    } catch (...) {
        db.UpdateEntryRecord(n, before);  // whole or not at all
        throw;
    }
    result.Entry = e.Name;
    result.Outcome = pdUpdated;
    return result;
}

}  // namespace

std::vector<TPhotoDataResult> ImportPhotoData(TGeoDB& db, const std::vector<std::string>& xmlFiles,
                                              const std::function<void(int percent)>& progress) {
    // One set of reserved names is shared by all files of this call.
    std::vector<TPhotoDataResult> results;
    std::set<std::string> named;
    TLazyWriteBatch batch(db);
    for (size_t i = 0; i < xmlFiles.size(); ++i) {
        // Progress is reported before each file. For 4 files it reports 0, 25, 50 and 75, then 100
        // after the commit. An empty list reports only 100 and never divides.
        if (progress) progress(static_cast<int>(i * 100 / xmlFiles.size()));
        try {
            results.push_back(ImportOne(db, xmlFiles[i], named));
        } catch (const EPhotoDataError& e) {
            // A refused file keeps the default outcome pdRefused, with the exception text as its
            // problem.
            TPhotoDataResult refused;
            refused.XmlFile = xmlFiles[i];
            refused.Problem = e.what();
            results.push_back(refused);
        }
    }
    // Only EPhotoDataError is turned into a result. Any other exception leaves the loop before
    // this commit.
    batch.Commit();
    if (progress) progress(100);
    return results;
}

}  // namespace velmora
