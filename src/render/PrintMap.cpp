/*
 * Paints printouts on a paged device. PrinterGeometry turns the device's page layout into driver
 * figures. PrintMapPart draws one map part with its landmarks. PrintMapPages walks a plan's pages
 * column by column, drawing the titles above, the part, and the footnote and page number below.
 * The page texts are built once per job into a TPageTexts that references the parameters and
 * geometry. Each drawing step saves and restores the painter, so every page starts from the same
 * state.
 */
#include "PrintMap.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "KVL_Error.h"
#include "QtColours.h"

namespace velmora {

namespace {

int ToInt(int64_t v) {
    // Clamps a 64-bit device coordinate to the int range so that a landmark far off the page does
    // not wrap when passed to int drawing calls; 3000000000 becomes 2147483647.
    return static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Black on white with its top at `top`, its left at `left` device pixels.
void DrawTextAt(QPainter& p, int64_t left, int64_t top, const QString& text) {
    // drawText puts the baseline at y, so adding the ascent puts the text's top at `top`.
    p.drawText(QPointF(double(left), double(top + p.fontMetrics().ascent())), text);
}

void SetFontSize(QPainter& p, int points) {
    QFont font = p.font();
    font.setPointSize(points);
    p.setFont(font);
}

// Splits on '\n' and drops a trailing '\r', so CRLF text prints no stray character; an empty
// string gives no lines and a final newline adds no empty line.
std::vector<QString> TextLines(const std::string& text) {
    std::vector<QString> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(QString::fromStdString(line));
    }
    return lines;
}

struct TPageTexts {
    const TPrintParams& Params;
    const TPrinterGeometry& G;
    QString Title;
    std::vector<QString> SubTitle, Footnote;
};

// The title and sub-title above the map part, or the footnote and page number
// below it.
void DrawPageTexts(QPainter& p, const TPageTexts& t, bool above, int64_t page, int64_t pages) {
    const TPrintParams& prm = t.Params;
    p.save();
    p.setPen(Qt::black);
    p.setBackground(Qt::white);
    // Opaque mode paints a white box behind each string, so the text stays legible over the map.
    p.setBackgroundMode(Qt::OpaqueMode);
    const int64_t left = MmToDeviceX(t.G, prm.SideMargin);
    if (above) {
        SetFontSize(p, 16);
        const int64_t titleWidth = p.fontMetrics().horizontalAdvance(t.Title);
        // Centred on the paint rectangle's width: a 300-pixel title on a 4800-pixel page starts at
        // (4800 - 300) / 2 = 2250.
        DrawTextAt(p, (t.G.PageWidth - titleWidth) / 2, MmToDeviceY(t.G, prm.TitleTop), t.Title);
        SetFontSize(p, 10);
        for (size_t k = 0; k < t.SubTitle.size(); ++k)
            DrawTextAt(p, left, MmToDeviceY(t.G, prm.TitSpace + 5.5 * double(k)), t.SubTitle[k]);
        p.restore();
        return;
    }
    SetFontSize(p, 10);
    // Footnotes start 3 mm into the band of FootNoteHeight millimetres at the printable area's
    // bottom. The page number shares the first line's top, right-aligned to the side margin.
    const double footTop = t.G.VertSizeMm - prm.FootNoteHeight + 3;
    for (size_t k = 0; k < t.Footnote.size(); ++k)
        DrawTextAt(p, left, MmToDeviceY(t.G, footTop + 5.5 * double(k)), t.Footnote[k]);
    if (prm.PageNumbers) {
        const QString number = QString::fromStdString(PageNumberText(page, pages));
        const int64_t right = MmToDeviceX(t.G, t.G.HorzSizeMm - prm.SideMargin);
        DrawTextAt(p, right - p.fontMetrics().horizontalAdvance(number), MmToDeviceY(t.G, footTop), number);
    }
    p.restore();
}

}  // namespace

// The figures a printer driver reports, from Qt's page layout: the sheet is
// the layout's full rectangle, the printable area its paint rectangle (the
// margins are the offsets from the sheet's edge), the resolution the
// device's dots per inch, and the printable size in millimetres the paint
// rectangle measured in millimetres. The painter's origin is the paint
// rectangle's corner, as positions on a page are measured from there.
TPrinterGeometry PrinterGeometry(const QPagedPaintDevice& device) {
    const QPageLayout layout = device.pageLayout();
    const int dpi = device.logicalDpiX();
    const QRect full = layout.fullRectPixels(dpi), paint = layout.paintRectPixels(dpi);
    const QRectF paintMm = layout.paintRect(QPageLayout::Millimeter);
    TPrinterGeometry g;
    g.PhysWidth = full.width();
    g.PhysHeight = full.height();
    g.OffsetX = paint.left() - full.left();
    g.OffsetY = paint.top() - full.top();
    g.DpiX = dpi;
    g.DpiY = device.logicalDpiY();
    g.HorzSizeMm = paintMm.width();
    g.VertSizeMm = paintMm.height();
    g.PageWidth = paint.width();
    return g;
}

int PrintMapPart(QPainter& p, const TPrintMapSource& source, const TPrinterGeometry& g, TPixel corner,
                 TPrintFactors factors, const TMapArea& area, std::optional<TPixel> end) {
    // The image's bottom-right corner, cut back to `end` when one is given but never past the
    // image: an end of (5000, 3000) on a 4000 x 4000 image gives (4000, 3000).
    const TPixel limit =
        end ? TPixel{std::min(end->X, source.Image.width()), std::min(end->Y, source.Image.height())}
            : TPixel{source.Image.width(), source.Image.height()};
    const TMapPartGeometry part = MapPartGeometry(g, corner.X, corner.Y, factors, area, limit.X, limit.Y);
    // An empty part draws nothing, returns 0 and leaves the painter untouched.
    if (part.Empty()) return 0;
    p.save();
    // After the translation, the image and the landmark positions from PartX and PartY are
    // relative to the part's origin on the page.
    p.translate(double(part.OriginX), double(part.OriginY));
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRectF(0, 0, double(part.Dw), double(part.Dh)), source.Image,
                QRectF(part.X0, part.Y0, part.X1 - part.X0, part.Y1 - part.Y0));
    int drawn = 0;
    if (source.Landmarks) {
        p.setRenderHint(QPainter::Antialiasing, false);
        for (const TLandMark& m : source.Landmarks->Items()) {
            int px = 0, py = 0;
            // Landmarks of hidden classes, and those the calibration cannot turn into a pixel, are
            // skipped before the hook sees them.
            if (!source.Landmarks->ClassVisible(m.SymbolNr) ||
                !source.Calibration.LatLongToPixel(m.Latitude, m.Longitude, px, py))
                continue;
            const int64_t x = part.PartX(px), y = part.PartY(py);
            // The hook is offered the point before the inside test, so it also sees landmarks
            // outside the part; when it returns true, no symbol is drawn and the landmark is not
            // counted.
            if (source.OnDrawLandmark && source.OnDrawLandmark(p, {ToInt(x), ToInt(y)}, m)) continue;
            if (!part.Inside(x, y)) continue;
            // Size and arrow length are in image pixels, scaled by the horizontal factor and
            // rounded: size 12 at 0.5 device pixels per image pixel draws at 6.
            DrawSymbol(p, int(x), int(y), m.Element, ToQColor(uint32_t(m.ColorFg)),
                       ToQColor(uint32_t(m.ColorBg)), ToInt(std::llround(m.Size * factors.X)), m.Dir,
                       ToInt(std::llround(m.Leng * factors.X)), m.Transp);
            ++drawn;
        }
    }
    p.restore();
    return drawn;
}

