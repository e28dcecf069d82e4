/*
 * Draws landmark symbols with QPainter. DrawSymbol dispatches on the element to helpers for
 * squares, crosses, arrows and polygons, each placed on whole pixels. DrawLandmarkSymbol and
 * DrawSymbolDefinition pass it a landmark's or symbol definition's colours, size, direction,
 * length and transparency. Directions arrive in degrees clockwise from up and become radians.
 * Polar turns them into screen points, where y grows downward.
 */
#include "DrawSymbol.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "QtColours.h"

namespace velmora {

namespace {

constexpr double kDegree = std::numbers::pi / 180;

// The point at distance r and angle phi (radians, clockwise from up).
QPoint Polar(int x, int y, double r, double phi) {
    // Screen y grows downward, so the cosine is subtracted: r 10 at 90 degrees gives (x + 10, y).
    return {x + static_cast<int>(std::lround(r * std::sin(phi))), y - static_cast<int>(std::lround(r * std::cos(phi)))};
}

void Shape(QPainter& p, const QPolygon& points, const QColor& line, const QColor& fill, bool transparent) {
    p.setPen(QPen(line, 1));
    p.setBrush(transparent ? QBrush(Qt::NoBrush) : QBrush(fill));
    p.drawPolygon(points);
}

// Squares cover x - s .. x + s - 1, as the file's rectangles always did.
void Square(QPainter& p, int x, int y, int s, const QColor& line, const QColor& fill, bool transparent) {
    if (transparent) {
        p.setPen(QPen(line, 1));
        p.setBrush(Qt::NoBrush);
        // With antialiasing off, a 1-pixel outline of width 2s - 1 covers x - s .. x + s - 1, the
        // same span as the 2s fill. For s 3 both cover x - 3 .. x + 2.
        p.drawRect(QRect(x - s, y - s, 2 * s - 1, 2 * s - 1));
    } else {
        p.fillRect(QRect(x - s, y - s, 2 * s, 2 * s), fill);
    }
}

void Cross(QPainter& p, int x, int y, int s, const QColor& line, const QColor& fill, bool transparent) {
    if (!transparent) {  // a rim of the fill colour one pixel around the lines
        // The vertical bar is 3 wide and 2s + 3 tall, from y - s - 1 to y + s + 1, one pixel
        // beyond the line on each side.
        p.fillRect(QRect(x - 1, y - s - 1, 3, 2 * s + 3), fill);
        p.fillRect(QRect(x - s - 1, y - 1, 2 * s + 3, 3), fill);
    }
    p.setPen(QPen(line, 1));
    p.drawLine(x, y - s, x, y + s);
    p.drawLine(x - s, y, x + s, y);
}

void Arrow(QPainter& p, int x, int y, bool from, double theta, int s, int length, const QColor& line,
           const QColor& fill, bool transparent) {
    const QPoint centre(x, y), end = Polar(x, y, length, theta);
    QPoint tip, a, b;
    // A from-arrow has its head at the far end. The wings are pulled back from the tip along theta
    // plus and minus 20 degrees; the negated y term points them back toward the centre.
    if (from) {
        tip = end;
        a = tip - QPoint(static_cast<int>(std::lround(s * std::sin(theta + 20 * kDegree))),
                         -static_cast<int>(std::lround(s * std::cos(theta + 20 * kDegree))));
        b = tip - QPoint(static_cast<int>(std::lround(s * std::sin(theta - 20 * kDegree))),
                         -static_cast<int>(std::lround(s * std::cos(theta - 20 * kDegree))));
    } else {
        // A to-arrow points at the centre, with its wings s pixels out toward the far end.
        tip = centre;
        a = Polar(x, y, s, theta + 20 * kDegree);
        b = Polar(x, y, s, theta - 20 * kDegree);
    }
    p.setPen(QPen(line, 1));
    p.drawLine(from ? centre : end, from ? end : centre);
    if (transparent) {
        p.drawLine(tip, a);
        p.drawLine(tip, b);
    } else {
        // The filled head reuses Shape with the fill colour and a line-coloured rim.
        Shape(p, QPolygon({tip, a, b}), line, fill, false);
    }
}

}  // namespace

void DrawSymbol(QPainter& p, int x, int y, int element, const QColor& line, const QColor& fill, int size,
                int direction, int length, bool transparent) {
    const int s = size;
    const double theta = direction * kDegree;
    switch (element) {
    case seCross: Cross(p, x, y, s, line, fill, transparent); break;
    case seSquare: Square(p, x, y, s, line, fill, transparent); break;
    case seTriangle:
        // Three vertices 120 degrees apart, the first pointing along the direction.
        Shape(p, QPolygon({Polar(x, y, s, theta), Polar(x, y, s, theta + 120 * kDegree), Polar(x, y, s, theta - 120 * kDegree)}),
              line, fill, transparent);
        break;
    case seCircle:
        p.setPen(QPen(line, 1));
        p.setBrush(transparent ? QBrush(Qt::NoBrush) : QBrush(fill));
        // The ellipse uses the same 2s - 1 box as the square outline, so circles and squares cover
        // the same span.
        p.drawEllipse(QRect(x - s, y - s, 2 * s - 1, 2 * s - 1));
        break;
    case seArrowFrom:
    case seArrowTo: Arrow(p, x, y, element == seArrowFrom, theta, s, length, line, fill, transparent); break;
    case seCrossBox:
        Square(p, x, y, s, line, fill, transparent);
        p.setPen(QPen(line, 1));
        // The diagonals run between the square's corner pixels, x - s to x + s - 1.
        p.drawLine(x - s, y - s, x + s - 1, y + s - 1);
        p.drawLine(x - s, y + s - 1, x + s - 1, y - s);
        break;
    case seSpade:
        Shape(p, QPolygon({QPoint(x, y - s), QPoint(x + s, y), QPoint(x, y + s), QPoint(x - s, y)}), line, fill,
              transparent);
        break;
    case seUserDefined: break;  // the application draws it in its hook
    // Unknown elements get a fixed 4-pixel cross in the line colour, whatever the size.
    default:
        p.setPen(QPen(line, 1));
        p.drawLine(x - 4, y, x + 4, y);
        p.drawLine(x, y - 4, x, y + 4);
        break;
    }
}

void DrawLandmarkSymbol(QPainter& p, TPixel at, const TLandMark& m) {
    // The landmark's stored colour values go through ToQColor; direction, length and transparency
    // pass through unchanged.
    DrawSymbol(p, at.X, at.Y, m.Element, ToQColor(uint32_t(m.ColorFg)), ToQColor(uint32_t(m.ColorBg)), m.Size, m.Dir,
               m.Leng, m.Transp);
}

void DrawSymbolDefinition(QPainter& p, TPixel at, const TLMSymbol& s) {
    DrawSymbol(p, at.X, at.Y, s.Element, ToQColor(uint32_t(s.ColorFg)), ToQColor(uint32_t(s.ColorBg)), s.Size, s.Dir,
               s.Leng, s.Transp);
}

}  // namespace velmora
