/*
 * Moves the map page's look between the stored settings and TMapDisplaySettings, and steps the
 * position format through its three shown forms.
 */
#include "ViewSettings.h"

namespace velmora {

TMapDisplaySettings RestoreMapDisplaySettings(const TShellSettings& settings) {
    TMapDisplaySettings display;
    display.HighlightLM1 = settings.HighlightLM1();
    display.HighlightLM2 = settings.HighlightLM2();
    display.PhotoColFG = settings.PhotoColFG();
    display.PhotoColBG = settings.PhotoColBG();
    display.GratColor = settings.GratColor();
    display.GratDistDeg = settings.GratDistDeg();
    display.GratDistMin = settings.GratDistMin();
    const int mode = settings.GratDisplayMode();
    // Any stored mode outside 0..3 keeps the struct's default of 0, so the graticule is not shown.
    if (mode >= 0 && mode < kGratDisplayModeCount) display.GratDisplayMode = mode;
    return display;
}

void StoreGraticuleSettings(TShellSettings& settings, const TMapDisplaySettings& display) {
    settings.SetGratDistDeg(display.GratDistDeg);
    settings.SetGratDistMin(display.GratDistMin);
    settings.SetGratColor(display.GratColor);
    settings.SetGratDisplayMode(display.GratDisplayMode);
}

// Any format other than 0 or 1 starts the cycle again at format 0 with 5 decimals.
void TPositionFormat::Cycle() {
    switch (Format) {
        case 0: *this = {1, 4}; break;
        case 1: *this = {2, 2}; break;
        default: *this = {0, 5}; break;
    }
}

}  // namespace velmora
