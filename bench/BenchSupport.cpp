/*
 * Implements the shared benchmark helpers on Linux facilities: wall time from the steady clock,
 * CPU time from getrusage, peak memory from /proc, executable lookups on PATH through access, and
 * quoting for sh.
 */
#include "BenchSupport.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace velmora::bench {

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double CpuSeconds(int who) {
    rusage u{};
    ::getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double PeakMb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        // A line such as "VmHWM:   20480 kB" gives 20480 / 1024 = 20 MB; when the file can't be
        // read or has no such line, the loop ends and -1 comes back.
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return -1;
}

bool OnPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::string all = path;
    size_t start = 0;
    while (start <= all.size()) {
        const size_t end = std::min(all.find(':', start), all.size());
        const std::string dir = all.substr(start, end - start);
        // Empty segments, as in "/bin::/usr/bin" or after a trailing colon, are skipped; after the
        // last segment start passes size() and the loop ends.
        if (!dir.empty() && ::access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

std::string Quoted(const std::string& s) {
    std::string out = "'";
    // Each quote closes the quoted text, is escaped and reopens it: it's becomes 'it'\''s'.
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace velmora::bench
