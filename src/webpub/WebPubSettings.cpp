/*
 * Writes and reads the web publishing parameter file. WebPubParamsText puts one element per line
 * and writes each list as a start tag with an nrfiles count, one item per line, then the end tag.
 * LoadWebPubParams goes the other way. It skips to the line holding the root tag, splits every
 * later line with ParseLine and dispatches on the lower-cased element name. Lists are read with
 * ListLines, which moves the loop's shared index past their items. Photo rows are stored by name
 * only and rebuilt from the open database on load. Saving clears Changed, and so does a load that
 * reads to the end.
 */
#include "WebPubSettings.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "GeoDBTypes.h"
#include "KVL_GeoDB.h"
#include "KVL_XmlTags.h"
#include "ShellFiles.h"
#include "AlbumText.h"
#include "BlobHeaderFields.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
// Every element and list item ends its own line with CR LF, and the loader depends on this because
// it parses line by line.
constexpr const char* kNl = "\r\n";
// Searched for in each lower-cased line, anywhere in it, so an upper-case root tag is found too;
// the lines before it are ignored.
constexpr std::string_view kRoot = "<tvwebpub";

// IsTrue compares case-insensitively when reading, so "TRUE" and "true" both read back as on.
std::string Flag(bool on) { return on ? "TRUE" : "FALSE"; }

// Eight upper-case hex digits with leading zeros, e.g. 0x2A gives "0000002A"; strtoul with base 16
// reads it back on load.
std::string Hex8(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

// A list item or element text stays on its line.
std::string OneLine(std::string_view text) {
    std::string out(text);
    // Line breaks are replaced, not removed, so "a\r\nb" becomes "a  b" with two blanks and the
    // item still takes exactly one line.
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

// Apart from line breaks the text goes in unchanged. ParseLine takes everything between the start
// tag and the last "</" as the text, so it reads back whole.
std::string Element(std::string_view name, std::string_view text) {
    return "<" + std::string(name) + ">" + OneLine(text) + "</" + std::string(name) + ">" + kNl;
}

// nrfiles tells the loader how many following lines belong to the list. Each item is forced onto
// one line so the count holds, e.g. two aux files give `<auxfiles nrfiles="2">`, two lines, then
// `</auxfiles>`.
template <class T, class F>
std::string List(std::string_view name, const std::vector<T>& items, F line) {
    std::string out = "<" + std::string(name) + " nrfiles=\"" + std::to_string(items.size()) + "\">" + kNl;
    for (const T& item : items) out += OneLine(line(item)) + kNl;
    return out + "</" + std::string(name) + ">" + kNl;
}

std::string Lower(std::string_view s) { return LowerAscii(s); }

// The database's name as its files share it: no folder, cut at the first
// dot (older files may name the entry file, "trip.kvlgds").
std::string FileNamePart(std::string_view path) {
    // Both separators are accepted, so "C:\db\trip.kvlgds" and "/db/trip" both give "trip"; a name
    // "a.b.c" gives "a".
    const size_t cut = path.find_last_of("/\\");
    std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    return std::string(name.substr(0, name.find('.')));
}

// Lines of the file, decoded as stored texts are (older files: Windows-1252).
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines = TextLines(text);
    for (std::string& line : lines) line = DecodeText(line);
    return lines;
}

struct TLine {
    std::string Name;        // lower-cased element name; empty for none
    std::string Attributes;  // start tag text after the name
    std::string Text;        // between the start and the end tag
};

TLine ParseLine(std::string_view line) {
    TLine out;
    const size_t open = line.find('<');
    // With no "<", a "<" ending the line, or an end tag such as "</auxfiles>", Name stays empty,
    // matches no element and the line is skipped.
    if (open == std::string_view::npos || open + 1 >= line.size() || line[open + 1] == '/') return out;
    const size_t close = line.find('>', open);
    if (close == std::string_view::npos) return out;
    std::string_view tag = line.substr(open + 1, close - open - 1);
    // The name ends at the first blank or tab: "makethumbs width=210; height=150;" gives the name
    // "makethumbs" and the attributes "width=210; height=150;".
    const size_t blank = tag.find_first_of(" \t");
    out.Name = Lower(tag.substr(0, blank));
    if (blank != std::string_view::npos) out.Attributes = std::string(tag.substr(blank + 1));
    std::string_view rest = line.substr(close + 1);
    // rfind takes the last "</", so a text that holds "</" earlier stays whole; without an end tag
    // the rest of the line is the text.
    const size_t end = rest.rfind("</");
    out.Text = std::string(end == std::string_view::npos ? rest : rest.substr(0, end));
    return out;
}

// The fallback is kept when the attribute is absent or when `pos` is still 0 after the scan.
int IntAttribute(std::string_view attributes, std::string_view name, int fallback) {
    const auto value = GetAttributeValue(attributes, name);
    if (!value) return fallback;
    size_t pos = 0;
    const int32_t v = ScanInteger(*value, pos);
    return pos == 0 ? fallback : v;
}

bool IsTrue(std::string_view text) { return Lower(text) == "true"; }

// Reads the `count` lines of a list after its start tag at `i`; `i` ends on
// the last line read.
std::vector<std::string> ListLines(const std::vector<std::string>& lines, size_t& i, int count) {
    std::vector<std::string> out;
    for (int k = 0; k < count && i + 1 < lines.size(); ++k) {
        std::string line = lines[++i];
        // Control characters at the start are left over line ends of older writers.
        const auto first = std::find_if(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 32; });
        // A line made only of control characters becomes an empty item; it still counts toward the
        // list.
        out.push_back(std::string(first, line.end()));
    }
    return out;
}

