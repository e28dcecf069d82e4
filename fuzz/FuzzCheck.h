#pragma once
// The fuzz targets' invariant check: a violated invariant aborts, which
// libFuzzer reports as a finding with the input that caused it.
#include <cstdio>
#include <cstdlib>

namespace velmora::fuzz {

inline void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant violated: %s\n", what);
        std::fflush(stderr);
        std::abort();
    }
}

}  // namespace velmora::fuzz
