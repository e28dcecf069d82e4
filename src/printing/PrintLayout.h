#pragma once
// The arithmetic of a map printout: the printer's page geometry, the
// printed size of a map part at a scale, the grid of pages with their
// source corners and numbers, the map part of one page, and the questions
// asked before a printout. No Qt; src/render paints what this plans.
#include <cstdint>
#include <optional>
#include <string>

#include "PrintParams.h"

namespace velmora {

class IPrompt;
class TBabelfish2000;

// The printer's figures, in device pixels unless stated otherwise. Their
// names follow the device capabilities that printer drivers report; render's
// PrinterGeometry fills them from a Qt page layout.
struct TPrinterGeometry {
    int64_t PhysWidth = 0, PhysHeight = 0;  // the whole sheet
    int64_t OffsetX = 0, OffsetY = 0;       // printable area from the sheet's edge
    int DpiX = 0, DpiY = 0;                 // device pixels per inch
    double HorzSizeMm = 0, VertSizeMm = 0;  // printable area
    int64_t PageWidth = 0;                  // printable width
};

// Millimetres to device pixels across and down: round(mm * dpi / 25.4).
int64_t MmToDeviceX(const TPrinterGeometry& g, double mm);
int64_t MmToDeviceY(const TPrinterGeometry& g, double mm);

// Device pixels per map image pixel across and down.
struct TPrintFactors {
    double X = 0, Y = 0;
};
// At scale 1:`scale` with `resolution` metres of ground per image pixel:
// resolution / 0.0254 * dpi / scale, formed in this order.
TPrintFactors ScaleFactors(double resolution, int scale, const TPrinterGeometry& g);

// The printed size in device pixels of `width` x `height` image pixels:
// round(width * factor), round(height * factor).
void CalcPrintSize(int64_t width, int64_t height, TPrintFactors factors, int64_t& printedWidth,
                   int64_t& printedHeight);

// A rectangle in image pixels: left, top inclusive, right, bottom exclusive.
struct TImageRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

// The map area of a page in whole millimetres from the printable area's
// top-left corner.
struct TMapArea {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};
TMapArea MapAreaOf(const TPrintParams& params, const TPrinterGeometry& g);

enum TPrintProblem {
    ppNone,
    ppNoResolution,  // the map's resolution is 0: no scale can be printed
    ppBadScale,      // the scale denominator is not above 0
    ppNoRoom,        // no map area or no usable width or height after the overlap
    ppEmptySource,   // the map part to print holds no pixel of the image
};

struct TPrintPlan {
    TPrintProblem Problem = ppNone;
    bool Fitted = false;  // fitted to one page instead of printed to scale
    int Scale = 0;        // the scale denominator; 0 when fitted
    TImageRect Source;
    TMapArea Area;
    TPrintFactors Factors;
    int64_t Width = 0, Height = 0;     // the source printed, device pixels
    int64_t UsableX = 0, UsableY = 0;  // map area less the overlap, device pixels
    int64_t Across = 0, Down = 0;      // pages
    int StepX = 0, StepY = 0;          // image pixels from one page's corner to the next

    int64_t Pages() const { return Across * Down; }
    // The source corner of page column i and row j, both from 1.
    int CornerX(int64_t i) const { return Source.Left + static_cast<int>(i - 1) * StepX; }
    int CornerY(int64_t j) const { return Source.Top + static_cast<int>(j - 1) * StepY; }
    // Pages are numbered down each column before the next column.
    int64_t PageNumber(int64_t i, int64_t j) const { return (i - 1) * Down + j; }
};

// Plans the printout of `source` (clipped to the image of `imageWidth` x
// `imageHeight`) at the parameters' scale, or fitted to one page. Pages
// across: printed width div usable width + 1, where the usable width is the
// map area's less the overlap, so that neighbouring pages share at least the
// overlap; likewise down.
TPrintPlan PlanPrintout(const TPrintParams& params, TImageRect source, int imageWidth, int imageHeight,
                        double resolution, const TPrinterGeometry& g, bool fit);

// The questions before printing, through `prompt`: a map without resolution
// offers "fit to page" (MSG_PRINT_NORESOLUTION, Yes and Cancel); a bad scale,
// no room or an empty part is reported (MSG_PRINT_BADSCALE, MSG_PRINT_NOROOM,
// MSG_PRINT_EMPTYPART). `fit` plans a fitted page without asking. Nothing:
// print nothing.
std::optional<TPrintPlan> AskPrintPlan(IPrompt& prompt, TBabelfish2000& bf, const TPrintParams& params,
                                       TImageRect source, int imageWidth, int imageHeight, double resolution,
                                       const TPrinterGeometry& g, bool fit);
// A plan of several pages is confirmed (MSG_SEVERALMAPPARTS with the pages
// across, down and in all; Yes and Cancel); true to print.
bool ConfirmPrintPages(IPrompt& prompt, TBabelfish2000& bf, const TPrintPlan& plan);
// Both in turn.
std::optional<TPrintPlan> AskPrintout(IPrompt& prompt, TBabelfish2000& bf, const TPrintParams& params,
                                      TImageRect source, int imageWidth, int imageHeight, double resolution,
                                      const TPrinterGeometry& g, bool fit);

// What one page's map part draws: the image rectangle (X0, Y0)-(X1, Y1)
// stretched onto (0, 0)-(Dw, Dh) device pixels from the map area's corner
// (OriginX, OriginY). Near the image's right or bottom edge the part ends
// there and the rest of the map area stays white. Empty when X1 <= X0 or
// Y1 <= Y0.
struct TMapPartGeometry {
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    int64_t Dw = 0, Dh = 0;
    int64_t OriginX = 0, OriginY = 0;
    bool Empty() const { return X1 <= X0 || Y1 <= Y0; }
    // A landmark's image pixel on the part: round(Dw / (X1 - X0) * (px - X0)).
    int64_t PartX(int px) const;
    int64_t PartY(int py) const;
    // Strictly inside: a landmark on the edge is not drawn.
    bool Inside(int64_t x, int64_t y) const { return x > 0 && x < Dw && y > 0 && y < Dh; }
};
TMapPartGeometry MapPartGeometry(const TPrinterGeometry& g, int x0, int y0, TPrintFactors factors,
                                 const TMapArea& area, int imageWidth, int imageHeight);

// The printed title: every "<%MAPTITLE%>" replaced by the map's name.
std::string PrintedTitle(const std::string& title, const std::string& mapName);
// "3 [6]".
std::string PageNumberText(int64_t page, int64_t pages);

}  // namespace velmora
