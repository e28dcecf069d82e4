// keyword_index_bench: rebuilds the keyword index of a generated database and
// runs prefix searches and two-keyword lookups, beside SQLite FTS5 indexing
// the same keyword texts and answering the same queries with MATCH.
//
//   keyword_index_bench [--entries N] [--queries K] [--dir PATH]
//
// Every entry is a photo with a caption and five keywords drawn from a
// vocabulary of 20,000 words (a few common, most rare). Prints wall and CPU
// seconds of each side and the peak memory. Asserts nothing about time.
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BlobHeaderFields.h"
#include "DocumentKinds.h"
#include "KVL_GeoDB.h"
#include "KeywordIndexBuild.h"
#include "KeywordQuery.h"

namespace {

namespace fs = std::filesystem;
using velmora::bench::Clock;
using velmora::bench::CpuSeconds;
using velmora::bench::Seconds;

// Defaults are 100,000 entries and 10,000 queries of each kind. An empty Dir makes main create a
// fresh temporary directory and delete it at the end; a given Dir is used as is and kept.
struct TOptions {
    int Entries = 100000;
    int Queries = 10000;
    std::string Dir;
};

// Reads each flag's value from the argument after it. A flag without a value, an unknown flag or a
// number std::stoi cannot parse throws, and main's handler prints the message and returns 1.
TOptions ParseOptions(int argc, char** argv) {
    TOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Advances i past the value, so the loop never reads a value as if it were a flag.
        const auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--entries") o.Entries = std::stoi(next());
        else if (a == "--queries") o.Queries = std::stoi(next());
        else if (a == "--dir") o.Dir = next();
        else throw std::runtime_error("usage: keyword_index_bench [--entries N] [--queries K] [--dir PATH]");
    }
    return o;
}

// Words of 4 to 9 letters; the generator makes the same ones every run.
std::vector<std::string> Vocabulary(size_t count) {
    // Seeded separately from the corpus and the queries, so the vocabulary stays the same even
    // when the number of entries changes.
    std::mt19937 rng(7);
    std::vector<std::string> words;
    for (size_t i = 0; i < count; ++i) {
        std::string w;
        // rng() % 6 gives 0 to 5, so the letters run from 4 to 9; the digit added below makes
        // words of 5 to 10 characters.
        const size_t length = 4 + rng() % 6;
        for (size_t k = 0; k < length; ++k) w.push_back(static_cast<char>('a' + rng() % 26));
        // Word i ends in the digit i % 10, so word 23 ends in "3".
        words.push_back(w + std::to_string(i % 10));
    }
    return words;
}

struct TCorpus {
    std::vector<std::string> Words;
    std::vector<std::string> Keywords;  // per entry: "w1; w2; w3; w4; w5"
    std::vector<std::string> Captions;
};

TCorpus MakeCorpus(int entries) {
    TCorpus c;
    c.Words = Vocabulary(20000);
    std::mt19937 rng(11);
    // Squaring a uniform number makes low word numbers common.
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < entries; ++i) {
        std::string k;
        for (int j = 0; j < 5; ++j) {
            const double x = u(rng);
            // Squaring x skews the pick towards low indices, and the same word can appear twice in
            // one entry. With 20,000 words the index is x*x*19999: x = 0.5 gives 4999 and x = 0.1
            // gives 199. So half of all picks fall in the first quarter of the words and a tenth
            // in the first 200.
            k += (j ? "; " : "") + c.Words[static_cast<size_t>(x * x * double(c.Words.size() - 1))];
        }
        c.Keywords.push_back(k);
        c.Captions.push_back("Photo " + std::to_string(i) + " of the trip");
    }
    return c;
}

void Report(const char* what, double wall, double cpu, int count) {
    std::printf("  %-34s %9.3f s wall %9.3f s CPU", what, wall, cpu);
    // The per-query figure appears only when count is positive, as for searches. For example, 0.5
    // s over 10,000 queries prints 50.00 us.
    if (count > 0) std::printf("  (%.2f us per query)", wall * 1e6 / count);
    std::printf("\n");
}

void Exec(sqlite3* db, const char* sql) {
    char* msg = nullptr;
    // The thrown text includes the statement. msg can be null, which shows as "?"; it is freed
    // before the throw either way.
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        const std::string text = msg ? msg : "?";
        sqlite3_free(msg);
        throw std::runtime_error(std::string("SQLite: ") + sql + ": " + text);
    }
}

