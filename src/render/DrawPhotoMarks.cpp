/*
 * Makes and draws photo mark icons. DrawnPhotoMark paints one circle icon, and DrawnPhotoMarks
 * pairs a normal and a selected one. DrawPhotoMarks centres an icon on each photo inside the map's
 * corners whose position converts. It returns the frame centres in photo order.
 */
#include "DrawPhotoMarks.h"

#include <QPainter>

namespace velmora {

QImage DrawnPhotoMark(bool selected, const QColor& rim, const QColor& inner) {
    QImage icon(kPhotoMarkSize, kPhotoMarkSize, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(rim, 1.5));
    p.setBrush(inner);
    if (selected) {
        // Selected marks are a 13-pixel circle with a white dot; normal ones are 9 pixels, both
        // centred in the 16-pixel icon.
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(6, 6, 4, 4));
    } else {
        p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    }
    return icon;
}

TPhotoMarks DrawnPhotoMarks(const QColor& rim, const QColor& inner) {
    return {DrawnPhotoMark(false, rim, inner), DrawnPhotoMark(true, rim, inner), 0};
}

std::vector<TPixel> DrawPhotoMarks(QPainter& p, const TCalibration& calibration, const TViewState& view,
                                   const std::vector<TPhotoPosition>& photos, const TPhotoMarks& marks) {
    std::vector<TPixel> centres;
    for (const TPhotoPosition& photo : photos) {
        // The corners test runs before conversion, so off-map photos are never converted.
        if (!InsideMapCorners(calibration.Data().Corners, photo.Lat, photo.Long)) continue;
        int x = 0, y = 0;
        if (!calibration.LatLongToPixel(photo.Lat, photo.Long, x, y)) continue;
        const TPixel s = ImageToScreen(view, {x, y});
        // Offsetting by half the size (16 / 2 = 8) centres the icon on the point.
        p.drawImage(QPoint(s.X - kPhotoMarkSize / 2, s.Y - kPhotoMarkSize / 2),
                    photo.Entry == marks.SelectedEntry ? marks.Selected : marks.Normal);
        centres.push_back(s);
    }
    return centres;
}

}  // namespace velmora
