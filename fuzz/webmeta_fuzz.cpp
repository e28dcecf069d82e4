// Fuzz target for the web metadata answer reader and the address builder.
//
// Input: an entry name up to the first zero byte, then the answer. Checks
// that the reader refuses with its own error or gives a position in range,
// and that the address of any name has only unreserved characters and
// percent escapes after "edit/".
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "WebMetadata.h"

namespace {

using velmora::fuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto [name, answer, hasAnswer] = velmora::fuzz::SplitAtZero(input);
    const std::string url = velmora::WebMetaAddress("https://edit.example.org/a", name);
    const std::string tail = url.substr(std::string("https://edit.example.org/a/edit/").size());
    for (const char c : tail)
        Check(std::isalnum(static_cast<unsigned char>(c)) ||
                  std::string_view("-._~%").find(c) != std::string_view::npos,
              "reserved character in the address");
    velmora::WebMetaAddressAllowed(name);
    try {
        const velmora::TWebMeta meta = velmora::ParseWebMeta(hasAnswer ? answer : input);
        if (meta.LatLong) {
            Check(meta.LatLong->first >= -90 && meta.LatLong->first <= 90, "latitude out of range");
            Check(meta.LatLong->second >= -180 && meta.LatLong->second <= 180, "longitude out of range");
        }
    } catch (const velmora::EWebMetaError&) {
    }
    return 0;
}
