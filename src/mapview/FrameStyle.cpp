/*
 * Draws the frame styles inside a rectangle, as a plain outline or as two nested one-pixel bevels.
 */
#include "FrameStyle.h"

namespace velmora {

void DrawFrameStyle(QPainter& p, const QRect& rect, TFrameStyle style) {
    const QColor grey(128, 128, 128), silver(192, 192, 192), white(255, 255, 255), black(0, 0, 0);
    p.save();
    p.setBrush(Qt::NoBrush);
    // Each ring colours its left and top edges with the first colour and its right and bottom
    // edges with the second; right() and bottom() are the last pixels inside.
    const auto bevel = [&](int inset, const QColor& topLeft, const QColor& bottomRight) {
        const int l = rect.left() + inset, t = rect.top() + inset;
        const int r = rect.right() - inset, b = rect.bottom() - inset;
        p.setPen(topLeft);
        p.drawLine(l, b, l, t);
        p.drawLine(l, t, r, t);
        p.setPen(bottomRight);
        p.drawLine(r, t, r, b);
        p.drawLine(r, b, l, b);
    };
    switch (style) {
    case fsNone: break;
    case fsSimple:
        p.setPen(black);
        // Shrunk by one because a one-pixel pen outline covers width plus one pixels.
        p.drawRect(rect.adjusted(0, 0, -1, -1));
        break;
    case fsLowered: bevel(0, grey, white); bevel(1, black, silver); break;
    case fsRaised: bevel(0, silver, black); bevel(1, white, grey); break;
    case fsEmbossed: bevel(0, white, grey); bevel(1, grey, white); break;
    case fsEngraved: bevel(0, grey, white); bevel(1, white, grey); break;
    }
    p.restore();
}

}  // namespace velmora
