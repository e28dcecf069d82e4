#include "DrawGraticule.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <charconv>
#include <cmath>
#include <vector>

namespace velmora {
namespace {

QPoint Q(TPixel p) {
    return {p.X, p.Y};
}

void Diamond(QPainter& p, QPoint c, int r) {
    const QPoint pts[4] = {{c.x() - r, c.y()}, {c.x(), c.y() - r}, {c.x() + r, c.y()}, {c.x(), c.y() + r}};
    p.drawPolygon(pts, 4);
}

// Where a line enters the frame: a parallel at its leftmost vertex inside,
// named above the line; a meridian at its topmost, named below the edge.
// Dense lines would write their labels over each other: a label that would
// touch one already drawn is left out.
void DrawLabel(QPainter& p, const QPolygon& line, TGratKind kind, QSize size, const QString& text,
               std::vector<QRect>& taken) {
    const QRect frame(QPoint(0, 0), size);
    const QPoint* entry = nullptr;
    for (const QPoint& v : line) {
        if (!frame.contains(v)) continue;
        if (!entry || (kind == gkParallel ? v.x() < entry->x() : v.y() < entry->y())) entry = &v;
    }
    if (!entry) return;
    const QFontMetrics metrics = p.fontMetrics();
    const QPoint at = *entry + QPoint(3, kind == gkParallel ? -3 : metrics.ascent() + 3);
    const QRect box = metrics.boundingRect(text).translated(at).adjusted(-2, 0, 2, 0);
    for (const QRect& other : taken)
        if (other.intersects(box)) return;
    taken.push_back(box);
    p.drawText(at, text);
}

}  // namespace

std::string GraticuleLabel(TGratKind kind, double value) {
    // Lines are found by adding steps, so 47 may arrive as 46.99999999.
    const double rounded = std::round(value * 1e4) / 1e4;
    // to_chars: a "." whatever locale the program runs in.
    char text[400];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, std::fabs(rounded), std::chars_format::fixed, 4);
    if (error != std::errc()) return "?";
    std::string label(text, end);
    label.erase(label.find_last_not_of('0') + 1);
    if (label.back() == '.') label.pop_back();
    label += "\u00B0";
    if (rounded != 0) label += kind == gkParallel ? (rounded > 0 ? "N" : "S") : (rounded > 0 ? "E" : "W");
    return label;
}

void DrawGraticuleLines(QPainter& p, const TCalibration& calibration, const TViewState& view, QSize size,
                        double gratLineDist, const QColor& colour, bool labels) {
    p.setPen(QPen(colour, 1));
    const TPixel from = ScreenToImage(view, {0, 0});
    const TPixel to = ScreenToImage(view, {size.width(), size.height()});
    std::vector<QRect> taken;
    for (const TGraticuleLine& line : calibration.LabelledGraticuleLines(gratLineDist, from, to)) {
        QPolygon poly;
        poly.reserve(static_cast<int>(line.Points.size()));
        for (TPixel v : line.Points) poly << Q(ImageToScreen(view, v));
        p.drawPolyline(poly);
        if (labels)
            DrawLabel(p, poly, line.Kind, size, QString::fromStdString(GraticuleLabel(line.Kind, line.Value)),
                      taken);
    }
}

void DrawCalibrationMarkers(QPainter& p, const TCalibration& calibration, const TViewState& view,
                            const QColor& colour) {
    p.setBrush(Qt::NoBrush);
    for (TPixel m : calibration.MarkerPoints()) {
        const QPoint c = Q(ImageToScreen(view, m));
        p.setPen(QPen(colour, 1));
        p.drawLine(c.x() - 8, c.y(), c.x() + 8, c.y());
        p.drawLine(c.x(), c.y() - 8, c.x(), c.y() + 8);
        Diamond(p, c, 8);
        Diamond(p, c, 10);
        p.setPen(QPen(Qt::white, 1));
        Diamond(p, c, 9);
    }
}

}  // namespace velmora
