#pragma once
// Map printouts painted on a paged device: a printer (the desktop program,
// its preview and its PDF choice) or a PDF writer (velmora-cli). The page
// arithmetic is vlm_printing's; this paints the titles, the map parts with
// their landmarks, the footnotes and the page numbers.
#include <QImage>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Calibration.h"
#include "DrawSymbol.h"
#include "Landmarks.h"
#include "PrintLayout.h"

class QPagedPaintDevice;
class QPainter;

namespace velmora {

// The device's figures from its page layout at its resolution.
TPrinterGeometry PrinterGeometry(const QPagedPaintDevice& device);

// The map as printed: its full-resolution image, its calibration, the
// landmarks drawn over it (none when null) and the name that replaces
// "<%MAPTITLE%>" in the title.
struct TPrintMapSource {
    const QImage& Image;
    const TCalibration& Calibration;
    const TLandmarkTable* Landmarks = nullptr;
    // Offered every landmark of a visible class that converts, with its
    // point on the map part; true means it was drawn and the symbol is
    // left out.
    TDrawLandmarkHook OnDrawLandmark;
    std::string MapName;
};

// Draws the image from `corner` with `factors` device pixels per image
// pixel into the map area (millimetres) of the painter's page, smoothly,
// then every landmark of a visible class strictly inside the part, its
// size and arrow length scaled with the map and none thinned out. The
// painter's state is restored. The part ends at the image's right and
// bottom edges, or at `end` when it is given (a page fitted to one part).
// Returns the symbols drawn.
int PrintMapPart(QPainter& p, const TPrintMapSource& source, const TPrinterGeometry& g, TPixel corner,
                 TPrintFactors factors, const TMapArea& area, std::optional<TPixel> end = std::nullopt);
// The same at scale 1:`scale` with the calibration's resolution.
int PrintMapPart(QPainter& p, const TPrintMapSource& source, const TPrinterGeometry& g, TPixel corner,
                 int scale, const TMapArea& area);

struct TPrintoutResult {
    int64_t Pages = 0;  // printed
    int64_t LandmarksDrawn = 0;
    bool Stopped = false;  // the progress callback asked to stop
};
// Called before each page with its number in printing order (from 1) and
// the page count; false stops after the pages printed so far.
using TPrintProgress = std::function<bool(int64_t page, int64_t pages)>;

// Prints every page of `plan` on `device` in one job: columns from left to
// right, each from top to bottom. `plan` must have no problem and be made
// for the device's geometry. Raises EKVLGeoMapError when the device cannot
// be painted on.
TPrintoutResult PrintMapPages(QPagedPaintDevice& device, const TPrintParams& params, const TPrintPlan& plan,
                              const TPrintMapSource& source, const TPrintProgress& progress = {});

}  // namespace velmora
