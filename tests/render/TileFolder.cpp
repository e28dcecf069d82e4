/*
 * Builds tile folders whose content tests can predict. WriteTiles saves each tile of a row and
 * column range as a solid-colour JPEG in level3/<row>, coloured by TileColour. WritePlaceNames
 * writes one place-name file per latitude band under features, ending every line with CRLF.
 */
#include "TileFolder.h"

#include <QImage>
#include <cstdio>
#include <fstream>

namespace velmora::testing {

// Each channel stays within 40 to 239, so no tile is pure black or white, and different rows or
// columns usually give different colours.
QColor TileColour(int row, int col) {
    return QColor((row * 53) % 200 + 40, (col * 37) % 200 + 40, ((row + col) * 71) % 200 + 40);
}

void WriteTiles(const std::filesystem::path& folder, int firstRow, int lastRow, int firstCol, int lastCol,
                int tileSize) {
    QImage tile(tileSize, tileSize, QImage::Format_RGB32);
    for (int row = firstRow; row <= lastRow; ++row) {
        char name[32];
        // Rows and columns are zero-padded to four digits: row 7, column 12 becomes
        // level3/0007/0007_0012.jpg.
        std::snprintf(name, sizeof name, "%04d", row);
        const std::filesystem::path dir = folder / "level3" / name;
        std::filesystem::create_directories(dir);
        for (int col = firstCol; col <= lastCol; ++col) {
            tile.fill(TileColour(row, col));
            std::snprintf(name, sizeof name, "%04d_%04d.jpg", row, col);
            tile.save(QString::fromStdString((dir / name).string()), "JPG", 90);
        }
    }
}

void WritePlaceNames(const std::filesystem::path& folder, int band, const std::vector<std::string>& lines) {
    char name[32];
    // The band is offset by 90 so that file names are never negative: band -90 gives
    // topodat_000.txt and band 45 gives topodat_135.txt.
    std::snprintf(name, sizeof name, "topodat_%03d.txt", band + 90);
    std::filesystem::create_directories(folder / "features");
    std::ofstream out(folder / "features" / name, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
}

}  // namespace velmora::testing
