#include "PhotoImportList.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "OleDate.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

double FileModTime(const std::string& path) {
    std::error_code ec;
    const auto written = fs::last_write_time(path, ec);
    if (ec) return 0;
    const auto system = std::chrono::file_clock::to_sys(written);
    return UnixToOleLocal(std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count());
}

std::string DateName(double modTime) {
    TDateParts p;
    if (!DecodeOleDate(modTime, p)) p = {};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d_%02d%02d%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                  p.Second);
    return text;
}

}  // namespace

void AddImportFiles(std::vector<TImportRow>& rows, const std::vector<std::string>& files,
                    const TImportOptions& options) {
    for (const std::string& file : files) {
        const fs::path path(file);
        TImportRow row;
        row.Directory = path.parent_path().string();
        if (!row.Directory.empty() && row.Directory.back() != '/') row.Directory += '/';
        row.OriginalName = path.filename().string();
        const bool known = std::any_of(rows.begin(), rows.end(), [&](const TImportRow& r) {
            return r.Directory == row.Directory && r.OriginalName == row.OriginalName;
        });
        if (known) continue;
        row.ModTime = FileModTime(file);
        rows.push_back(std::move(row));
    }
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
                row.ImportedName = options.Prefix + DateName(row.ModTime) + ".jpg";
                break;
            case inPrefixCounter: {
                // Four digits: a larger number keeps its last four.
                char counter[8];
                std::snprintf(counter, sizeof counter, "%04d",
                              static_cast<int>((static_cast<long long>(options.Counter) + static_cast<long long>(i)) % 10000));
                row.ImportedName = options.Prefix + counter + ".jpg";
                break;
            }
        }
    }
}

}  // namespace velmora
