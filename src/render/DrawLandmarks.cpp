#include <QPainter>
#include <algorithm>
#include <bit>
#include <vector>
#include <optional>

#include "DrawSymbol.h"

namespace velmora {

namespace {

// The geographic positions of the frame's corners in the order of the map
// corners (top-left, bottom-left, bottom-right, top-right); none when one
// does not convert.
std::optional<std::array<TLatLong, 4>> FrameCorners(const TLandmarkFrame& frame) {
    const int w = frame.Size.width(), h = frame.Size.height();
    const std::array<TPixel, 4> screen{{{0, 0}, {0, h}, {w, h}, {w, 0}}};
    std::array<TLatLong, 4> corners{};
    for (size_t i = 0; i < 4; ++i) {
        const TPixel image = ScreenToImage(frame.View, screen[i]);
        bool validLat = false, validLong = false;
        corners[i].Lat = frame.Calibration.PixelToLat(image.X, image.Y, validLat);
        corners[i].Long = frame.Calibration.PixelToLong(image.X, image.Y, validLong);
        if (!validLat || !validLong) return std::nullopt;
    }
    return corners;
}

// A box around the frame's corners, wide enough for the curvature of any
// calibration across one frame: landmarks outside it cannot reach the frame.
struct TNearBox {
    bool Bounded = false;
    double LowLat = -1e300, HighLat = 1e300, LowLong = -1e300, HighLong = 1e300;
    bool Holds(const TLandMark& m) const {
        return m.Latitude >= LowLat && m.Latitude <= HighLat && m.Longitude >= LowLong && m.Longitude <= HighLong;
    }
};

// `margin`: the part of the corners' span added on each side.
TNearBox NearBox(const std::optional<std::array<TLatLong, 4>>& corners, double margin) {
    TNearBox box;
    if (!corners) return box;
    double lat0 = 1e300, lat1 = -1e300, lon0 = 1e300, lon1 = -1e300;
    for (const TLatLong& c : *corners) {
        lat0 = std::min(lat0, c.Lat), lat1 = std::max(lat1, c.Lat);
        lon0 = std::min(lon0, c.Long), lon1 = std::max(lon1, c.Long);
    }
    if (lon1 - lon0 > 90) return box;  // across 180 degrees or a world map: no shortcut
    const double marginLat = (lat1 - lat0) * margin, marginLong = (lon1 - lon0) * margin;
    return {true, lat0 - marginLat, lat1 + marginLat, lon0 - marginLong, lon1 + marginLong};
}

// The landmarks worth looking at, in table order: with a bounded box the
// grid's candidates, else all.
template <class F>
void ForEachCandidate(const TLandmarkTable& table, const TNearBox& box, F&& f) {
    const std::vector<TLandMark>& items = table.Items();
    if (!box.Bounded) {
        for (const TLandMark& m : items) f(m);
        return;
    }
    std::vector<uint64_t> bits;
    table.MarkCandidates(box.LowLat, box.HighLat, box.LowLong, box.HighLong, bits);
    for (size_t w = 0; w < bits.size(); ++w)
        for (uint64_t word = bits[w]; word != 0; word &= word - 1)
            f(items[w * 64 + static_cast<size_t>(std::countr_zero(word))]);
}

bool ScreenPoint(const TLandmarkFrame& frame, const TLandMark& m, TPixel& at) {
    int x = 0, y = 0;
    if (!frame.Calibration.LatLongToPixel(m.Latitude, m.Longitude, x, y)) return false;
    at = ImageToScreen(frame.View, {x, y});
    return true;
}

bool InsideFrame(const TLandmarkFrame& frame, TPixel at) {
    return at.X > 0 && at.X < frame.Size.width() && at.Y > 0 && at.Y < frame.Size.height();
}

int CountInFrame(const TLandmarkTable& table, const std::optional<std::array<TLatLong, 4>>& corners) {
    // The box of the corners holds the quadrilateral: the landmarks of a
    // long track outside it are never looked at.
    const TNearBox box = NearBox(corners, 0);
    int count = 0;
    ForEachCandidate(table, box, [&](const TLandMark& m) {
        if (table.ClassVisible(m.SymbolNr) && box.Holds(m) &&
            (!corners || InsideMapCorners(*corners, m.Latitude, m.Longitude)))
            ++count;
    });
    return count;
}

}  // namespace

int LandmarksInFrame(const TLandmarkTable& table, const TLandmarkFrame& frame) {
    return CountInFrame(table, FrameCorners(frame));
}

int DrawLandmarks(QPainter& p, const TLandmarkTable& table, const TLandmarkFrame& frame, std::mt19937& rng,
                  const TDrawLandmarkHook& hook) {
    const auto corners = FrameCorners(frame);
    double keep = 1;
    if (table.Limit() < table.Count()) {
        const int inFrame = CountInFrame(table, corners);
        if (inFrame > table.Limit()) keep = static_cast<double>(table.Limit()) / inFrame;
    }
    // Without a hook nothing outside the frame is observable, so far-away
    // landmarks are not converted at all.
    const TNearBox near = hook ? TNearBox{} : NearBox(corners, 0.25);
    std::uniform_real_distribution<double> uniform(0, 1);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    int drawn = 0;
    ForEachCandidate(table, near, [&](const TLandMark& m) {
        if (!table.ClassVisible(m.SymbolNr) || !near.Holds(m)) return;
        if (keep < 1 && !(uniform(rng) < keep)) return;
        TPixel at;
        if (!ScreenPoint(frame, m, at)) return;
        if (hook && hook(p, at, m)) return;
        if (!InsideFrame(frame, at)) return;
        DrawLandmarkSymbol(p, at, m);
        ++drawn;
    });
    p.restore();
    return drawn;
}

bool DrawHighlightedLandmark(QPainter& p, const TLandmarkTable& table, const TLandmarkFrame& frame,
                             const THighlightLook& look, const TDrawLandmarkHook& hook) {
    const int index = table.Highlighted();
    if (index < 1 || index > table.Count()) return false;
    const TLandMark& m = table.At(index);
    TPixel at;
    if (!table.ClassVisible(m.SymbolNr) || !ScreenPoint(frame, m, at)) return false;
    if (hook && hook(p, at, m)) return false;
    if (!InsideFrame(frame, at)) return false;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    DrawSymbol(p, at.X, at.Y, m.Element, look.Line, look.Fill, m.Size, m.Dir, m.Leng, look.Transparent);
    p.restore();
    return true;
}

}  // namespace velmora