TNamedText SplitNamed(const std::string& line) {
    // Split at the first '=', so "SITE=a=b" gives the name "SITE" and the text "a=b"; a line
    // without '=' is a name with empty text.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return {line, ""};
    return {line.substr(0, eq), line.substr(eq + 1)};
}

TAlbumRow LookUpRow(TGeoDB& db, const std::string& name) {
    // A closed database, or a FindEntry result of 0 or less, gives the missing-id row. That row
    // keeps the name, so saving again writes it back unchanged.
    const int n = db.IsOpen() ? db.FindEntry("=" + name) : 0;
    if (n <= 0) return {std::string(kMissingAlbumId), name, std::string(kMissingAlbumCaption)};
    const TGeoDBEntry e = db.GetEntry(n);
    TBlobHeader header;
    std::string caption;
    // The caption stays empty when the blob header cannot be read.
    if (db.ReadBlobHeader(n, header)) caption = Caption(header);
    char id[16];
    // ItemId 42 gives "00000042".
    std::snprintf(id, sizeof id, "%08d", e.ItemId);
    return {id, e.Name, caption};
}

}  // namespace

std::vector<std::string> DefaultAuxFiles() {
    return {"1pixel.png", "help1.gif", "trevanto.css", "next.gif", "next_gray.gif",
            "vrlogo_album.jpg", "prev.gif", "prev_gray.gif", "wwurl.gif"};
}

std::vector<TNamedText> DefaultVariables() {
    return {
        {"COUNTRY", ""},
        {"LOCATION", ""},
        {"SITE", "www.example.com/albums/$PATH$"},
        {"COPYRIGHT", "Photo: [#author#] - www.example.com/albums"},
        {"MAP1", "cebu_map.jpg"},
        {"MAP2", "$YOURMAP$.xml:0.8:360:280:6:FFFFFF:FF0000"},
        {"MAP3", "$YOURMAP$_sat.xml:0.5:360:280:6:FFFFFF:FF0000"},
        {"MAPTXT1", "courtesy <a href=\"https://www.cia.gov/the-world-factbook/\" target=_blank>CIA</a>"},
        {"MAPTXT2", "courtesy <a href=\"https://www.loc.gov/maps/\" target=_blank>US LoC Map Collection</a>"},
        {"MAPTXT3", "courtesy <a href=\"https://earthobservatory.nasa.gov/\" target=_blank>NASA</a>"},
    };
}

TWebPubSettings DefaultWebPubSettings(const std::string& dbBase) {
    TWebPubSettings s;
    const std::string folder = dbBase.empty() ? std::string() : FolderOfFile(dbBase);
    s.SourceDir = folder;
    // "www" is appended directly to the folder string, with no separator added here.
    s.DestDir = folder.empty() ? std::string() : folder + "www";
    s.AuxFiles = DefaultAuxFiles();
    s.HtmlFiles = {{"index.html", "template_toc.html"}};
    s.Variables = DefaultVariables();
    return s;
}

std::string WebPubParamsText(const TWebPubSettings& s, const std::string& dbName) {
    std::string out = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + kNl + kNl +
                      "<!-- Web Publishing Parameters / Trevanto -->" + kNl +
                      "<tvwebpub sig=\"vlm_webpub\" vers=\"1.0\">" + kNl;
    // The database element comes first, so on loading a mismatch stops before any other element is
    // applied.
    out += Element("database", dbName);
    out += Element("photols", s.LandscapeTemplate);
    out += Element("photopt", s.PortraitTemplate);
    out += Element("photosame", Flag(s.SameTemplate));
    out += Element("template", s.Package);
    out += Element("templatedir", s.SourceDir);
    out += Element("destdir", s.DestDir);
    out += Element("webeditmeta", Flag(s.WebEditMeta));
    // Attributes are written unquoted and ended by ";", e.g. `<makethumbs width=210;
    // height=150;>TRUE</makethumbs>`; IntAttribute reads them back.
    out += "<makethumbs width=" + std::to_string(s.ThumbWidth) + "; height=" + std::to_string(s.ThumbHeight) +
           ";>" + Flag(s.MakeThumbs) + "</makethumbs>" + kNl;
    // Two values share one element, e.g. "TRUE 00000005"; the loader splits them at the first
    // blank.
    out += Element("publishall", Flag(s.PublishAll) + " " + Hex8(s.FlagMask));
    // Only when on, so that files of the default settings stay as older
    // versions wrote them.
    if (s.CaptionsHoldHtml) out += Element("captionshtml", Flag(true));
    out += List("auxfiles", s.AuxFiles, [](const std::string& f) { return f; });
    out += List("textreplace", s.Variables, [](const TNamedText& v) { return v.Name + "=" + v.Text; });
    out += List("addhtmlfiles", s.HtmlFiles, [](const TNamedText& v) { return v.Name + "=" + v.Text; });
    // Only names are stored; Id and Caption come from the database again through LookUpRow on
    // load.
    out += List("photolist", s.Photos, [](const TAlbumRow& r) { return r.Name; });
    return out + "</tvwebpub>" + kNl;
}

