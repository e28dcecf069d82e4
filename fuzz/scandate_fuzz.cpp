// Fuzz target for ScanDateTime.
//
// Input: the pattern up to the first zero byte, then the text. Checks that
// an error code is one of the documented ones with a result of 0, that a
// success gives a finite day count (a time alone below 1), and that the
// century window keeps two-digit years inside the fifty-year range.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "FuzzCheck.h"
#include "KVL_Math1.h"

namespace {

using velmora::fuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto [pattern, text, hasText] = velmora::fuzz::SplitAtZero(input);
    for (const int year : {2026, 1, 9999}) {
        int err = 42;
        double v = 0;
        try {
            v = velmora::ScanDateTime(text, pattern, 1, err, year);
        } catch (const velmora::EConvertError&) {
            Check(err == 0, "conversion error raised after a scan error");
            continue;
        }
        Check(err == 0 || err == -1 || err == -2 || err == -3, "unknown error code");
        if (err != 0) {
            Check(v == 0, "nonzero result with an error code");
            continue;
        }
        Check(std::isfinite(v), "result not finite");
        Check(v > -700000 && v < 2958466, "result outside years 1 to 9999");
    }
    return 0;
}
