/*
 * Keeps the calibration procedure's command states and the instruction shown, as a small state
 * machine. StartNew or StartAdjust begins a run, and ImageLoaded follows the image load in a new
 * run. Each point event (PointAdded, PointRemoved, Undone, PointMoved) adjusts Store and Oops,
 * then recomputes the instruction from the calibration's point count and spread. End turns every
 * command off and clears the instruction. Two free helpers pick the calibration point nearest a
 * pixel and build the web-map address for a position.
 */
#include "CalibrationProcedure.h"

#include <charconv>

namespace velmora {

TCalibInstruction PointsInstruction(int count, bool poorlySpread) {
    if (poorlySpread) return {"MSG_POORCALPOINTS", {}, true};
    // The step depends only on the count passing kCalibPointsForStore. Example: with that limit at
    // 6, seven points give STEP3 with parameter "7", while six give STEP2 with "6".
    return {count > kCalibPointsForStore ? "MSG_MAPCAL_STEP3" : "MSG_MAPCAL_STEP2", {std::to_string(count)}, false};
}

void TCalibrationProcedure::StartNew() {
    mode_ = cpmNew;
    // Only LoadImage and Abort are enabled, and both are emphasised; every other command is off.
    LoadImage = Abort = {true, true};
    Add = Remove = Move = Oops = Store = {};
    Instruction = {"MSG_MAPCAL_STEP0", {}, false};
}

void TCalibrationProcedure::StartAdjust() {
    mode_ = cpmAdjust;
    LoadImage = Oops = Store = {};
    Add = Remove = Move = {true, false};
    Abort = {true, true};
    Instruction = {"MSG_MAPCAL_ADJUST", {}, false};
}

void TCalibrationProcedure::ImageLoaded() {
    LoadImage = {};
    Add = {true, true};
    Remove = Move = {true, false};
    Oops = Store = {};
    Instruction = PointsInstruction(0, false);
}

void TCalibrationProcedure::Spread(const TCalibration& calibration) {
    Instruction = PointsInstruction(calibration.Data().NumCalPoints, calibration.PoorlySpread());
}

void TCalibrationProcedure::PointAdded(const TCalibration& calibration) {
    // Store is enabled above kCalibPointsForStore points, or after any addition while adjusting,
    // and emphasised only above that count. Otherwise Store keeps its former state.
    if (calibration.Data().NumCalPoints > kCalibPointsForStore || mode_ == cpmAdjust)
        Store = {true, calibration.Data().NumCalPoints > kCalibPointsForStore};
    Oops = {};
    Spread(calibration);
}

void TCalibrationProcedure::PointRemoved(bool removed, const TCalibration& calibration) {
    if (removed) {
        // A removal enables Store without changing its emphasis and offers Oops to undo it. A
        // failed attempt changes no command.
        Store.Enabled = true;
        Oops = {true, false};
    }
    Spread(calibration);
}

void TCalibrationProcedure::Undone(const TCalibration& calibration) {
    Oops = {};
    Spread(calibration);
}

void TCalibrationProcedure::PointMoved(const TCalibration& calibration) {
    Store.Enabled = true;
    Oops = {};
    Spread(calibration);
}

void TCalibrationProcedure::ModelChosen() {
    if (Active()) Store.Enabled = true;
}

void TCalibrationProcedure::End() {
    mode_ = cpmNone;
    LoadImage = Add = Remove = Move = Oops = Store = Abort = {};
    Instruction = {};
}

int NearestCalibPoint(const TCalibData& data, TPixel pixel) {
    int found = -1;
    // Starting near the double maximum lets the first point win. Comparing squared distances
    // avoids a square root.
    double best = 1.7e308;
    for (int i = 0; i < data.NumCalPoints && i < kMaxCalPoints; ++i) {
        const TCalibPoint& p = data.CalPoints[static_cast<size_t>(i)];
        const double dx = double(p.X) - pixel.X, dy = double(p.Y) - pixel.Y;
        if (const double d = dx * dx + dy * dy; d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}

namespace {

std::string Fixed6(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string WebMapAddress(std::string_view base, double lat, double lon) {
    const char* separator = base.ends_with('/') ? "" : "/";  // typed without the final slash
    // Coordinates are formatted with to_chars, so they carry a point in any locale.
    return std::string(base) + separator + "googlemap.php?lat=" + Fixed6(lat) + "&long=" + Fixed6(lon) + "&mag=14";
}

}  // namespace velmora
