#pragma once
// Landmark symbols: one shape drawn at a point, and a landmark table drawn
// over a frame with random thinning. Shared by the map view, the symbol
// dialog, map pictures and printouts.
#include <QColor>
#include <QSize>
#include <cstdint>
#include <functional>
#include <random>

#include "Calibration.h"
#include "Landmarks.h"
#include "MapViewMath.h"

class QPainter;

namespace velmora {

// One symbol centred on (x, y): `element` a TSymbolElement (other values
// draw a small cross in the line colour, seUserDefined nothing), `size` the
// half size and `length` the arrow length in pixels, `direction` in degrees
// clockwise from north; `transparent` draws outlines only. Sets the
// painter's pen and brush; shapes are pixel-exact with antialiasing off,
// as a new painter has it.
void DrawSymbol(QPainter& p, int x, int y, int element, const QColor& line, const QColor& fill, int size,
                int direction, int length, bool transparent);
// The same with a landmark's own look.
void DrawLandmarkSymbol(QPainter& p, TPixel at, const TLandMark& landmark);
// A symbol definition's look.
void DrawSymbolDefinition(QPainter& p, TPixel at, const TLMSymbol& symbol);

// Called for each landmark about to be drawn, with its frame point; true
// means the caller drew it and the symbol is left out.
using TDrawLandmarkHook = std::function<bool(QPainter& p, TPixel at, const TLandMark& landmark)>;

struct TLandmarkFrame {
    const TCalibration& Calibration;
    TViewState View;
    QSize Size;  // frame pixels
};

// The number of landmarks of visible classes strictly inside the
// quadrilateral of the frame corners' geographic positions (every visible
// one when a corner does not convert).
int LandmarksInFrame(const TLandmarkTable& table, const TLandmarkFrame& frame);

// Draws the table in table order, skipping invisible classes and positions
// that do not convert; a landmark's symbol is drawn when its point lies
// strictly inside the frame. Above the table's limit of landmarks in the
// frame each is drawn with probability limit / count, a fresh draw of `rng`
// per landmark. Returns the number of symbols drawn.
int DrawLandmarks(QPainter& p, const TLandmarkTable& table, const TLandmarkFrame& frame, std::mt19937& rng,
                  const TDrawLandmarkHook& hook = {});

struct THighlightLook {
    QColor Line{0, 0, 255};
    QColor Fill{255, 255, 0};
    bool Transparent = false;
};
// The highlighted landmark in the highlight colours (its own shape, size,
// direction and length), when there is one, its class is visible and it
// converts. True when it was drawn.
bool DrawHighlightedLandmark(QPainter& p, const TLandmarkTable& table, const TLandmarkFrame& frame,
                             const THighlightLook& look, const TDrawLandmarkHook& hook = {});

}  // namespace velmora
