// geodb_bench: times the geo database store (TGeoDB) and SQLite doing the
// same work in the same run and prints both figures side by side.
//
//   geodb_bench [--entries N] [--single-adds K] [--substring-lookups K] [--dir PATH] [--keep]
//
// It prints figures only; it fails (exit code 1) when the two disagree about
// a result, never because of a time.
#include <sqlite3.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "KVL_GeoDB.h"

namespace {

using velmora::TBlobHeader;
using velmora::TEntryFields;
using velmora::TGeoDB;
using velmora::TMemoryStream;

// Each entry's payload; stamp writes an int into its first and last bytes, so it must be at least
// twice sizeof(int) long.
constexpr size_t kPayloadBytes = 1024;
constexpr int kExactLookups = 100000;
constexpr int kIdLookups = 100000;
constexpr int kDeletions = 10000;
// One fixed seed makes the items, payload bytes and every query the same from run to run, so
// figures from different runs are comparable.
constexpr uint32_t kSeed = 20240611;
// Compared with statfs's f_type in IsTmpfs.
constexpr long kTmpfsMagic = 0x01021994;

// Disagreements and SQLite errors end the run through main's handler.
[[noreturn]] void Fail(const std::string& text) {
    // Throwing rather than exiting lets main print the text, return 1 and keep the working folder.
    throw std::runtime_error(text);
}

// ---------------------------------------------------------------- timing

using Clock = std::chrono::steady_clock;

double SecondsOf(const std::function<void()>& work) {
    auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Picks the unit by size: 2.5 gives "2.500 s", 0.0042 gives "4.20 ms", 0.000025 gives "25.00 us".
std::string FormatTime(double seconds) {
    char buf[32];
    if (seconds >= 1)
        std::snprintf(buf, sizeof buf, "%.3f s", seconds);
    else if (seconds >= 1e-3)
        std::snprintf(buf, sizeof buf, "%.2f ms", seconds * 1e3);
    else
        std::snprintf(buf, sizeof buf, "%.2f us", seconds * 1e6);
    return buf;
}

// ---------------------------------------------------------------- SQLite

class TSqlite {
public:
    // Creates the file when it doesn't exist; on failure the error text comes from the handle that
    // sqlite3_open_v2 sets even then.
    explicit TSqlite(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
            Fail("cannot open SQLite database " + path + ": " + sqlite3_errmsg(db_));
    }
    ~TSqlite() { sqlite3_close(db_); }
    TSqlite(const TSqlite&) = delete;
    TSqlite& operator=(const TSqlite&) = delete;

    sqlite3* Handle() const { return db_; }

    // Runs SQL that returns no rows needed here; SQLite's message is freed before Fail throws, so
    // nothing leaks on error.
    void Exec(const std::string& sql) {
        char* msg = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
            std::string text = msg ? msg : "unknown error";
            sqlite3_free(msg);
            Fail("SQLite: " + sql + ": " + text);
        }
    }

private:
    sqlite3* db_ = nullptr;
};

class TStmt {
public:
    TStmt(TSqlite& db, const char* sql) : db_(db.Handle()) {
        // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused, as the
        // timed loops reuse each statement thousands of times.
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
            Fail(std::string("SQLite: cannot prepare ") + sql + ": " + sqlite3_errmsg(db_));
    }
    ~TStmt() { sqlite3_finalize(stmt_); }
    TStmt(const TStmt&) = delete;
    TStmt& operator=(const TStmt&) = delete;

