/*
 * Reads and writes slide show scripts: CRLF text lines, first "/NAME=value" options, then one
 * "id:title" line per slide. SlideShowScriptText writes every option and each non-empty row;
 * ParseSlideShowScript resets some settings, then reads each line as an option or a slide,
 * resolving item ids through the database. Load and save move this text in and out of slide show
 * BLOB entries, saving over a show of the same name or adding a new entry.
 */
#include "SlideShowScript.h"

#include <algorithm>
#include <cstdio>

#include "BlobHeaderFields.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "KVL_GeoDB.h"
#include "KVL_Tr.h"
#include "OleDate.h"
#include "TBabelfish2000.h"
#include "TextLines.h"

namespace velmora {
namespace {

// Written scripts use CR LF line ends.
constexpr std::string_view kEol = "\r\n";

std::string FlagValue(bool on) {
    return on ? "TRUE" : "FALSE";
}

// The text after the first "=" of an option line; empty without one.
std::string_view ValueOf(std::string_view line) {
    const size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view{} : line.substr(eq + 1);
}

// Leading decimal digits after blanks; false when there are none. Values
// beyond the int range saturate, so a forged number cannot overflow.
bool LeadingNumber(std::string_view text, int64_t& value) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i == text.size() || text[i] < '0' || text[i] > '9') return false;
    value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), INT32_MAX);
    return true;
}

// Reads hex digits after leading blanks (tabs not skipped), saturating at FFFFFFFF; `value`
// changes only when at least one digit is read.
bool LeadingHex(std::string_view text, uint32_t& value) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool any = false;
    uint64_t v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) break;
        v = std::min<uint64_t>(v * 16 + static_cast<uint64_t>(d), UINT32_MAX);
        any = true;
    }
    if (any) value = static_cast<uint32_t>(v);
    return any;
}

void ReadOption(std::string_view line, TSlideShowSettings& s) {
    const std::string_view value = ValueOf(line);
    // A flag counts as on when its value holds "TRUE" anywhere, case kept, so "true" reads as off.
    const bool on = value.find("TRUE") != std::string_view::npos;
    // Option names are searched anywhere in the line, not only at its start.
    auto has = [&](std::string_view name) { return line.find(name) != std::string_view::npos; };
    if (has("/DELAY")) {
        int64_t delay = 0;
        // A delay without digits keeps the previous value; larger ones are capped at
        // kMaxSlideDelay.
        if (LeadingNumber(value, delay)) s.Delay = static_cast<int>(std::min<int64_t>(delay, kMaxSlideDelay));
    }
    if (has("/AUTOMATIC")) s.Automatic = on;
    if (has("/GEOMAP")) s.GeoMap = on;
    if (has("/SHOWTITLES")) s.ShowTitles = on;
    if (has("/RANDOMSLIDES")) s.Random = on;
    if (has("/ADJUSTSLDSIZE")) s.AdjustSize = on;
    if (has("/LOOP")) s.Loop = on;
    if (has("/BKGNDCOLOR")) LeadingHex(value, s.BackgroundColor);
}

TSlideRow ReadSlide(TGeoDB& db, TBabelfish2000& bf, std::string_view line) {
    int64_t id = 0;
    // A line without leading digits gives id 0, which is never looked up and becomes a missing
    // row.
    LeadingNumber(line, id);
    const size_t colon = line.find(':');
    const std::string scriptTitle(colon == std::string_view::npos ? std::string_view{} : line.substr(colon + 1));
    const int n = id > 0 ? db.FindItemId(static_cast<int32_t>(id)) : 0;
    // A photo still in the database takes its title from the database; the script's title is
    // dropped.
    if (n > 0) return SlideRowOf(db, n);
    TSlideRow row;
    row.ItemId = static_cast<int32_t>(id);
    row.ScriptTitle = scriptTitle;
    // The missing row keeps id and script title, so saving it again writes the same line.
    row.Title = bf.Translate(Tr("missing photo")) + ": " + scriptTitle;
    return row;
}

}  // namespace

std::string EntryNumberText(int entry) {
    return ItemIdText(entry);
}