TWebPubLoadResult LoadWebPubParams(std::string_view text, TGeoDB& db, TWebPubSettings& s) {
    const std::vector<std::string> lines = SplitLines(text);
    size_t i = 0;
    while (i < lines.size() && Lower(lines[i]).find(kRoot) == std::string::npos) ++i;
    // Without the root line nothing in `s` is touched, Changed included.
    if (i == lines.size()) return {"MSG_INVALID_WEBPUB_PARAMS", {}};
    // The root line itself is not parsed; reading starts on the line after it.
    for (++i; i < lines.size(); ++i) {
        const TLine line = ParseLine(lines[i]);
        const std::string& n = line.Name;
        if (n == "database") {
            const std::string open = FileNamePart(db.DBName());
            // Only the file-name parts are compared, ignoring case, so "C:\old\Trip.kvlgds"
            // matches an open "/home/u/trip". Elements applied earlier stay in `s`, and Changed is
            // set because `s` now differs from what a load would give.
            if (Lower(FileNamePart(line.Text)) != Lower(open)) {
                s.Changed = true;
                return {"MSG_WEBPUB_PARAMS_DB_NOMATCH", {line.Text, open}};
            }
        } else if (n == "photols") {
            s.LandscapeTemplate = line.Text;
        } else if (n == "photopt") {
            s.PortraitTemplate = line.Text;
        } else if (n == "photosame") {
            s.SameTemplate = IsTrue(line.Text);
        } else if (n == "template") {
            s.Package = line.Text;
        } else if (n == "templatedir" || n == "destdir") {
            // An empty folder is no usable setting: a file made for any
            // database (the demo's) leaves the defaults in place.
            if (!TrimWhitespace(line.Text).empty()) (n == "destdir" ? s.DestDir : s.SourceDir) = line.Text;
        } else if (n == "webeditmeta") {
            s.WebEditMeta = IsTrue(line.Text);
        } else if (n == "makethumbs") {
            s.MakeThumbs = IsTrue(line.Text);
            // A missing attribute keeps the current size, and out-of-range values are pulled in:
            // width=0 gives 1, width=20000 gives 9999.
            s.ThumbWidth = std::clamp(IntAttribute(line.Attributes, "width", s.ThumbWidth), 1, 9999);
            s.ThumbHeight = std::clamp(IntAttribute(line.Attributes, "height", s.ThumbHeight), 1, 9999);
        } else if (n == "publishall") {
            // starts_with lets "TRUE 00000005" count as on; with no blank the mask is 0.
            s.PublishAll = Lower(line.Text).starts_with("true");
            const size_t blank = line.Text.find(' ');
            s.FlagMask = blank == std::string::npos
                             ? 0
                             : static_cast<uint32_t>(std::strtoul(line.Text.c_str() + blank + 1, nullptr, 16));
        } else if (n == "captionshtml") {
            s.CaptionsHoldHtml = IsTrue(line.Text);
        } else if (n == "auxfiles" || n == "textreplace" || n == "addhtmlfiles" || n == "photolist") {
            // A negative or unreadable nrfiles reads no item lines.
            const int count = std::max(0, IntAttribute(line.Attributes, "nrfiles", 0));
            // ListLines leaves `i` on the last item, so the list's end tag is the next line the
            // loop sees.
            const std::vector<std::string> items = ListLines(lines, i, count);
            if (n == "auxfiles") {
                s.AuxFiles = items;
            } else if (n == "photolist") {
                // The old rows are dropped and each stored name is looked up again in `db`.
                s.Photos.clear();
                for (const std::string& name : items) s.Photos.push_back(LookUpRow(db, name));
            } else {
                auto& list = n == "textreplace" ? s.Variables : s.HtmlFiles;
                list.clear();
                for (const std::string& item : items) list.push_back(SplitNamed(item));
            }
        }
        // "tocfile", "toctempl", "cmapfile", "cmaptempl" and unknown names are
        // left alone, as older files hold them.
    }
    // Reached only after every line was read without a database mismatch.
    s.Changed = false;
    return {};
}

TWebPubLoadResult LoadWebPubParamsFile(const std::string& fileName, TGeoDB& db, TWebPubSettings& settings) {
    return LoadWebPubParams(ReadWholeFile(fileName), db, settings);
}

void SaveWebPubParamsFile(const std::string& fileName, TWebPubSettings& settings, const std::string& dbName) {
    WriteFileReplacing(fileName, WebPubParamsText(settings, dbName));
    // Cleared only after the write returns; if the write throws, Changed stays set.
    settings.Changed = false;
}

}  // namespace velmora