    // Parameter numbers start at 1; each Bind returns the statement so calls can be chained, and
    // any failure throws.
    TStmt& Bind(int i, int64_t v) { return Check(sqlite3_bind_int64(stmt_, i, v)); }
    TStmt& Bind(int i, double v) { return Check(sqlite3_bind_double(stmt_, i, v)); }
    TStmt& Bind(int i, const std::string& v) {
        // SQLITE_STATIC makes SQLite use the caller's bytes without copying, so the string must
        // stay alive and unchanged until the statement is stepped and reset.
        return Check(sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC));
    }
    TStmt& BindBlob(int i, const void* p, size_t n) {
        // Same rule as text: the buffer is read in place at Step, so it has to outlive the step.
        return Check(sqlite3_bind_blob(stmt_, i, p, static_cast<int>(n), SQLITE_STATIC));
    }
    // True when a row is ready.
    bool Step() {
        // Any code other than a row or the end of the results, such as a constraint error, throws.
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        Fail(std::string("SQLite: step: ") + sqlite3_errmsg(db_));
    }
    // Clearing the bindings as well as resetting lets every use start from unbound parameters; the
    // loops call this after each Step, before binding the next value.
    void Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
    // Column numbers start at 0 here; the length from sqlite3_column_bytes keeps the whole value,
    // and a NULL column gives an empty string.
    std::string Text(int col) const {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
    }

private:
    TStmt& Check(int rc) {
        if (rc != SQLITE_OK) Fail(std::string("SQLite: bind: ") + sqlite3_errmsg(db_));
        return *this;
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

std::string PragmaText(TSqlite& db, const char* name) {
    TStmt s(db, (std::string("PRAGMA ") + name).c_str());
    return s.Step() ? s.Text(0) : std::string();
}

int64_t SqliteCount(TSqlite& db) {
    TStmt s(db, "SELECT count(*) FROM t");
    if (!s.Step()) Fail("SQLite: count(*) returned no row");
    return s.Int(0);
}

// ---------------------------------------------------------------- work load

struct TItem {
    std::string Name;
    TEntryFields Fields;
};

// 32 words; every name takes two of them.
const char* const kWords[] = {
    "harbour", "sunset",   "mountain",   "river",    "church",    "market",    "beach",  "forest",
    "bridge",  "castle",   "garden",     "village",  "station",   "lake",      "tower",  "valley",
    "glacier", "desert",   "canyon",     "island",   "meadow",    "temple",    "square", "museum",
    "harvest", "festival", "lighthouse", "vineyard", "waterfall", "cathedral", "fjord",  "dune",
};
constexpr size_t kWordCount = sizeof kWords / sizeof kWords[0];
// Appears only in the last 2 % of the entries, so that some searches match late.
constexpr const char* kLateWord = "zephyr";

// Pads to six digits, so 42 becomes "000042"; between underscores, as in "_000042_", the number
// can't match inside "_1000042_".
std::string NumberText(int64_t k) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%06lld", static_cast<long long>(k));
    return buf;
}

// Builds count items from rng, so the same seed gives the same items; item i is meant to become
// entry and ItemId i + 1 on both sides.
std::vector<TItem> MakeItems(int count, std::mt19937& rng) {
    const char* const prefixes[] = {"photo", "IMG", "dsc", "Scan"};
    const char* const extensions[] = {".jpg", ".JPG", ".png", ".tif"};
    std::uniform_int_distribution<size_t> word(0, kWordCount - 1);
    std::uniform_int_distribution<int> four(0, 3);
    std::uniform_real_distribution<float> lat(-60, 70), lon(-180, 179), extent(0.001f, 0.05f);
    std::uniform_real_distribution<double> date(36526, 45658);  // 2000 .. 2025
    std::vector<TItem> items(static_cast<size_t>(count));
    // With 101000 items, count / 50 = 2020, so items 98980 onward are the late ones.
    const int lateFrom = count - count / 50;
    for (int i = 0; i < count; ++i) {
        TItem& it = items[static_cast<size_t>(i)];
        // Late items get kLateWord as their second word without drawing from rng; kWords lacks it,
        // so no earlier name holds it.
        std::string second = i >= lateFrom ? kLateWord : kWords[word(rng)];
        // Names look like prefix_number_word_word.ext, for example "IMG_000007_lake_river.png";
        // every extension has four characters, which step 2 relies on.
        it.Name = std::string(prefixes[four(rng)]) + "_" + NumberText(i + 1) + "_" + kWords[word(rng)] + "_" +
                  second + extensions[four(rng)];
        auto& f = it.Fields;
        f.ItemType = velmora::itBLOB;
        f.CFg = static_cast<uint8_t>(four(rng));
        f.Tag = 1;
        f.DateTime = date(rng);
        f.LowLat = lat(rng);
        // Each extent is added to the low bound, so high latitude and longitude are never below
        // the low ones.
        f.HighLat = f.LowLat + extent(rng);
        f.LowLong = lon(rng);
        f.HighLong = f.LowLong + extent(rng);
        f.Altitude = static_cast<float>(four(rng) * 250);
    }
    return items;
}

// Same letters, other case: both sides must match names case-insensitively.
std::string VaryCase(std::string s, std::mt19937& rng) {
    // One third of the strings become lower case, one third upper case, and the rest stay as
    // drawn.
    switch (rng() % 3) {
        case 0:
            for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            break;
        case 1:
            for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            break;
        default:
            break;
    }
    return s;
}

// LIKE treats '%' and '_' as wildcards; the store takes patterns literally.
std::string LikeOperand(const std::string& pattern) {
    // "_000042_" becomes "%\_000042\_%": the surrounding % signs make it a substring test, and the
    // backslashes pair with the statement's ESCAPE '\'.
    std::string out = "%";
    for (char c : pattern) {
        if (c == '%' || c == '_' || c == '\\') out += '\\';
        out += c;
    }
    return out + "%";
}

// Patterns whose first match lies early, anywhere, near the end or nowhere.
std::vector<std::string> MakeSubstringPatterns(int count, int entries, std::mt19937& rng) {
    std::uniform_int_distribution<int> any(1, entries);
    // With 101000 entries this draws from 90900 to 101000.
    std::uniform_int_distribution<int> late(std::max(1, entries - entries / 10), entries);
    std::uniform_int_distribution<size_t> word(0, kWordCount - 1);
    std::vector<std::string> patterns;
    patterns.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Shares in twentieths: 7 anywhere, 4 in the last tenth, 3 a pair of
        // words (usually early), 2 only among the last 2 %, 2 numbers beyond
        // the last entry, 2 words nobody used.
        const int share = i % 20;
        std::string p;
        if (share < 7)
            p = "_" + NumberText(any(rng)) + "_";
        else if (share < 11)
            p = "_" + NumberText(late(rng)) + "_";
        else if (share < 14)
            p = std::string(kWords[word(rng)]) + "_" + kWords[word(rng)] + ".";
        else if (share < 16)
            p = std::string(kWords[word(rng)]) + "_" + kLateWord;
        else if (share < 18)
            p = "_" + NumberText(entries + 1 + any(rng)) + "_";
        else
            p = "quokka" + std::to_string(rng() % 1000);
        patterns.push_back(VaryCase(p, rng));
    }
    // Shuffling mixes the shares instead of leaving them in the i % 20 cycle.
    std::shuffle(patterns.begin(), patterns.end(), rng);
    return patterns;
}

