/*
 * Draws the view's part of a map image into a frame in one of two ways. It either scales the
 * source window on every draw, or copies from an image that ScaleMapImage scaled once. Both read
 * the view's pan (image pixels) and magnification and round with RoundEven. DrawScaledMapImage
 * needs a copy scaled at the view's current magnification.
 */
#include "DrawMapImage.h"

#include <QPainter>
#include <algorithm>

namespace velmora {

void DrawMapImage(QPainter& p, const QImage& image, const TViewState& view, QSize size, bool smooth) {
    const double mag = view.Magnification;
    // The window's far edge in image pixels: an 800-pixel frame at magnification 2 with pan 100
    // ends at 500.
    const int x2 = RoundEven(size.width() / mag + view.PanX), y2 = RoundEven(size.height() / mag + view.PanY);
    const QRectF source(view.PanX, view.PanY, x2 - view.PanX, y2 - view.PanY);
    const bool wasSmooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    p.drawImage(QRectF(0, 0, size.width(), size.height()), image, source);
    // Restores the caller's hint so the painter leaves as it came.
    p.setRenderHint(QPainter::SmoothPixmapTransform, wasSmooth);
}

QImage ScaleMapImage(const QImage& image, double magnification, bool smooth) {
    const int w = std::max(1, RoundEven(image.width() * magnification));
    const int h = std::max(1, RoundEven(image.height() * magnification));
    QImage scaled =
        image.scaled(w, h, Qt::IgnoreAspectRatio, smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
    // The cached copy is RGB32 whatever format the source had.
    if (scaled.format() != QImage::Format_RGB32) scaled.convertTo(QImage::Format_RGB32);
    return scaled;
}

void DrawScaledMapImage(QPainter& p, const QImage& scaled, const TViewState& view, QSize size) {
    const double mag = view.Magnification;
    const QRect source(RoundEven(mag * view.PanX), RoundEven(mag * view.PanY), size.width(), size.height());
    // Only the overlap is copied, shifted by its offset, so a pan beyond the scaled image leaves
    // the rest untouched.
    const QRect inside = source.intersected(scaled.rect());
    if (!inside.isEmpty()) p.drawImage(inside.topLeft() - source.topLeft(), scaled, inside);
}

}  // namespace velmora
