#pragma once
// The state of the map calibration procedure that the main window runs on
// its map page: which commands are enabled and emphasised, which instruction
// the user sees, and the small rules behind moving points and the web-map
// address. The window shows this state; no Qt here.
#include <string>
#include <string_view>
#include <vector>

#include "Calibration.h"

namespace velmora {

// More points than this make a calibration worth storing.
inline constexpr int kCalibPointsForStore = 6;

struct TCalibCommand {
    bool Enabled = false;
    bool Emphasised = false;
    bool operator==(const TCalibCommand&) const = default;
};

// A message key with its parameters; Warning: shown blinking.
struct TCalibInstruction {
    std::string Key;
    std::vector<std::string> Params;
    bool Warning = false;
    bool operator==(const TCalibInstruction&) const = default;
};

// The instruction after the points changed: the poor-spread warning when
// `poorlySpread`, else the step for `count` points.
TCalibInstruction PointsInstruction(int count, bool poorlySpread);

enum TCalibProcMode { cpmNone, cpmNew, cpmAdjust };

class TCalibrationProcedure {
public:
    TCalibProcMode Mode() const { return mode_; }
    bool Active() const { return mode_ != cpmNone; }

    // A new map: only loading an image and aborting are offered.
    void StartNew();
    // The map shown: points can be edited at once; the first change
    // enables storing.
    void StartAdjust();
    // The image to calibrate was loaded (with no points).
    void ImageLoaded();
    // After a point was added; `calibration` gives count and spread.
    void PointAdded(const TCalibration& calibration);
    // After a removal attempt.
    void PointRemoved(bool removed, const TCalibration& calibration);
    void Undone(const TCalibration& calibration);
    // A point was moved or edited.
    void PointMoved(const TCalibration& calibration);
    void ModelChosen();
    // Abort, and the end of storing.
    void End();

    TCalibCommand LoadImage, Add, Remove, Move, Oops, Store, Abort;
    // Visible while the procedure runs.
    TCalibInstruction Instruction;

private:
    void Spread(const TCalibration& calibration);
    TCalibProcMode mode_ = cpmNone;
};

// The index of the calibration point nearest to `pixel` (squared distance,
// strictly smaller wins, starting from 1.7e308); -1 without points.
int NearestCalibPoint(const TCalibData& data, TPixel pixel);

// The outside web map's page for a position: `base` (a "/" added when it
// lacks one) + "googlemap.php?lat=<lat>&long=<long>&mag=14", six decimals
// with a point whatever the locale.
std::string WebMapAddress(std::string_view base, double lat, double lon);

}  // namespace velmora