// ---------------------------------------------------------------- results

struct TRow {
    std::string Step;
    int64_t Ops = 0;
    // Wall seconds of each side for the whole step, not per operation.
    double Store = 0, Sqlite = 0;  // seconds
    // PrintTable compares it with SQLite time / Velmora time, so 1 asks the store to be at least
    // as fast and 3 three times as fast.
    double Target = 0;             // 0: none
};

// Steps in the order they ran; PrintTable prints them in that order.
std::vector<TRow> gRows;

void Report(TRow row) {
    // Goes to stderr as each step ends, while the final table goes to stdout.
    std::fprintf(stderr, "  %-34s Velmora %-11s SQLite %s\n", row.Step.c_str(), FormatTime(row.Store).c_str(),
                 FormatTime(row.Sqlite).c_str());
    gRows.push_back(std::move(row));
}

// Entry number -> ItemId, 0 for "not found".
int64_t IdOf(TGeoDB& db, int entryNumber) {
    // Turns FindEntry's entry number into the ItemId the SQLite side returns as id; an entry
    // number of 0 or below maps to 0, like a query with no row.
    return entryNumber > 0 ? db.GetEntry(entryNumber).ItemId : 0;
}

// Compares element by element; the three vectors must be the same length, as each step builds
// them.
void Compare(const char* step, const std::vector<int64_t>& store, const std::vector<int64_t>& sqlite,
             const std::vector<std::string>& queries) {
    size_t bad = 0;
    for (size_t i = 0; i < store.size(); ++i) {
        if (store[i] == sqlite[i]) continue;
        // Prints at most the first five differences, then throws with the full count.
        if (++bad <= 5)
            std::fprintf(stderr, "  %s: query \"%s\": Velmora ItemId %lld, SQLite id %lld\n", step,
                         queries[i].c_str(), static_cast<long long>(store[i]),
                         static_cast<long long>(sqlite[i]));
    }
    if (bad) Fail(std::string(step) + ": " + std::to_string(bad) + " results differ");
}

bool IsTmpfs(const std::string& path) {
    struct statfs st {};
    // A failing statfs counts as not tmpfs.
    return statfs(path.c_str(), &st) == 0 && static_cast<long>(st.f_type) == kTmpfsMagic;
}

uint64_t FileSize(const std::string& path) {
    std::error_code ec;
    auto n = std::filesystem::file_size(path, ec);
    // A missing or unreadable file reports 0.
    return ec ? 0 : n;
}

struct TOptions {
    // number() keeps it within 100..5000000.
    int Entries = 100000;
    int SingleAdds = -1;  // -1: Entries / 100
    // SQLite scans the whole table for each of these, which dominates a full run.
    int SubstringLookups = 10000;
    std::string Dir;
    bool Keep = false;
};

