/*
 * Builds a whole-earth map from tiles. PaintWholeEarthMap normalises the layout and decodes every
 * tile in parallel at the size of its place. It draws the tiles on a black canvas and adds place
 * names when they are asked for. CreateWholeEarthMap encodes the picture as BMP and writes it
 * beside its calibration file.
 */
#include "WholeEarthMap.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "CalibrationFile.h"
#include "KVL_Error.h"
#include "KVL_XmlTags.h"
#include "ShellFiles.h"

namespace velmora {

namespace {

// Decodes one tile at the size of its place; JPEG decoding scales down
// while it decodes, which is most of the speed of a small map from large
// tiles.
QImage DecodeTile(const TEarthTile& tile, std::string& error) {
    QImageReader reader(QString::fromStdString(tile.File));
    // Each side is held to at least 1 so that the requested size stays valid even for a degenerate
    // tile.
    reader.setScaledSize(QSize(std::max(tile.X1 - tile.X0, 1), std::max(tile.Y1 - tile.Y0, 1)));
    QImage image = reader.read();
    if (image.isNull()) error = reader.errorString().toStdString();
    return image;
}

// The tiles decoded by every core; the first failure or a cancel stops all.
std::vector<QImage> DecodeTiles(const std::vector<TEarthTile>& tiles, const TMapProgress& progress) {
    // Each slot is written only by the thread that took its index from `next`, so the vector needs
    // no lock.
    std::vector<QImage> images(tiles.size());
    std::atomic<size_t> next{0};
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    std::mutex failureLock;
    std::string failedFile, failure;
    const auto decode = [&](size_t i) {
        std::string error;
        images[i] = DecodeTile(tiles[i], error);
        if (images[i].isNull()) {
            const std::lock_guard<std::mutex> lock(failureLock);
            // Only the first failure's file and message are kept; later failures still set stop.
            if (failedFile.empty()) {
                failedFile = tiles[i].File;
                failure = error;
            }
            stop = true;
        }
        ++done;
    };
    const auto work = [&] {
        // Each thread takes the next unclaimed index until the tiles run out or stop is set; a
        // tile already taken still finishes decoding.
        for (size_t i = next++; i < tiles.size() && !stop; i = next++) decode(i);
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> workers;
    // The calling thread also decodes, so at most one worker fewer than the cores or the tiles
    // starts: 8 cores and 3 tiles start 2 workers.
    for (unsigned i = 1; i < cores && i < tiles.size(); ++i) workers.emplace_back(work);
    // The calling thread decodes too and reports progress between tiles.
    for (size_t i = next++; i < tiles.size() && !stop; i = next++) {
        decode(i);
        // `done` is raised by other threads at the same time, so the reported count can jump by
        // more than one between calls.
        if (progress && !progress(done, static_cast<int>(tiles.size()))) stop = true;
    }
    for (std::thread& t : workers) t.join();
    // A decoding failure is raised in preference to a cancel when both happened.
    if (!failedFile.empty()) throw EInOutError(failedFile, failure);
    if (stop) throw ECancelled();
    return images;
}

void DrawPlaceNames(QPainter& painter, const TBlankMapLayout& s, const std::string& folder) {
    painter.setPen(Qt::black);
    for (const std::string& file : PlaceNameFiles(s, folder)) {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw EInOutError(file, "File not found");
        std::string line;
        TPlaceName place;
        while (std::getline(in, line))
            if (PlaceNameOnMap(line, s, place))
                painter.drawText(place.X, place.Y, QString::fromUtf8(place.Name.data(), qsizetype(place.Name.size())));
    }
}

}  // namespace

QImage PaintWholeEarthMap(const TWholeEarthRequest& request, const TMapProgress& progress) {
    const TBlankMapLayout s = NormalisedEarthMap(request.Layout);
    // Negated, so bounds that are equal, reversed or NaN are all refused.
    if (!(s.Right > s.Left && s.Top > s.Bottom))
        throw std::invalid_argument("the map has no area: its bounds must differ");
    const std::vector<TEarthTile> tiles = WholeEarthTiles(s, request.TileFolder);
    const std::vector<QImage> images = DecodeTiles(tiles, progress);
    QImage map(s.Width, s.Height, QImage::Format_RGB32);
    // Black shows wherever no tile covers the map.
    map.fill(Qt::black);
    QPainter painter(&map);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (size_t i = 0; i < tiles.size(); ++i) {
        const TEarthTile& t = tiles[i];
        painter.drawImage(QRect(t.X0, t.Y0, t.X1 - t.X0, t.Y1 - t.Y0), images[i]);
    }
    if (request.PlaceNames) DrawPlaceNames(painter, s, request.TileFolder);
    return map;
}

TGeneratedMapFiles CreateWholeEarthMap(const std::string& base, const TWholeEarthRequest& request,
                                       const TMapProgress& progress) {
    const QImage map = PaintWholeEarthMap(request, progress);
    // Normalised again so that the recorded size and calibration match the painted picture.
    const TBlankMapLayout s = NormalisedEarthMap(request.Layout);
    const std::string stem = StripExtension(base);
    TGeneratedMapFiles files{stem + ".bmp", stem + ".xml", s.Width, s.Height};
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    // The BMP and the calibration text are both built in memory before any file is written, so an
    // encoding failure leaves existing files as they were.
    if (!map.save(&buffer, "BMP")) throw EInOutError(files.Image, "Cannot encode the map as BMP");
    std::string calibration;
    WriteCalibData(calibration, true, kCalibIdGenerated, request.Model,
                   GeneratedMapCalibration(s, files.Image, std::string(kWholeEarthCaption), 0));
    WriteFileReplacing(files.Image, bmp.toStdString());
    try {
        WriteFileReplacing(files.Calibration, calibration);
    } catch (...) {
        std::remove(files.Image.c_str());  // an image without its calibration is no map
        throw;
    }
    return files;
}

}  // namespace velmora
