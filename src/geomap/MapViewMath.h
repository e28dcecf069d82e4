#pragma once
// The arithmetic of the map view: screen <-> image pixels at a magnification
// and pan, zooming, panning, the zoom history, the test whether a position
// lies on the map, and the scale bar. No Qt, so that it is tested without a
// display; the widget only draws and routes input.
//
// Screen pixels: origin at the view's top-left corner. Image pixels: origin
// at the map image's top-left pixel. Magnification: screen pixels per image
// pixel. Every rounding is to the nearest integer, ties to even.
#include <array>
#include <string>

#include "Calibration.h"

namespace velmora {

inline constexpr double kMinMagnification = 0.1;
inline constexpr double kMaxMagnification = 10.0;
inline constexpr double kDefaultCacheMagLimit = 2.0 / 3.0;
inline constexpr double kMaxGratLineDist = 60.0;
inline constexpr int kZoomHistorySize = 16;

// Nearest integer, ties to even; NaN gives 0 and values beyond int are
// clamped, so that no caller sees undefined behaviour.
int RoundEven(double v);

// Clamped to 0.1..10; NaN gives 1.
double ClampMagnification(double magnification);
// Clamped to 0..2/3; NaN gives 2/3.
double ClampCacheMagLimit(double limit);
// Degrees, clamped to 0..60; NaN gives 0 (automatic spacing).
double ClampGratLineDist(double degrees);

struct TViewSize {
    int Width = 0, Height = 0;
};

// What the view shows: the image pixel at its top-left corner and the
// magnification.
struct TViewState {
    int PanX = 0, PanY = 0;
    double Magnification = 1.0;
    bool operator==(const TViewState&) const = default;
};

TPixel ScreenToImage(const TViewState& view, TPixel screen);
TPixel ImageToScreen(const TViewState& view, TPixel image);

// A map narrower or lower than the view sits at 0.
void ConfinePan(TViewState& view, TViewSize viewSize, TViewSize imageSize);
// Puts `image` at the view's centre, then confines the pan.
void CenterOnPixel(TViewState& view, TViewSize viewSize, TViewSize imageSize, TPixel image);
// False (view unchanged) when the calibration cannot convert the position.
bool CenterOnLatLong(TViewState& view, TViewSize viewSize, TViewSize imageSize, const TCalibration& calibration,
                     double lat, double lon);
// The whole image in the view, pan (0, 0); the magnification is not clamped
// (a very large image may need less than 0.1). An empty image or view keeps
// the magnification.
void ZoomToFit(TViewState& view, TViewSize viewSize, TViewSize imageSize);

// Panning with the mouse: the pan for the mouse at `mouse` when the drag
// started at `startMouse` with the pan `startPan`. Only the axes asked for
// move.
void PanDrag(TViewState& view, TPixel startMouse, TPixel startPan, TPixel mouse, bool horizontal, bool vertical);

// Zooming with the mouse: multiplies the magnification by the factor for the
// mouse at `mouse` (drag started at `startMouse`), clamps it and keeps the
// image point at the view's centre in place.
double ZoomDragFactor(TPixel startMouse, TPixel mouse, TViewSize viewSize);
void ZoomDrag(TViewState& view, TViewSize viewSize, TPixel startMouse, TPixel mouse);
// Sets the magnification (clamped) keeping the image point at the view's
// centre in place.
void ZoomAboutCentre(TViewState& view, TViewSize viewSize, double magnification);

// Zooming to a window dragged on screen from `screenA` to `screenB`. False
// (view unchanged) when the window has no width or height on screen or in
// image pixels. A window wider than high fits its width to the view, else
// its height. The pan is not confined.
bool ZoomWindow(TViewState& view, TViewSize viewSize, TPixel screenA, TPixel screenB);

// The last 16 view states, written after each pan or zoom drag; the 17th
// overwrites the first.
class TZoomHistory {
public:
    void Push(const TViewState& state);
    int Count() const { return count_; }
    // 0 = the oldest kept state.
    const TViewState& At(int index) const;
    const TViewState& Latest() const { return At(count_ - 1); }
    void Clear() { count_ = next_ = 0; }

private:
    std::array<TViewState, kZoomHistorySize> ring_{};
    int count_ = 0, next_ = 0;
};

// Whether the position lies strictly inside the quadrilateral of the map's
// corners (top-left, bottom-left, bottom-right, top-right). A position on an
// edge or a degenerate quadrilateral gives false. On a map across 180° (its
// east corners lie west of its west corners) longitudes count on past 180.
bool InsideMapCorners(const std::array<TLatLong, 4>& corners, double lat, double lon);

// The scale bar for a ground length of `metres` per `pixels` screen pixels:
// a round length (1, 2 or 5 times a power of ten), its bar length in pixels
// and its label ("5 km", "300 m"). Invalid when `metres` is not positive.
struct TScaleBar {
    bool Valid = false;
    double Metres = 0;
    int LengthPixels = 0;
    std::string Label;
};
double NiceScaleValue(double metres);
TScaleBar ScaleBarFor(double metres, int pixels = 150);
// The bar of the view at the local scale of its centre (the part of the
// image shown, when the image is smaller than the view): the ground distance
// between two screen points 10 pixels apart there, left and right, so that
// it holds on a whole-world map at every latitude. Invalid when either point
// does not convert.
TScaleBar ViewScaleBar(const TViewState& view, TViewSize viewSize, const TCalibration& calibration);

// The distance mode of a map view: a line of clicks from the first, its
// length in km up to the last click, and up to a position still to come.
struct TDistanceWalk {
    TLatLong Anchor;      // the last click
    double DoneKm = 0;    // from the first click to the anchor
    void Begin(TLatLong at) { Anchor = at, DoneKm = 0; }
    void Step(TLatLong at);
    double KmTo(TLatLong at) const;
};

}  // namespace velmora
