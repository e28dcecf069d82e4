#include "DrawGraticule.h"

#include <QPainter>
#include <QPolygon>
#include <cmath>
#include <cstdio>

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
void DrawLabel(QPainter& p, const QPolygon& line, TGratKind kind, QSize size, const QString& text) {
    const QRect frame(QPoint(0, 0), size);
    const QPoint* entry = nullptr;
    for (const QPoint& v : line) {
        if (!frame.contains(v)) continue;
        if (!entry || (kind == gkParallel ? v.x() < entry->x() : v.y() < entry->y())) entry = &v;
    }
    if (!entry) return;
    const int below = kind == gkParallel ? -3 : p.fontMetrics().ascent() + 3;
    p.drawText(*entry + QPoint(3, below), text);
}

}  // namespace

std::string GraticuleLabel(TGratKind kind, double value) {
    // Lines are found by adding steps, so 47 may arrive as 46.99999999.
    const double rounded = std::round(value * 1e4) / 1e4;
    char text[40];
    std::snprintf(text, sizeof text, "%.4f", std::fabs(rounded));
    std::string label = text;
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
    for (const TGraticuleLine& line : calibration.LabelledGraticuleLines(gratLineDist, from, to)) {
        QPolygon poly;
        poly.reserve(static_cast<int>(line.Points.size()));
        for (TPixel v : line.Points) poly << Q(ImageToScreen(view, v));
        p.drawPolyline(poly);
        if (labels)
            DrawLabel(p, poly, line.Kind, size,
                      QString::fromStdString(GraticuleLabel(line.Kind, line.Value)));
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
