/*
 * Builds the list of photo files to import and the name each will get in the database.
 * AddImportFiles adds rows without repeating a folder and file name, sorts them by file name, and
 * recomputes every row's name. ComputeImportedNames names each row by the option, its position and
 * its modification time, then MakeNamesUnique resolves clashes, so names must be recomputed after
 * rows change or move.
 */
#include "PhotoImportList.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>

#include "OleDate.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

double FileModTime(const std::string& path) {
    std::error_code ec;
    const auto written = fs::last_write_time(path, ec);
    // A file whose time can't be read gets 0.
    if (ec) return 0;
    const auto system = std::chrono::file_clock::to_sys(written);
    return UnixToOleLocal(std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count());
}

std::string DateName(double modTime) {
    TDateParts p;
    // A value that doesn't decode gives all-zero parts, so the name reads "00000000_000000".
    if (!DecodeOleDate(modTime, p)) p = {};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d_%02d%02d%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                  p.Second);
    return text;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Rows whose names would clash (copied files share a modification time, a
// counter wraps, two folders hold the same name) get "_2", "_3"... before the
// extension; the first keeps its name. Names compare without case, as the
// database's names do.
void MakeNamesUnique(std::vector<TImportRow>& rows) {
    std::set<std::string> taken;
    // Every row's own name is reserved first, so a suffix never takes a name another row has: with
    // "a.jpg", "A.JPG" and "a_2.jpg", the second becomes "A_3.JPG".
    for (const TImportRow& row : rows) taken.insert(Lower(row.ImportedName));
    std::set<std::string> seen;
    for (TImportRow& row : rows) {
        if (seen.insert(Lower(row.ImportedName)).second) continue;
        const fs::path name(row.ImportedName);
        const std::string stem = name.stem().string();
        const std::string extension = name.extension().string();
        for (int n = 2;; ++n) {
            std::string candidate = stem + "_" + std::to_string(n) + extension;
            if (taken.insert(Lower(candidate)).second) {
                seen.insert(Lower(candidate));
                row.ImportedName = std::move(candidate);
                break;
            }
        }
    }
}

}  // namespace

void AddImportFiles(std::vector<TImportRow>& rows, const std::vector<std::string>& files,
                    const TImportOptions& options) {
    for (const std::string& file : files) {
        const fs::path path(file);
        TImportRow row;
        row.Directory = path.parent_path().string();
        // The folder always ends in '/', so Directory + OriginalName forms the path and the repeat
        // test compares like forms.
        if (!row.Directory.empty() && row.Directory.back() != '/') row.Directory += '/';
        row.OriginalName = path.filename().string();
        // The same folder and name (exact case) is added once.
        const bool known = std::any_of(rows.begin(), rows.end(), [&](const TImportRow& r) {
            return r.Directory == row.Directory && r.OriginalName == row.OriginalName;
        });
        if (known) continue;
        row.ModTime = FileModTime(file);
        rows.push_back(std::move(row));
    }
    // A stable sort keeps files of the same name from different folders in the order they were
    // added.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TImportRow& a, const TImportRow& b) { return a.OriginalName < b.OriginalName; });
    ComputeImportedNames(rows, options);
}

void ComputeImportedNames(std::vector<TImportRow>& rows, const TImportOptions& options) {
    for (size_t i = 0; i < rows.size(); ++i) {
        TImportRow& row = rows[i];
        switch (options.Naming) {
            case inOriginal:
                row.ImportedName = row.OriginalName;
                break;
            case inPrefixOriginal:
                row.ImportedName = options.Prefix + row.OriginalName;
                break;
            case inPrefixDate:
                // Date and counter names end in ".jpg" whatever the file's own extension.
                row.ImportedName = options.Prefix + DateName(row.ModTime) + ".jpg";
                break;
            case inPrefixCounter: {
                // Four digits: a larger number keeps its last four.
                char counter[8];
                // The sum is taken in long long so a Counter near the int limit can't overflow:
                // Counter 9998 and the fourth row (i 3) give 10001, written "0001".
                std::snprintf(counter, sizeof counter, "%04d",
                              static_cast<int>((static_cast<long long>(options.Counter) + static_cast<long long>(i)) % 10000));
                row.ImportedName = options.Prefix + counter + ".jpg";
                break;
            }
        }
    }
    MakeNamesUnique(rows);
}

}  // namespace velmora
