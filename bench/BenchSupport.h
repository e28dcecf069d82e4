#pragma once
// What the benchmarks share: clocks, CPU time, peak memory, and running peer
// programs through sh.
#include <chrono>
#include <string>

namespace velmora::bench {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start);

// User plus system CPU seconds of this process (RUSAGE_SELF) or of its
// waited-for children (RUSAGE_CHILDREN). The machine may be shared: CPU time
// per unit of work holds where wall time doesn't.
double CpuSeconds(int who);

// Peak resident memory of this process in MB (VmHWM), -1 when unknown.
double PeakMb();

// Whether an executable of that name is on PATH.
bool OnPath(const std::string& tool);

// Single quotes for sh.
std::string Quoted(const std::string& s);

}  // namespace velmora::bench
