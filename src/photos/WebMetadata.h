#pragma once
// The comparison of photo metadata with a web editing service: one ".meta"
// file per photo, fetched from base + "edit/" + name without extension +
// ".meta". This is the part without a network: addresses, the answer's
// lines, the comparison with the entry and the import of changed rows.
//
// Answer format: lines of key "=" value; keys in any case: "latlong"
// (latitude "," longitude), "author", "title", "keywords", "remarks",
// "comment"; other lines are ignored.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TGeoDB;

// Answers larger than this are refused.
inline constexpr size_t kWebMetaAnswerMax = 1024 * 1024;
// Lines longer than this make the answer unreadable.
inline constexpr size_t kWebMetaLineMax = 64 * 1024;

class EWebMetaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether the service at `base` may be asked with a password: HTTPS, or
// plain HTTP to a loopback address (127.x.x.x, ::1, localhost).
bool WebMetaAddressAllowed(std::string_view base);

// base (with "/" added when missing) + "edit/" + the entry name without its
// extension, percent-encoded (RFC 3986: all but letters, digits and -._~),
// + ".meta".
std::string WebMetaAddress(std::string_view base, std::string_view entryName);

struct TWebMeta {
    std::optional<std::string> Author, Title, Keywords, Comment, Remarks;
    std::optional<std::pair<double, double>> LatLong;
};

// Raises EWebMetaError for a line over 64 KB, an answer over 1 MB, or a
// "latlong" that is not two numbers within -90..90 and -180..180.
TWebMeta ParseWebMeta(std::string_view answer);

struct TWebMetaRow {
    int Entry = 0;
    std::string Name;
    TWebMeta Meta;
    bool Changed = false;  // a value differs from the entry's
};

// Compares `meta` with photo `entry`: author (field 1), title (caption),
// keywords, comment, and the position (more than 0.000001 degrees off).
TWebMetaRow CompareWebMeta(TGeoDB& db, int entry, const TWebMeta& meta);

// Writes comment, keywords, caption and author of every changed row into
// its entry's header (positions are not taken over). Returns the entries
// written.
int ImportWebMetaRows(TGeoDB& db, const std::vector<TWebMetaRow>& rows);

}  // namespace velmora
