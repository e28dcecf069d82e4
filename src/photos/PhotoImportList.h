#pragma once
// The import list of the photo import: the chosen files and the names under
// which they enter the database, recomputed whenever an option changes.
#include <string>
#include <vector>

namespace velmora {

enum TImportScaling { isAsTheyAre = 0, isScaledCopies = 1, isScaledAndOriginals = 2 };
enum TImportNaming { inOriginal = 0, inPrefixOriginal = 1, inPrefixDate = 2, inPrefixCounter = 3 };

inline constexpr int kImportPixelSizes[] = {600, 800, 1000, 1200, 1400};

struct TImportOptions {
    TImportScaling Scaling = isAsTheyAre;
    int PixelSize = 1000;  // longer edge of scaled copies
    TImportNaming Naming = inOriginal;
    std::string Prefix = "country_";
    int Counter = 1;  // 1..9999
    // Capture time, position, keywords and caption from the files themselves.
    bool ReadMetadata = true;
};

struct TImportRow {
    std::string Directory;  // with a trailing separator
    std::string OriginalName;
    std::string ImportedName;
    double ModTime = 0;  // the file's modification time (day count, local)

    std::string Path() const { return Directory + OriginalName; }
};

// Appends the files whose directory and name are not both in the list yet,
// sorts the list by original name and recomputes the imported names.
void AddImportFiles(std::vector<TImportRow>& rows, const std::vector<std::string>& files,
                    const TImportOptions& options);
// The imported name of every row by the naming rule (row index from 0),
// made unique within the list by a counter where two would clash.
void ComputeImportedNames(std::vector<TImportRow>& rows, const TImportOptions& options);

}  // namespace velmora
