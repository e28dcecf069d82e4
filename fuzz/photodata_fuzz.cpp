// Fuzz target for the XML photo data reader.
//
// Input: the text of one photo data file. Checks that the reader either
// refuses it with its own error or gives a record whose position lies in
// range and whose texts are valid UTF-8 after entity decoding.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "MetadataEdit.h"
#include "PhotoDataXml.h"

namespace {

using velmora::fuzz::Check;

bool ValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<uint8_t>(s[i]);
        const size_t n = b < 0x80             ? 1
                         : (b & 0xE0) == 0xC0 ? 2
                         : (b & 0xF0) == 0xE0 ? 3
                         : (b & 0xF8) == 0xF0 ? 4
                                              : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<uint8_t>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(ValidUtf8(velmora::DecodeXmlEntities(text)), "decoded text is not UTF-8");
    velmora::TPhotoDataRecord r;
    try {
        r = velmora::ParsePhotoData(text);
    } catch (const velmora::EPhotoDataError&) {
        return 0;
    }
    if (!r.HasRecord) return 0;
    Check(std::fabs(r.LowLat) <= 90 && std::fabs(r.HighLat) <= 90, "latitude out of range");
    Check(std::fabs(r.LowLong) <= 180 && std::fabs(r.HighLong) <= 180, "longitude out of range");
    Check(r.Tag >= 0 && r.Tag <= 17, "kind out of range");
    Check(!r.DateTime || std::isfinite(*r.DateTime), "date not finite");
    for (const auto* s : {&r.FileName, &r.Caption, &r.Keywords, &r.Comment, &r.Descriptor, &r.OriginalPath})
        Check(ValidUtf8(*s), "field is not UTF-8");
    return 0;
}