void Usage() {
    std::fprintf(stderr,
                 "usage: geodb_bench [--entries N] [--single-adds K] [--substring-lookups K]\n"
                 "                   [--dir PATH] [--keep]\n"
                 "  --entries N            entries added in one batch (default 100000)\n"
                 "  --single-adds K        entries then added one by one (default N/100)\n"
                 "  --substring-lookups K  substring searches (default 10000; SQLite scans\n"
                 "                         the table for each, the longest step of a run)\n"
                 "  --dir PATH             folder in which a fresh working folder is made\n"
                 "                         (default /tmp, or /var/tmp when /tmp is tmpfs)\n"
                 "  --keep                 keep the working folder afterwards\n");
}

TOptions ParseOptions(int argc, char** argv) {
    TOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the option's value; a missing value prints usage and exits
        // with 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                Usage();
                std::exit(2);
            }
            return argv[++i];
        };
        // The whole text must be a decimal number within lo..5000000: "--entries 50" fails its
        // minimum of 100, and "12k" fails because end stops at "k".
        auto number = [&](const std::string& text, int lo) {
            char* end = nullptr;
            long v = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end || v < lo || v > 5000000) {
                std::fprintf(stderr, "geodb_bench: bad number for %s: %s\n", a.c_str(), text.c_str());
                std::exit(2);
            }
            return static_cast<int>(v);
        };
        if (a == "--entries")
            o.Entries = number(value(), 100);
        else if (a == "--single-adds")
            o.SingleAdds = number(value(), 1);
        else if (a == "--substring-lookups")
            o.SubstringLookups = number(value(), 1);
        else if (a == "--dir")
            o.Dir = value();
        else if (a == "--keep")
            o.Keep = true;
        else {
            Usage();
            // --help and -h exit with 0, any other unknown word with 2.
            std::exit(a == "--help" || a == "-h" ? 0 : 2);
        }
    }
    // 100000 entries give 1000 single adds; 100 entries give 1, the minimum.
    if (o.SingleAdds < 0) o.SingleAdds = std::max(1, o.Entries / 100);
    // On tmpfs syncs cost nothing, so the default moves to /var/tmp; main warns when the folder
    // used is still tmpfs.
    if (o.Dir.empty()) o.Dir = IsTmpfs("/tmp") ? "/var/tmp" : "/tmp";
    return o;
}

void PrintTable(const TOptions& o, const std::string& work, const std::string& journal,
                const std::string& sync) {
    std::printf("\nVelmora store vs SQLite %s, %d entries added in a batch + %d one by one, 1 KiB payloads\n",
                sqlite3_libversion(), o.Entries, o.SingleAdds);
    std::printf("SQLite: journal_mode=%s, synchronous=%s (defaults), one transaction per step\n",
                journal.c_str(), sync.c_str());
    std::printf("Files in %s (%s)\n", work.c_str(), IsTmpfs(work) ? "tmpfs" : "not tmpfs");
    std::printf("Ratio = SQLite time / Velmora time (> 1: Velmora is faster)\n\n");
    std::printf("%-34s %7s %11s %11s %11s %11s %8s %7s\n", "Step", "Ops", "Velmora", "SQLite", "Velmora/op",
                "SQLite/op", "Ratio", "Target");
    std::printf("%s\n", std::string(106, '-').c_str());
    bool missed = false;
    for (const auto& r : gRows) {
        // Store 0.5 s against SQLite 1.5 s gives 3.00, which meets a target of 3; a store time of
        // 0 prints ratio 0.
        const double ratio = r.Store > 0 ? r.Sqlite / r.Store : 0;
        // Steps without a target show "-"; a missed target also changes the closing line.
        char target[24] = "-";
        if (r.Target > 0) {
            const bool ok = ratio >= r.Target;
            missed |= !ok;
            std::snprintf(target, sizeof target, ">= %g %s", r.Target, ok ? "ok" : "MISSED");
        }
        // Counting a step with 0 operations as 1 keeps the per-operation columns finite.
        const double ops = static_cast<double>(std::max<int64_t>(r.Ops, 1));
        std::printf("%-34s %7lld %11s %11s %11s %11s %8.2f  %s\n", r.Step.c_str(),
                    static_cast<long long>(r.Ops), FormatTime(r.Store).c_str(), FormatTime(r.Sqlite).c_str(),
                    FormatTime(r.Store / ops).c_str(), FormatTime(r.Sqlite / ops).c_str(), ratio, target);
    }
    std::printf(
        "\nNotes:\n"
        " - 1b: without LazyWrite every change syncs the entry and data files and rewrites the\n"
        "   five index files whole (by design), so it is timed on fewer entries; compare the\n"
        "   per-entry columns. SQLite runs each of these inserts as its own transaction.\n"
        " - The store keeps a 1 KiB BLOB header in front of every payload, so its data file\n"
        "   holds 2 KiB per entry against SQLite's 1 KiB.\n"
        " - 6: CompactData followed by RebuildIndexes, against VACUUM.\n"
        " - 7: open time only (after a close), with the files in the page cache; SQLite also\n"
        "   runs SELECT count(*).\n");
    std::printf("%s\n", missed ? "Some targets were missed." : "All targets met.");
}

}  // namespace

