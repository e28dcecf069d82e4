/*
 * Decides whether a service base address may be used, builds each photo's ".meta" address, turns
 * the service's key=value answer into a TWebMeta, and compares and imports it against the open
 * database. A caller goes WebMetaAddressAllowed, WebMetaAddress per entry, ParseWebMeta on the
 * fetched text, CompareWebMeta for a row with its Changed flag, then ImportWebMetaRows with the
 * rows kept. Only the four header text fields are written back; Remarks and LatLong travel in the
 * row but are not stored.
 */
#include "WebMetadata.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "BlobHeaderFields.h"
#include "KVL_GeoDB.h"
#include "LazyWriteBatch.h"

namespace velmora {

namespace {

// Each char goes through unsigned char because std::tolower takes only unsigned char values or
// EOF, and bytes above 127 would otherwise be negative.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Strips blanks, tabs and CR at both ends but keeps inner ones: " a b\r" gives "a b", and blanks
// only give an empty string. CR is included because answer lines are split at LF alone.
std::string Trim(std::string_view s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return {};
    return std::string(s.substr(a, s.find_last_not_of(" \t\r") - a + 1));
}

// "scheme://host[:port]/..." split; nullopt when there is no "://".
std::optional<std::pair<std::string, std::string>> SchemeAndHost(std::string_view url) {
    const size_t sep = url.find("://");
    if (sep == std::string_view::npos) return std::nullopt;
    std::string_view rest = url.substr(sep + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    std::string host;
    if (!rest.empty() && rest[0] == '[') {
        const size_t close = rest.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = std::string(rest.substr(1, close - 1));
    } else {
        host = std::string(rest.substr(0, rest.find(':')));
    }
    return std::make_pair(Lower(url.substr(0, sep)), Lower(host));
}

bool Loopback(const std::string& host) {
    if (host == "localhost" || host == "::1") return true;
    // 127.0.0.0/8 in dotted decimal.
    if (host.rfind("127.", 0) != 0) return false;
    int parts = 0;
    size_t i = 0;
    while (i <= host.size()) {
        const size_t dot = std::min(host.find('.', i), host.size());
        const std::string part = host.substr(i, dot - i);
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(part) > 255)
            return false;
        ++parts;
        i = dot + 1;
    }
    return parts == 4;
}

std::string StripExtension(std::string_view name) {
    const size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

}  // namespace

bool WebMetaAddressAllowed(std::string_view base) {
    const auto parts = SchemeAndHost(base);
    if (!parts || parts->second.empty()) return false;
    return parts->first == "https" || (parts->first == "http" && Loopback(parts->second));
}

std::string WebMetaAddress(std::string_view base, std::string_view entryName) {
    std::string url(base);
    if (url.empty() || url.back() != '/') url += '/';
    url += "edit/";
    static const char* const kHex = "0123456789ABCDEF";
    for (unsigned char c : StripExtension(entryName)) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url + ".meta";
}

TWebMeta ParseWebMeta(std::string_view answer) {
    if (answer.size() > kWebMetaAnswerMax) throw EWebMetaError("the answer is larger than 1 MB");
    TWebMeta meta;
    size_t from = 0;
    while (from < answer.size()) {
        size_t end = answer.find('\n', from);
        if (end == std::string_view::npos) end = answer.size();
        if (end - from > kWebMetaLineMax) throw EWebMetaError("a line of the answer is longer than 64 KB");
        const std::string_view line = answer.substr(from, end - from);
        from = end + 1;
        const size_t eq = line.find('=');
        // The key is cut at the first '=', so a value may itself contain '='; keys are trimmed and
        // lowered, so " Title =x" sets Title. A key given twice keeps its last value, and an empty
        // value still sets its field to an empty string.
        if (eq == std::string_view::npos) continue;
        const std::string key = Lower(Trim(line.substr(0, eq)));
        std::string value = Trim(line.substr(eq + 1));
        if (key == "author")
            meta.Author = value;
        else if (key == "title")
            meta.Title = value;
        else if (key == "keywords")
            meta.Keywords = value;
        else if (key == "comment")
            meta.Comment = value;
        else if (key == "remarks")
            meta.Remarks = value;
        else if (key == "latlong") {
            // Latitude, optional blanks, a comma, then longitude; strtod skips blanks before the
            // longitude itself, so "47.5 , 8.25" reads as (47.5, 8.25). Text after the longitude
            // is ignored.
            const char* p = value.c_str();
            char* end1 = nullptr;
            const double lat = std::strtod(p, &end1);
            const char* comma = end1;
            while (*comma == ' ') ++comma;
            char* end2 = nullptr;
            const double lon = *comma == ',' ? std::strtod(comma + 1, &end2) : 0;
            const bool read = end1 != p && *comma == ',' && end2 != nullptr && end2 != comma + 1;
            // The ranges are negated in-range tests so that a NaN, which strtod accepts as "nan",
            // fails them.
            if (!read || !(lat >= -90 && lat <= 90) || !(lon >= -180 && lon <= 180))
                throw EWebMetaError("the position \"" + value +
                                    "\" is not a latitude and longitude in range");
            meta.LatLong = std::make_pair(lat, lon);
        }
    }
    return meta;
}

TWebMetaRow CompareWebMeta(TGeoDB& db, int entry, const TWebMeta& meta) {
    TWebMetaRow row;
    row.Entry = entry;
    row.Meta = meta;
    const TGeoDBEntry e = db.GetEntry(entry);
    row.Name = e.Name;
    TBlobHeader header;
    if (!db.ReadBlobHeader(entry, header)) header = TBlobHeader{};
    // A field the answer did not give never counts; an empty one given differs from any non-empty
    // header text. An unreadable header compares as an empty TBlobHeader.
    const auto differs = [](const std::optional<std::string>& v, const std::string& current) {
        return v && *v != current;
    };
    row.Changed = differs(meta.Author, Author(header)) || differs(meta.Title, Caption(header)) ||
                  differs(meta.Keywords, Keywords(header)) || differs(meta.Comment, Comment(header));
    // The store keeps single precision (about 4e-6 degrees at 47 degrees), so
    // a value that reads back as the stored one is the same position.
    const auto moved = [](double web, float stored) {
        // Both tests must hold: a value more than 0.000001 degrees off still counts as unmoved
        // when narrowing it to float yields exactly the stored float.
        return std::fabs(web - stored) > 0.000001 && static_cast<float>(web) != stored;
    };
    if (meta.LatLong && (moved(meta.LatLong->first, e.LowLat) || moved(meta.LatLong->second, e.LowLong)))
        row.Changed = true;
    return row;
}

int ImportWebMetaRows(TGeoDB& db, const std::vector<TWebMetaRow>& rows) {
    TLazyWriteBatch batch(db);
    int written = 0;
    for (const TWebMetaRow& row : rows) {
        TBlobHeader header;
        // Skipped unless Changed, Entry lies in 1..NumEntries, that entry still bears the compared
        // Name and its header reads; the name check catches entries renumbered since the
        // comparison.
        if (!row.Changed || row.Entry < 1 || row.Entry > db.NumEntries() ||
            db.GetEntry(row.Entry).Name != row.Name || !db.ReadBlobHeader(row.Entry, header))
            continue;
        if (row.Meta.Comment) SetComment(header, *row.Meta.Comment);
        if (row.Meta.Keywords) SetKeywords(header, *row.Meta.Keywords);
        if (row.Meta.Title) SetCaption(header, *row.Meta.Title);
        if (row.Meta.Author) SetAuthor(header, *row.Meta.Author);
        // A row marked Changed only by its position still has its header written back as read and
        // is counted.
        db.WriteBlobHeader(row.Entry, header);
        ++written;
    }
    batch.Commit();
    return written;
}

}  // namespace velmora
