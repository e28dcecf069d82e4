/*
 * Paints album pictures from a stored map image: a cutout around one position at a chosen scale,
 * an overview that fits many positions, a plain notice picture, and one line of band text. Both
 * map pictures work the same way. They pick a source window in image pixels with WindowStart, draw
 * it smoothly scaled onto a grey RGB32 canvas, then place markers at image points mapped through
 * that window and scale. Each map picture first checks that the map has an image.
 */
#include "AlbumMapPicture.h"

#include <QFont>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>

#include "DrawSymbol.h"

namespace velmora {
namespace {

// The source window along one axis: `length` image pixels centred on
// `centre`, moved inside [0, extent] when it fits, else centred on it.
double WindowStart(double centre, double length, double extent) {
    // A window at least as long as the image gets a negative start so the image sits centred:
    // extent 400, length 500 gives -50, reaching 50 pixels past each side.
    if (length >= extent) return (extent - length) / 2;
    // Here length < extent, so the clamp bounds are ordered. Centre 30, length 100, extent 400
    // gives 30 - 50 = -20, clamped to 0.
    return std::clamp(centre - length / 2, 0.0, extent - length);
}

// Mid grey shows wherever the drawn map image does not cover the picture.
QImage Canvas(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    return image;
}

void DrawMarker(QPainter& p, QPointF at, const TMarkerLook& look) {
    // Antialiasing goes off because DrawSymbol's shapes are pixel-exact only without it. The point
    // is rounded to a whole pixel.
    p.setRenderHint(QPainter::Antialiasing, false);
    DrawSymbol(p, static_cast<int>(std::lround(at.x())), static_cast<int>(std::lround(at.y())), look.Symbol,
               look.Line, look.Fill, kAlbumMarkerHalfSize, 0, 0, false);
}

void RequireImage(const TRenderMap& map) {
    if (map.Image.isNull())
        throw EKVLGeoMapError("the map has no image to paint an album picture from");
}

}  // namespace

QImage PaintMapCutout(const TRenderMap& map, TLatLong position, double scale, QSize size, const TMarkerLook& look) {
    RequireImage(map);
    double x = map.Image.width() / 2.0, y = map.Image.height() / 2.0;
    const bool converts = map.Calibration.LatLongToImage(position.Lat, position.Long, x, y);
    // A failed conversion falls back to the image centre, whatever LatLongToImage left in x and y;
    // `converts` also suppresses the marker below.
    if (!converts) x = map.Image.width() / 2.0, y = map.Image.height() / 2.0;
    // The window size in image pixels: a 400x300 picture at scale 2 covers 200x150 image pixels.
    const double w = size.width() / scale, h = size.height() / scale;
    const QRectF source(WindowStart(x, w, map.Image.width()), WindowStart(y, h, map.Image.height()), w, h);
    QImage picture = Canvas(size);
    QPainter p(&picture);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), map.Image, source);
    // Maps the image point back into picture pixels: x 500, window left 400, scale 2 puts the
    // marker at 200.
    if (converts) DrawMarker(p, QPointF((x - source.left()) * scale, (y - source.top()) * scale), look);
    return picture;
}

TOverviewPicture PaintMapOverview(const TRenderMap& map, const std::vector<TLatLong>& positions, QSize size,
                                  const TMarkerLook& look) {
    RequireImage(map);
    const QRectF whole(0, 0, map.Image.width(), map.Image.height());
    std::vector<std::optional<QPointF>> points;
    // The bounds start inverted (left at the image's right edge, right at 0), so the first
    // accepted point sets all four. With no accepted point, right < left stays true and the whole
    // image is used.
    double left = whole.right(), top = whole.bottom(), right = 0, bottom = 0;
    for (const TLatLong& pos : positions) {
        double x = 0, y = 0;
        // Only points that convert and lie inside the image widen the box. Others get an empty
        // slot so that points, and later Marks, stay aligned with positions.
        if (map.Calibration.LatLongToImage(pos.Lat, pos.Long, x, y) && whole.contains(x, y)) {
            points.emplace_back(QPointF(x, y));
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        } else {
            points.emplace_back();
        }
    }
    QRectF box = right >= left ? QRectF(QPointF(left, top), QPointF(right, bottom)) : whole;
    // A margin so that markers at the edge stay whole, and a floor so that a
    // single photo still shows its surroundings.
    const double margin = std::max({box.width(), box.height(), 200.0}) * 0.15;
    // A single photo gives a 0x0 box, so the margin is 200 * 0.15 = 30 and the box becomes 60x60.
    box.adjust(-margin, -margin, margin, margin);
    const double aspect = double(size.width()) / size.height();
    // At most twice the image's own resolution: more only blurs.
    double w = std::max({box.width(), box.height() * aspect, size.width() / 2.0}), h = w / aspect;
    const QPointF c = box.center();
    // For a 400x300 picture and a 60x60 box, w = max(60, 80, 200) = 200 and h = 150. The window is
    // centred on the box and shifted into the image.
    const QRectF source(WindowStart(c.x(), w, whole.width()), WindowStart(c.y(), h, whole.height()), w, h);
    // One scale serves both axes because h was derived as w / aspect; in the example it is 400 /
    // 200 = 2.
    const double scale = size.width() / w;
    TOverviewPicture out;
    out.Image = Canvas(size);
    QPainter p(&out.Image);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), map.Image, source);
    for (const auto& point : points) {
        // An empty mark keeps the slot of a position that lies off the map.
        if (!point) {
            out.Marks.emplace_back();
            continue;
        }
        const QPointF at((point->x() - source.left()) * scale, (point->y() - source.top()) * scale);
        DrawMarker(p, at, look);
        out.Marks.emplace_back(at);
    }
    return out;
}

QImage PaintPictureNotice(QSize size, const std::string& text) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(224, 224, 224));
    QPainter p(&picture);
    p.setPen(Qt::black);
    // Word wrap lets long text break onto several centred lines within the picture.
    p.drawText(picture.rect(), Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(text));
    return picture;
}

void DrawBandText(QImage& image, int left, int top, int height, const std::string& text) {
    QPainter p(&image);
    QFont font = p.font();
    // The font fills the band less 5 pixels, at least 6: a 20-pixel band gets a 15-pixel font.
    font.setPixelSize(std::max(6, height - 5));
    p.setFont(font);
    p.setPen(Qt::black);
    // The clip keeps glyphs that overhang the font size from painting outside the band's rows.
    p.setClipRect(QRect(0, top, image.width(), height));
    p.drawText(QRect(left, top, image.width() - left, height), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(text));
}

}  // namespace velmora