int main(int argc, char** argv) {
    const TOptions opt = ParseOptions(argc, argv);
    // mkdtemp replaces the six X's in place, so it needs a writable buffer ending in NUL rather
    // than the string's own data.
    std::string work = opt.Dir + "/velmora-bench-XXXXXX";
    std::vector<char> templ(work.begin(), work.end());
    templ.push_back('\0');
    if (!mkdtemp(templ.data())) {
        std::fprintf(stderr, "geodb_bench: cannot make a working folder in %s: %s\n", opt.Dir.c_str(),
                     std::strerror(errno));
        return 1;
    }
    work = templ.data();
    if (IsTmpfs(work))
        std::fprintf(stderr, "geodb_bench: warning: %s is on tmpfs, syncs cost nothing\n", work.c_str());
    std::fprintf(stderr, "geodb_bench: working folder %s\n", work.c_str());

    // This one generator drives items, payload, query patterns and deletion order in a fixed
    // sequence, so reordering the draws changes every workload.
    std::mt19937 rng(kSeed);
    const int total = opt.Entries + opt.SingleAdds;
    const std::vector<TItem> items = MakeItems(total, rng);
    std::vector<uint8_t> payload(kPayloadBytes);
    for (auto& b : payload) b = static_cast<uint8_t>(rng());
    // Each entry's payload differs in its first and last bytes.
    auto stamp = [&](uint8_t* p, int i) {
        std::memcpy(p, &i, sizeof i);
        std::memcpy(p + kPayloadBytes - sizeof i, &i, sizeof i);
    };

    const std::string storeName = work + "/photos";
    const std::string sqlName = work + "/photos.sqlite";

    int exitCode = 0;
    try {
        TGeoDB store;
        store.SetDBName(storeName);
        // Held by pointer so step 7 can close SQLite and open it again.
        auto sql = std::make_unique<TSqlite>(sqlName);
        // Large enough to hold the whole table and its index.
        const long long cacheKiB = static_cast<long long>(total) * 2 + 65536;
        sql->Exec("PRAGMA cache_size = -" + std::to_string(cacheKiB));
        sql->Exec(
            "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT COLLATE NOCASE, altitude REAL, cfg INTEGER,"
            " tag INTEGER, datetime REAL, stateflags INTEGER, lowlat REAL, highlat REAL, lowlong REAL,"
            " highlong REAL, itemtype INTEGER, size INTEGER, payload BLOB)");
        sql->Exec("CREATE INDEX t_name ON t (name)");
        // Only read for the report; the run keeps SQLite's defaults.
        const std::string journal = PragmaText(*sql, "journal_mode");
        const std::string syncLevel = PragmaText(*sql, "synchronous");
        // synchronous reads back as a number; 2, 1 and 0 get their names and any other value is
        // shown as read.
        const std::string syncText = syncLevel == "2"   ? "FULL"
                                     : syncLevel == "1" ? "NORMAL"
                                     : syncLevel == "0" ? "OFF"
                                                        : syncLevel;

        // One cleared header serves for every add.
        TBlobHeader blobHeader;
        blobHeader.Clear();
        TStmt insert(*sql,
                     "INSERT INTO t (id, name, altitude, cfg, tag, datetime, stateflags, lowlat, highlat,"
                     " lowlong, highlong, itemtype, size, payload) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        auto sqlInsert = [&](int i, const uint8_t* data) {
            const TItem& it = items[static_cast<size_t>(i)];
            const auto& f = it.Fields;
            // The id is i + 1 so each row's id can equal the store's ItemId for the same item; the
            // lookup comparisons rely on this.
            insert.Bind(1, int64_t{i + 1})
                .Bind(2, it.Name)
                .Bind(3, double{f.Altitude})
                .Bind(4, int64_t{f.CFg});
            insert.Bind(5, int64_t{f.Tag}).Bind(6, f.DateTime).Bind(7, int64_t{f.StateFlags});
            insert.Bind(8, double{f.LowLat}).Bind(9, double{f.HighLat}).Bind(10, double{f.LowLong});
            insert.Bind(11, double{f.HighLong}).Bind(12, int64_t{f.ItemType});
            insert.Bind(13, static_cast<int64_t>(kPayloadBytes)).BindBlob(14, data, kPayloadBytes);
            insert.Step();
            insert.Reset();
        };
        TMemoryStream stream;
        // The store adds from one stream whose buffer is restamped for every entry.
        stream.Data = payload;
        auto storeAdd = [&](int i) {
            stamp(stream.Data.data(), i);
            const int n = store.AddBlobFromStream(items[static_cast<size_t>(i)].Name, stream,
                                                  items[static_cast<size_t>(i)].Fields, blobHeader);
            // The store numbers entries from 1 in the order they are added; any other number ends
            // the run.
            if (n != i + 1) Fail("AddBlobFromStream returned entry " + std::to_string(n));
        };
        // SQLite gets its own stamped copy, since its bound buffer is read in place at each Step.
        std::vector<uint8_t> sqlPayload = payload;
        auto sqlAdd = [&](int i) {
            stamp(sqlPayload.data(), i);
            sqlInsert(i, sqlPayload.data());
        };

        std::fprintf(stderr, "geodb_bench: %d + %d entries, SQLite %s (journal_mode=%s, synchronous=%s)\n",
                     opt.Entries, opt.SingleAdds, sqlite3_libversion(), journal.c_str(), syncText.c_str());

        // 1a. One batch.
        {
            TRow r{"1a add, one batch (LazyWrite)", opt.Entries, 0, 0, 1};
            r.Store = SecondsOf([&] {
                // LazyWrite is switched off inside the timed span, so whatever it does on leaving
                // lazy mode is counted in the batch.
                store.SetLazyWrite(true);
                for (int i = 0; i < opt.Entries; ++i) storeAdd(i);
                store.SetLazyWrite(false);
            });
            r.Sqlite = SecondsOf([&] {
                // One transaction for the whole batch on the SQLite side.
                sql->Exec("BEGIN");
                for (int i = 0; i < opt.Entries; ++i) sqlAdd(i);
                sql->Exec("COMMIT");
            });
            Report(r);
        }
        // 1b. One by one, each change durable on its own.
        {
            TRow r{"1b add, one by one (no LazyWrite)", opt.SingleAdds, 0, 0, 0};
            r.Store = SecondsOf([&] {
                // Indices continue from the batch, so names, entry numbers and ids keep running
                // on.
                for (int i = opt.Entries; i < total; ++i) storeAdd(i);
            });
            r.Sqlite = SecondsOf([&] {
                // No BEGIN here: each insert commits as its own transaction.
                for (int i = opt.Entries; i < total; ++i) sqlAdd(i);
            });
            Report(r);
        }
        // Both sides must hold every entry, and the store's ItemId counter must have reached
        // total.
        if (store.NumEntries() != total || SqliteCount(*sql) != total || store.ItemCounter() != total)
            Fail("entry counts differ after adding");

        // 2. Exact names, some in another case, some absent.
        {
            std::vector<std::string> queries;
            queries.reserve(kExactLookups);
            std::uniform_int_distribution<int> pick(0, total - 1);
            for (int i = 0; i < kExactLookups; ++i) {
                std::string name = items[static_cast<size_t>(pick(rng))].Name;
                // Inserts "x" before the four-character extension, so "IMG_000007_lake_river.png"
                // becomes "IMG_000007_lake_riverx.png", a name no item has; this hits every tenth
                // query.
                if (i % 10 == 9) name.insert(name.size() - 4, "x");  // absent
                queries.push_back(VaryCase(name, rng));
            }
            std::vector<int> found(queries.size());
            std::vector<int64_t> storeIds(queries.size()), sqlIds(queries.size());
            TRow r{"2  exact-name lookups", kExactLookups, 0, 0, 3};
            r.Store = SecondsOf([&] {
                std::string pattern;
                for (size_t i = 0; i < queries.size(); ++i) {
                    pattern.clear();
                    // Exact lookups and the deletions in step 5 pass the name after '=', while
                    // step 4 passes bare patterns to the same FindEntry.
                    pattern += '=';
                    pattern += queries[i];
                    found[i] = store.FindEntry(pattern);
                }
            });
            TStmt select(*sql, "SELECT id FROM t WHERE name = ?");
            r.Sqlite = SecondsOf([&] {
                // One transaction around all reads saves SQLite from starting one per SELECT.
                sql->Exec("BEGIN");
                for (size_t i = 0; i < queries.size(); ++i) {
                    select.Bind(1, queries[i]);
                    sqlIds[i] = select.Step() ? select.Int(0) : 0;
                    select.Reset();
                }
                sql->Exec("COMMIT");
            });
            // Entry numbers are turned into ItemIds after timing, so IdOf's cost is not in the
            // store's figure.
            for (size_t i = 0; i < queries.size(); ++i) storeIds[i] = IdOf(store, found[i]);
            Compare("exact-name lookups", storeIds, sqlIds, queries);
            Report(r);
        }

        // 3. ItemIds, about one in eleven beyond the last.
        {
            // Ids above total never exist: with 101000 entries, 10100 of the 111100 possible draws
            // miss, about one in eleven.
            std::uniform_int_distribution<int> pick(1, total + total / 10);
            std::vector<int> ids(kIdLookups);
            for (int& id : ids) id = pick(rng);
            std::vector<int> found(ids.size());
            std::vector<int64_t> storeIds(ids.size()), sqlIds(ids.size());
            TRow r{"3  ItemId lookups", kIdLookups, 0, 0, 0};
            r.Store = SecondsOf([&] {
                for (size_t i = 0; i < ids.size(); ++i) found[i] = store.FindItemId(ids[i]);
            });
            TStmt select(*sql, "SELECT id FROM t WHERE id = ?");
            r.Sqlite = SecondsOf([&] {
                sql->Exec("BEGIN");
                for (size_t i = 0; i < ids.size(); ++i) {
                    select.Bind(1, int64_t{ids[i]});
                    sqlIds[i] = select.Step() ? select.Int(0) : 0;
                    select.Reset();
                }
                sql->Exec("COMMIT");
            });
            std::vector<std::string> queries;
            for (size_t i = 0; i < ids.size(); ++i) {
                storeIds[i] = IdOf(store, found[i]);
                queries.push_back(std::to_string(ids[i]));
            }
            Compare("ItemId lookups", storeIds, sqlIds, queries);
            Report(r);
        }

        // 4. Substrings. No entry has moved yet, so entry-number order is
        // ItemId order is rowid order.
        {
            const int count = opt.SubstringLookups;
            const auto patterns = MakeSubstringPatterns(count, total, rng);
            std::vector<int> found(patterns.size());
            std::vector<int64_t> storeIds(patterns.size()), sqlIds(patterns.size());
            TRow r{"4  substring lookups", count, 0, 0, 3};
            r.Store = SecondsOf([&] {
                for (size_t i = 0; i < patterns.size(); ++i) found[i] = store.FindEntry(patterns[i]);
            });
            // ORDER BY rowid LIMIT 1 returns only the first match in insertion order, the one the
            // store's first match in entry order must equal.
            const char* likeSql = "SELECT id FROM t WHERE name LIKE ? ESCAPE '\\' ORDER BY rowid LIMIT 1";
            {
                // Prints SQLite's query plan for the LIKE statement on stderr; column 3 of EXPLAIN
                // QUERY PLAN holds its description, and the bound "%x%" is only a sample value.
                TStmt plan(*sql, (std::string("EXPLAIN QUERY PLAN ") + likeSql).c_str());
                plan.Bind(1, std::string("%x%"));
                while (plan.Step())
                    std::fprintf(stderr, "  SQLite plan for LIKE: %s\n", plan.Text(3).c_str());
            }
            std::vector<std::string> operands;
            // Operands are escaped before the timed span.
            for (const auto& p : patterns) operands.push_back(LikeOperand(p));
            TStmt select(*sql, likeSql);
            r.Sqlite = SecondsOf([&] {
                sql->Exec("BEGIN");
                for (size_t i = 0; i < operands.size(); ++i) {
                    select.Bind(1, operands[i]);
                    sqlIds[i] = select.Step() ? select.Int(0) : 0;
                    select.Reset();
                }
                sql->Exec("COMMIT");
            });
            size_t none = 0;
            int64_t sumId = 0;
            for (size_t i = 0; i < patterns.size(); ++i) {
                storeIds[i] = IdOf(store, found[i]);
                none += storeIds[i] == 0;
                sumId += storeIds[i];
            }
            Compare("substring lookups", storeIds, sqlIds, patterns);
            // The mean position is the mean found id over total: found ids averaging 50500 in a
            // table of 101000 print 50%.
            std::fprintf(
                stderr,
                "  substring patterns: %zu not found, mean position of the others %.0f%% of the table\n",
                none,
                patterns.size() > none
                    ? 100.0 * static_cast<double>(sumId) / static_cast<double>(patterns.size() - none) / total
                    : 0.0);
            Report(r);
        }

        // 5. Deletions by name.
        {
            // Never more than half of the table: with 101 entries this deletes 50.
            const int count = std::min(kDeletions, total / 2);
            std::vector<int> order(static_cast<size_t>(total));
            std::iota(order.begin(), order.end(), 0);
            // Taking the first count of a shuffled index list picks distinct items, so no name is
            // deleted twice.
            std::shuffle(order.begin(), order.end(), rng);
            std::vector<std::string> names;
            for (int i = 0; i < count; ++i)
                names.push_back(items[static_cast<size_t>(order[static_cast<size_t>(i)])].Name);
            TRow r{"5  delete by name, one batch", count, 0, 0, 1};
            int missing = 0;
            r.Store = SecondsOf([&] {
                store.SetLazyWrite(true);
                std::string pattern;
                for (const auto& name : names) {
                    pattern.clear();
                    pattern += '=';
                    pattern += name;
                    // Looking each name up again matters because deleting can move entries, so an
                    // entry number found before a deletion may no longer be right.
                    const int n = store.FindEntry(pattern);
                    if (n > 0)
                        store.DeleteEntry(n);
                    else
                        ++missing;
                }
                store.SetLazyWrite(false);
            });
            TStmt del(*sql, "DELETE FROM t WHERE name = ?");
            int sqlMissing = 0;
            r.Sqlite = SecondsOf([&] {
                sql->Exec("BEGIN");
                for (const auto& name : names) {
                    del.Bind(1, name);
                    del.Step();
                    del.Reset();
                    // sqlite3_changes counts the rows of the last DELETE; the names are unique, so
                    // anything but 1 means the name was not found.
                    if (sqlite3_changes(sql->Handle()) != 1) ++sqlMissing;
                }
                sql->Exec("COMMIT");
            });
            if (missing || sqlMissing)
                Fail("deletion: " + std::to_string(missing) + " names not found by Velmora, " +
                     std::to_string(sqlMissing) + " by SQLite");
            // Both sides must have lost exactly count entries.
            if (store.NumEntries() != total - count || SqliteCount(*sql) != total - count)
                Fail("entry counts differ after deleting");
            Report(r);
        }

        // 6. Reclaiming the space of the deleted entries.
        {
            // Sizes before are kept to print beside the sizes after compaction.
            const uint64_t storeBefore = store.DataFileSize(), sqlBefore = FileSize(sqlName);
            TRow r{"6  compaction", 1, 0, 0, 1};
            r.Store = SecondsOf([&] {
                // Compaction and the index rebuild are timed as one step, against VACUUM.
                store.CompactData();
                store.RebuildIndexes();
            });
            r.Sqlite = SecondsOf([&] { sql->Exec("VACUUM"); });
            std::fprintf(stderr, "  data file %.1f -> %.1f MB; SQLite file %.1f -> %.1f MB\n",
                         storeBefore / 1e6, store.DataFileSize() / 1e6, sqlBefore / 1e6,
                         FileSize(sqlName) / 1e6);
            Report(r);
        }

        // 7. Opening again.
        {
            const int expected = store.NumEntries();
            // An empty name closes the store's files, so the next SetDBName is a real open.
            store.SetDBName("");
            // Destroying TSqlite closes the SQLite connection before it is opened again.
            sql.reset();
            TRow r{"7  open (after close)", 1, 0, 0, 0};
            int storeCount = 0;
            int64_t sqlCount = 0;
            r.Store = SecondsOf([&] {
                store.SetDBName(storeName);
                // Reading the count is part of the open time, as SELECT count(*) is on the SQLite
                // side.
                storeCount = store.NumEntries();
            });
            r.Sqlite = SecondsOf([&] {
                sql = std::make_unique<TSqlite>(sqlName);
                sqlCount = SqliteCount(*sql);
            });
            if (storeCount != expected || sqlCount != expected)
                Fail("entry counts differ after opening again");
            Report(r);
        }

        // Both must hold the same entries, name for name.
        {
            // ItemId to name on the store side and id to name on the SQLite side; maps compare
            // equal only with the same keys and names.
            std::map<int64_t, std::string> a, b;
            for (int n = 1; n <= store.NumEntries(); ++n) {
                auto e = store.GetEntry(n);
                a[e.ItemId] = e.Name;
            }
            TStmt all(*sql, "SELECT id, name FROM t");
            while (all.Step()) b[all.Int(0)] = all.Text(1);
            if (a != b) Fail("the two databases hold different entries at the end");
            // Looks up the highest remaining ItemId; the table is never empty here, since at most
            // half of it was deleted.
            if (store.FindItemId(static_cast<int32_t>(a.rbegin()->first)) == 0)
                Fail("ItemId lookup fails after opening again");
        }

        PrintTable(opt, work, journal, syncText);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "geodb_bench: %s\n", e.what());
        exitCode = 1;
    }

    // A failed run keeps its files for inspection.
    if (opt.Keep || exitCode != 0) {
        std::fprintf(stderr, "geodb_bench: kept %s\n", work.c_str());
    } else {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing; the exit code stays as it
        // was.
        std::filesystem::remove_all(work, ec);
    }
    return exitCode;
}
