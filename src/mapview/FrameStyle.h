#pragma once
// The frame styles of the suite's controls (map view, slide strips): a one
// pixel black outline, or two-pixel 3D frames in grey, silver, white and
// black.
#include <QPainter>
#include <QRect>

namespace velmora {

enum TFrameStyle { fsNone, fsSimple, fsLowered, fsRaised, fsEmbossed, fsEngraved };

// Draws `style` just inside `rect`.
void DrawFrameStyle(QPainter& p, const QRect& rect, TFrameStyle style);

}  // namespace velmora