std::string SlideShowScriptText(const TSlideShow& show) {
    const TSlideShowSettings& s = show.Settings;
    char colour[16];
    // Eight upper-case hex digits, e.g. "00FF00FF".
    std::snprintf(colour, sizeof colour, "%08X", static_cast<unsigned>(s.BackgroundColor));
    std::string out;
    auto line = [&](std::string_view a, const std::string& b) {
        out.append(a).append(b).append(kEol);
    };
    line("/DELAY=", std::to_string(s.Delay));
    line("/AUTOMATIC=", FlagValue(s.Automatic));
    line("/LOOP=", FlagValue(s.Loop));
    line("/GEOMAP=", FlagValue(s.GeoMap));
    line("/SHOWTITLES=", FlagValue(s.ShowTitles));
    line("/ADJUSTSLDSIZE=", FlagValue(s.AdjustSize));
    line("/RANDOMSLIDES=", FlagValue(s.Random));
    line("/BKGNDCOLOR=", colour);
    for (const TSlideRow& row : show.Rows) {
        if (row.Empty()) continue;
        // A missing row writes its script title back, not the translated "missing photo" text
        // shown.
        line(ItemIdText(row.ItemId) + ":", row.Missing() ? row.ScriptTitle : row.Title);
    }
    return out;
}

void ParseSlideShowScript(TGeoDB& db, TBabelfish2000& bf, std::string_view script, TSlideShow& show) {
    TSlideShowSettings& s = show.Settings;
    // Only these four settings are reset; titles, random order, size adjusting and background
    // colour keep the show's earlier values unless the script sets them.
    s.Automatic = s.Loop = s.GeoMap = false;
    s.Delay = 10;
    show.Rows.clear();
    for (const std::string& line : TextLines(script)) {
        // Blank lines are skipped and never become rows.
        if (line.empty()) continue;
        if (line.front() == '/')
            ReadOption(line, s);
        else
            show.Rows.push_back(ReadSlide(db, bf, line));
    }
}

bool LoadSlideShowScript(TGeoDB& db, TBabelfish2000& bf, int n, TSlideShow& show) {
    // Entry numbers run from 1 to NumEntries(); anything else, or a closed database, loads
    // nothing.
    if (!db.IsOpen() || n < 1 || n > db.NumEntries()) return false;
    const TGeoDBEntry e = db.GetEntry(n);
    // Only slide show BLOBs are parsed; another kind of entry returns false and leaves `show`
    // unchanged.
    if (e.ItemType != itBLOB || e.Tag != btSlideShow) return false;
    TMemoryStream stream;
    TBlobHeader header;
    if (!db.RetrieveBLOB(n, stream, header)) return false;
    const std::string text(stream.Data.begin(), stream.Data.end());
    ParseSlideShowScript(db, bf, text, show);
    return true;
}

int SaveSlideShowScript(TGeoDB& db, const TSlideShow& show, std::string_view name, double now) {
    const std::string text = SlideShowScriptText(show);
    TMemoryStream stream;
    stream.Data.assign(text.begin(), text.end());
    // A show of the same name and kind is overwritten, keeping its other entry fields; only type,
    // tag and time are set.
    const int existing = FindDocument(db, name, btSlideShow);
    TEntryFields fields = existing > 0 ? FieldsOf(db.GetEntry(existing)) : TEntryFields{};
    fields.ItemType = itBLOB;
    fields.Tag = btSlideShow;
    fields.DateTime = now;
    if (existing > 0) {
        db.UpdateBlobFromStream(existing, name, stream, fields, TBlobHeader{});
        return existing;
    }
    // Without such a show a new BLOB entry is added and its number returned.
    return db.AddBlobFromStream(name, stream, fields, TBlobHeader{});
}

std::string DefaultSlideShowName(double now) {
    return "Slide Show (" + FormatOleDate(now) + ")";
}

std::string BracketedTitle(std::string_view caption, std::string_view name) {
    if (!caption.empty()) return std::string(caption);
    // Names are cut to 60 characters with CutUtf8, so a multi-byte character is not split.
    return "[" + std::string(CutUtf8(name, 60)) + "]";
}

TSlideRow SlideRowOf(TGeoDB& db, int n) {
    TSlideRow row;
    // An out-of-range entry gives the empty row, which list edits and script writing then skip.
    if (!db.IsOpen() || n < 1 || n > db.NumEntries()) return row;
    const TGeoDBEntry e = db.GetEntry(n);
    TBlobHeader header;
    const std::string caption = db.ReadBlobHeader(n, header) ? Caption(header) : std::string();
    row.Entry = n;
    row.ItemId = e.ItemId;
    // Unlike BracketedTitle, the plain name is used here without brackets.
    row.Title = caption.empty() ? e.Name : caption;
    return row;
}

std::vector<int> SlideShowEntries(TGeoDB& db) {
    std::vector<int> out;
    if (!db.IsOpen()) return out;
    // Walks every entry in number order, so the result is sorted ascending.
    for (int n = 1; n <= db.NumEntries(); ++n) {
        const TGeoDBEntry e = db.GetEntry(n);
        if (e.ItemType == itBLOB && e.Tag == btSlideShow) out.push_back(n);
    }
    return out;
}

}  // namespace velmora
