// nmea_import_bench: imports a generated NMEA log (100 MB by default) as the
// position-data import does, parsing it into a table and writing the stored
// form, and prints MB/s, CPU time and peak memory. In the same run it times
// gpsbabel reading the same log into a CSV file when it is on PATH:
//
//   TZ=UTC gpsbabel -t -i nmea -f LOG -o unicsv -F OUT
//
// (TZ=UTC: without it gpsbabel is several times slower). gpsbabel comes with
// scripts/install-deps.sh.
//
// End to end it then runs "velmora-cli posdata import-nmea" on a fresh
// database (the CLI path: reading, parsing, the table's stored form, the
// bounding box and the store) beside the same gpsbabel command, and times
// those steps in-process too, so that the slow one shows.
//
// The log is generated once into --dir and reused when present: one fix per
// second as receivers write them (GGA, GSA, RMC), a slow random walk that
// crosses midnight several times. Prints figures only; asserts nothing.
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "BenchSupport.h"
#include "KVL_GeoDB.h"
#include "PosDataEntry.h"
#include "TBabelfish2000.h"
#include "NmeaImport.h"
#include "PosDataTable.h"

namespace {

namespace fs = std::filesystem;
using namespace velmora::bench;

constexpr const char* kUsage =
    "usage: nmea_import_bench [--mb N] [--dir DIR] [--no-peers]\n"
    "  --mb N       size of the generated log in MB (default 100)\n"
    "  --dir DIR    where the log is generated once and reused, and where the\n"
    "               peer's output goes (default /tmp/velmora-nmea-bench)\n"
    "  --no-peers   time the import only\n";

// "*hh" over the characters between "$" and "*".
std::string WithChecksum(const std::string& body) {
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// "ddmm.mmmmm" / "dddmm.mmmmm" and the hemisphere.
std::string Angle(double value, int degreeDigits, char positive, char negative) {
    const double a = std::fabs(value);
    const int degrees = static_cast<int>(a);
    const double minutes = (a - degrees) * 60;
    char text[40];
    std::snprintf(text, sizeof text, "%0*d%08.5f,%c", degreeDigits, degrees, minutes, value < 0 ? negative : positive);
    return text;
}

bool GenerateLog(const std::string& path, uint64_t bytes) {
    std::ofstream out(path + ".part", std::ios::binary);
    std::mt19937 rng(7);
    std::normal_distribution<double> step(0, 0.00002);
    double lat = 48.1173, lon = 11.5167, alt = 545.4;
    uint64_t written = 0;
    for (long second = 8 * 3600; written < bytes; ++second) {
        const long day = second / 86400, s = second % 86400;
        char time[16], date[16];
        std::snprintf(time, sizeof time, "%02ld%02ld%02ld.00", s / 3600, s / 60 % 60, s % 60);
        std::snprintf(date, sizeof date, "%02ld0626", 1 + day % 28);
        lat += step(rng);
        lon += step(rng);
        alt += step(rng) * 1000;
        const std::string la = Angle(lat, 2, 'N', 'S'), lo = Angle(lon, 3, 'E', 'W');
        char altText[16];
        std::snprintf(altText, sizeof altText, "%.1f", alt);
        const std::string block =
            WithChecksum(std::string("GPGGA,") + time + "," + la + "," + lo + ",1,08,0.9," + altText + ",M,46.9,M,,") +
            WithChecksum("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1") +
            WithChecksum(std::string("GPRMC,") + time + ",A," + la + "," + lo + ",000.4,084.4," + date + ",003.1,W");
        out << block;
        written += block.size();
    }
    out.close();
    if (!out) return false;
    fs::rename(path + ".part", path);
    return true;
}

// The steps of storing the table as the import command does, each timed.
void StoreSteps(const std::string& dir, const velmora::TPosDataTable& table) {
    fs::remove_all(dir + "steps");
    fs::create_directories(dir + "steps");
    const std::string db = dir + "steps/bench";
    velmora::TBabelfish2000 bf("velmora");
    // The column headers are recognised through the language file.
    std::ifstream language(fs::path(VELMORA_SOURCE_DIR) / "data" / "velmora.language.english", std::ios::binary);
    bf.LoadTranslations(std::string(std::istreambuf_iterator<char>(language), {}));
    auto start = Clock::now();
    const velmora::TPosDataBounds bounds = velmora::PosDataBounds(table, bf);
    const double boundsSeconds = Seconds(start);
    velmora::TGeoDB geo;
    geo.SetDBName(db);
    start = Clock::now();
    velmora::SavePosDataEntry(geo, "track", table, bf, 0);
    const double saveSeconds = Seconds(start);
    geo.SetDBName("");
    std::printf("velmora: bounding box %.2f s (%d points); SavePosDataEntry in all %.2f s\n", boundsSeconds,
                bounds.Points, saveSeconds);
}

// "velmora-cli posdata import-nmea" into a fresh database: wall seconds,
// 0 when it failed; *cpu its CPU seconds.
double CliImport(const std::string& dir, const std::string& log, double* cpu) {
    fs::remove_all(dir + "cli");
    fs::create_directories(dir + "cli");
    const std::string db = dir + "cli/bench";
    const std::string cli = VELMORA_CLI;
    if (std::system((Quoted(cli) + " db create " + Quoted(db) + " >/dev/null").c_str()) != 0) return 0;
    const std::string command = Quoted(cli) + " posdata import-nmea " + Quoted(db) + " " + Quoted(log) + " >" +
                                Quoted(dir + "cli.out") + " 2>&1";
    const double cpuBefore = CpuSeconds(RUSAGE_CHILDREN);
    const auto start = Clock::now();
    const int rc = std::system(command.c_str());
    const double seconds = Seconds(start);
    *cpu = CpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    if (rc != 0) {
        std::printf("velmora-cli: failed (see %scli.out)\n", dir.c_str());
        return 0;
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t megabytes = 100;
    std::string dir = "/tmp/velmora-nmea-bench/";
    bool peers = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--mb" && i + 1 < argc) {
            megabytes = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--dir" && i + 1 < argc) {
            dir = std::string(argv[++i]) + "/";
        } else if (arg == "--no-peers") {
            peers = false;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (megabytes == 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        fs::create_directories(dir);
        const std::string log = dir + "track_" + std::to_string(megabytes) + "mb.log";
        if (!fs::exists(log)) {
            std::printf("generating %s ...\n", log.c_str());
            std::fflush(stdout);
            if (!GenerateLog(log, megabytes << 20)) throw std::runtime_error("cannot write " + log);
        }
        const double mb = static_cast<double>(fs::file_size(log)) / (1 << 20);
        std::printf("log: %s, %.1f MB\n\n", log.c_str(), mb);

        const double cpuBefore = CpuSeconds(RUSAGE_SELF);
        auto start = Clock::now();
        int lastPercent = -1, progressCalls = 0;
        velmora::TNmeaImportStats stats;
        const velmora::TPosDataTable table = velmora::ImportNmeaFile(
            log, &stats,
            [&](int percent) {
                if (percent != lastPercent) ++progressCalls;
                lastPercent = percent;
            },
            2026);
        const double parseSeconds = Seconds(start);
        const double parsePeak = PeakMb();
        start = Clock::now();
        const std::string stored = velmora::WritePosDataTable(table);
        const double writeSeconds = Seconds(start);
        const double cpu = CpuSeconds(RUSAGE_SELF) - cpuBefore;
        const double total = parseSeconds + writeSeconds;
        std::printf("velmora: %zu points, %zu lines; parse %.2f s, stored form %.2f s (%.1f MB); %d progress steps\n",
                    stats.Points, stats.Lines, parseSeconds, writeSeconds, stored.size() / double(1 << 20),
                    progressCalls);
        std::printf("velmora:  %8.1f MB/s (parse only %.1f MB/s), CPU %.2f s\n", mb / total, mb / parseSeconds, cpu);
        std::printf("velmora:  peak memory (VmHWM) %.1f MB after parsing, %.1f MB in all = %.2f x the log\n",
                    parsePeak, PeakMb(), PeakMb() / mb);

        StoreSteps(dir, table);
        double cliCpu = 0;
        const double cliSeconds = CliImport(dir, log, &cliCpu);
        if (cliSeconds > 0)
            std::printf("velmora-cli posdata import-nmea: %8.1f MB/s, %.2f s, CPU %.2f s\n", mb / cliSeconds, cliSeconds,
                        cliCpu);

        if (!peers) return 0;
        if (!OnPath("gpsbabel")) {
            std::printf("gpsbabel: not on PATH, skipped (scripts/install-deps.sh installs it)\n");
            return 0;
        }
        const std::string out = dir + "gpsbabel.csv";
        const std::string command = "TZ=UTC gpsbabel -t -i nmea -f " + Quoted(log) + " -o unicsv -F " + Quoted(out) +
                                    " 2>" + Quoted(dir + "gpsbabel.log");
        const double childCpu = CpuSeconds(RUSAGE_CHILDREN);
        start = Clock::now();
        const int rc = std::system(command.c_str());
        const double peerSeconds = Seconds(start);
        if (rc != 0) {
            std::printf("gpsbabel: failed (see %sgpsbabel.log)\n", dir.c_str());
            return 0;
        }
        const double peerCpu = CpuSeconds(RUSAGE_CHILDREN) - childCpu;
        std::printf("gpsbabel: %8.1f MB/s, %.2f s, CPU %.2f s\n", mb / peerSeconds, peerSeconds, peerCpu);
        std::printf("\nvelmora / gpsbabel: %.2fx by wall time, parse and stored form\n", peerSeconds / total);
        if (cliSeconds > 0)
            std::printf("velmora-cli / gpsbabel: %.2fx by wall time, %.2fx by CPU time, end to end into the database "
                        "(target >= 3x)\n",
                        peerSeconds / cliSeconds, peerCpu / cliCpu);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "nmea_import_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