// Rows of one MATCH query, stepped to the end.
int64_t MatchRows(sqlite3_stmt* st, const std::string& query) {
    // Resetting before binding lets one prepared statement serve every query. SQLITE_STATIC is
    // enough because the query string outlives all the steps below.
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, query.data(), static_cast<int>(query.size()), SQLITE_STATIC);
    int64_t rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) rows += sqlite3_column_int64(st, 0) > 0;
    return rows;
}

}  // namespace

int main(int argc, char** argv) try {
    const TOptions opt = ParseOptions(argc, argv);
    std::string dirTemplate = (fs::temp_directory_path() / "keyword-bench-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of dirTemplate in place, which is why the string must be
    // mutable.
    const fs::path dir = opt.Dir.empty() ? fs::path(::mkdtemp(dirTemplate.data())) : fs::path(opt.Dir);
    fs::create_directories(dir / "work");
    const TCorpus corpus = MakeCorpus(opt.Entries);
    std::printf("keyword_index_bench: %d entries with a caption and five keywords, %d queries each\n",
                opt.Entries, opt.Queries);

    {
        // The writing database lives in its own block, so it goes out of scope before the timed
        // section opens the same name again.
        velmora::TGeoDB db;
        db.SetDBName((dir / "bench").string());
        db.SetLazyWrite(true);
        velmora::TMemoryStream payload;
        // All entries share one four-byte payload; only the keywords and captions in their headers
        // matter to the index.
        payload.Data = {1, 2, 3, 4};
        for (int i = 0; i < opt.Entries; ++i) {
            velmora::TEntryFields f;
            f.Tag = velmora::btPhoto;
            velmora::TBlobHeaderFields h;
            h.Keywords = corpus.Keywords[size_t(i)];
            h.Caption = corpus.Captions[size_t(i)];
            db.AddBlobFromStream("IMG_" + std::to_string(i) + ".jpg", payload, f, velmora::BuildBlobHeader(h));
        }
        db.SetLazyWrite(false);
    }

    // Queries: prefixes of two or three letters, and pairs of common words
    // (so that the AND has work to do).
    std::mt19937 rng(3);
    // Prefixes alternate between two and three letters by query parity. AND pairs combine one of
    // the 200 most common words with one of the first 2000, so both terms usually have many
    // entries.
    std::vector<std::string> prefixes, pairsA, pairsB;
    for (int q = 0; q < opt.Queries; ++q) {
        const std::string& w = corpus.Words[rng() % corpus.Words.size()];
        prefixes.push_back(w.substr(0, 2 + q % 2));
        pairsA.push_back(corpus.Words[rng() % 200]);
        pairsB.push_back(corpus.Words[rng() % 2000]);
    }

    std::printf("Velmora keyword index\n");
    velmora::TGeoDB db;
    db.SetDBName((dir / "bench").string());
    // Each phase samples process CPU time and wall time before it starts and reports the
    // differences.
    double cpu = CpuSeconds(RUSAGE_SELF);
    auto start = Clock::now();
    const velmora::TKeywordIndexResult built =
        velmora::BuildKeywordIndex({db, (dir / "work").string() + "/", (dir / "work").string() + "/", 0, {}, {}});
    const double ourBuild = Seconds(start);
    Report("rebuild", ourBuild, CpuSeconds(RUSAGE_SELF) - cpu, 0);
    std::printf("  %d documents, %d keywords\n", built.Documents, built.Keywords);
    // Loading the built index stays outside the timed searches.
    std::unique_ptr<velmora::TIndex> index = velmora::LoadKeywordIndex(db, (dir / "work").string() + "/");
    cpu = CpuSeconds(RUSAGE_SELF);
    start = Clock::now();
    int64_t found = 0;
    // found adds up SearchKeywords' return values, which are reported as keywords per search.
    for (const std::string& p : prefixes) found += index->SearchKeywords(p);
    const double ourPrefix = Seconds(start);
    Report("SearchKeywords (prefix)", ourPrefix, CpuSeconds(RUSAGE_SELF) - cpu, opt.Queries);
    std::printf("  %.1f keywords per search\n", double(found) / opt.Queries);
    cpu = CpuSeconds(RUSAGE_SELF);
    start = Clock::now();
    int64_t rows = 0;
    for (size_t q = 0; q < pairsA.size(); ++q)
        rows += static_cast<int64_t>(velmora::QueryReferences(*index, {pairsA[q], pairsB[q]}).size());
    const double ourAnd = Seconds(start);
    Report("two-keyword AND", ourAnd, CpuSeconds(RUSAGE_SELF) - cpu, opt.Queries);
    std::printf("  %.2f entries per AND\n", double(rows) / opt.Queries);
    std::printf("  peak memory after our work: %.1f MB\n", velmora::bench::PeakMb());

    std::printf("SQLite FTS5 (%s)\n", sqlite3_libversion());
    sqlite3* lite = nullptr;
    // Removing an earlier file keeps CREATE VIRTUAL TABLE from failing on a table left behind in a
    // directory given with --dir.
    fs::remove(dir / "fts.sqlite");
    if (sqlite3_open((dir / "fts.sqlite").c_str(), &lite) != SQLITE_OK) throw std::runtime_error("sqlite open");
    cpu = CpuSeconds(RUSAGE_SELF);
    start = Clock::now();
    Exec(lite, "CREATE VIRTUAL TABLE photos USING fts5(keywords)");
    // One transaction around all the inserts, so FTS5 is not committing once per row.
    Exec(lite, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(lite, "INSERT INTO photos(rowid, keywords) VALUES(?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < opt.Entries; ++i) {
        sqlite3_reset(insert);
        // Rowids are 1-based, matching entry i + 1.
        sqlite3_bind_int64(insert, 1, i + 1);
        sqlite3_bind_text(insert, 2, corpus.Keywords[size_t(i)].c_str(), -1, SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error("sqlite insert");
    }
    sqlite3_finalize(insert);
    Exec(lite, "COMMIT");
    const double ftsBuild = Seconds(start);
    Report("index build", ftsBuild, CpuSeconds(RUSAGE_SELF) - cpu, 0);
    sqlite3_stmt* match = nullptr;
    sqlite3_prepare_v2(lite, "SELECT rowid FROM photos WHERE photos MATCH ?", -1, &match, nullptr);
    cpu = CpuSeconds(RUSAGE_SELF);
    start = Clock::now();
    int64_t ftsRows = 0;
    // The quoted term followed by * is FTS5's prefix query, for example "ab"*.
    for (const std::string& p : prefixes) ftsRows += MatchRows(match, "\"" + p + "\"*");
    const double ftsPrefix = Seconds(start);
    Report("MATCH prefix*", ftsPrefix, CpuSeconds(RUSAGE_SELF) - cpu, opt.Queries);
    std::printf("  %.1f entries per prefix query\n", double(ftsRows) / opt.Queries);
    cpu = CpuSeconds(RUSAGE_SELF);
    start = Clock::now();
    ftsRows = 0;
    for (size_t q = 0; q < pairsA.size(); ++q)
        ftsRows += MatchRows(match, "\"" + pairsA[q] + "\" AND \"" + pairsB[q] + "\"");
    const double ftsAnd = Seconds(start);
    Report("MATCH a AND b", ftsAnd, CpuSeconds(RUSAGE_SELF) - cpu, opt.Queries);
    std::printf("  %.2f entries per AND\n", double(ftsRows) / opt.Queries);
    sqlite3_finalize(match);
    sqlite3_close(lite);

    std::printf("Ratios (FTS5 time / ours; above 1 means faster than FTS5)\n");
    // Every ratio divides FTS5's time by ours. The rebuild target of 0.5 means our rebuild may
    // take up to twice as long as FTS5's.
    std::printf("  rebuild %.2f (target: ours at most 2x FTS5, ratio >= 0.5)\n", ftsBuild / ourBuild);
    std::printf("  prefix  %.2f (target >= 1)\n", ftsPrefix / ourPrefix);
    std::printf("  AND     %.2f (target >= 1)\n", ftsAnd / ourAnd);
    std::printf("peak memory of the run: %.1f MB\n", velmora::bench::PeakMb());
    // Only a directory this run created is deleted.
    if (opt.Dir.empty()) fs::remove_all(dir);
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "keyword_index_bench: %s\n", e.what());
    return 1;
}
