#pragma once
// A whole-earth tile folder for tests and benchmarks: JPEG tiles in
// "level3", each filled with TileColour(row, col), and place-name files in
// "features".
#include <QColor>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::testing {

QColor TileColour(int row, int col);

void WriteTiles(const std::filesystem::path& folder, int firstRow, int lastRow, int firstCol, int lastCol,
                int tileSize);

// Writes "features/topodat_<band + 90>.txt" with `lines`.
void WritePlaceNames(const std::filesystem::path& folder, int band, const std::vector<std::string>& lines);

}  // namespace velmora::testing
