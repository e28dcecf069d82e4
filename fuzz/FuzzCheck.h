#pragma once
// The fuzz targets' invariant check: a violated invariant aborts, which
// libFuzzer reports as a finding with the input that caused it.
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace velmora::fuzz {

inline void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant violated: %s\n", what);
        std::fflush(stderr);
        std::abort();
    }
}

// An input that feeds two things: the part before the first NUL byte and
// the part after it (empty, and HasSecond false, when there is no NUL).
struct TTwoParts {
    std::string_view First, Second;
    bool HasSecond = false;
};

inline TTwoParts SplitAtZero(std::string_view bytes) {
    const size_t zero = bytes.find('\0');
    if (zero == std::string_view::npos) return {bytes, {}, false};
    return {bytes.substr(0, zero), bytes.substr(zero + 1), true};
}

}  // namespace velmora::fuzz