int PrintMapPart(QPainter& p, const TPrintMapSource& source, const TPrinterGeometry& g, TPixel corner,
                 int scale, const TMapArea& area) {
    // Derives the factors from the calibration's resolution, the scale and the device geometry,
    // and draws to the image's edges without an `end`.
    return PrintMapPart(p, source, g, corner, ScaleFactors(source.Calibration.Data().Resolution, scale, g),
                        area);
}

TPrintoutResult PrintMapPages(QPagedPaintDevice& device, const TPrintParams& params, const TPrintPlan& plan,
                              const TPrintMapSource& source, const TPrintProgress& progress) {
    TPrintoutResult result;
    // A plan with a problem prints nothing: the result has zero pages and painting never begins on
    // the device.
    if (plan.Problem != ppNone) return result;
    const TPrinterGeometry g = PrinterGeometry(device);
    const TPageTexts texts{params, g, QString::fromStdString(PrintedTitle(params.Title, source.MapName)),
                           TextLines(params.SubTitle), TextLines(params.Footnote)};
    // A fitted page shows the part asked for; pages to scale show as much as
    // their map area holds.
    const std::optional<TPixel> end =
        plan.Fitted ? std::optional<TPixel>(TPixel{plan.Source.Right, plan.Source.Bottom}) : std::nullopt;
    QPainter p;
    if (!p.begin(&device)) throw EKVLGeoMapError("the printer cannot be painted on");
    // Columns are outer and rows inner. The outer test on Stopped ends both loops after the inner
    // break.
    for (int64_t i = 1; i <= plan.Across && !result.Stopped; ++i) {
        for (int64_t j = 1; j <= plan.Down; ++j) {
            // Asked before each page with the number that page would get, so a refusal leaves only
            // whole pages printed.
            if (progress && !progress(result.Pages + 1, plan.Pages())) {
                result.Stopped = true;
                break;
            }
            // The first page is the device's current one; each later page needs newPage before it
            // is painted.
            if (result.Pages > 0) device.newPage();
            DrawPageTexts(p, texts, true, plan.PageNumber(i, j), plan.Pages());
            result.LandmarksDrawn +=
                PrintMapPart(p, source, g, {plan.CornerX(i), plan.CornerY(j)}, plan.Factors, plan.Area, end);
            DrawPageTexts(p, texts, false, plan.PageNumber(i, j), plan.Pages());
            ++result.Pages;
        }
    }
    p.end();
    return result;
}

}  // namespace velmora
