#pragma once
// The look of the map page as the user left it: landmark and photo mark
// colours and the graticule, restored from the settings at the first showing
// and changed at once from the options dialog's map page. The map view takes
// its values from here.
#include <cstdint>

#include "ProgramSettings.h"

namespace velmora {

struct TMapDisplaySettings {
    uint32_t HighlightLM1 = kColourYellow;  // rim of a highlighted landmark
    uint32_t HighlightLM2 = kColourLime;    // its inner colour
    uint32_t PhotoColFG = kColourBlack;     // rim of a photo position mark
    uint32_t PhotoColBG = kColourRed;       // its inner colour
    uint32_t GratColor = kColourAqua;
    int GratDistDeg = 1;       // graticule spacing: whole degrees
    double GratDistMin = 0.0;  // plus minutes
    // 0 none, 1 calibration points only, 2 lines only, 3 points and lines.
    int GratDisplayMode = 0;
    // Switches of the map page, mirrored in the options dialog; not stored.
    bool ShowScale = true;
    bool AntiAlias = true;
    bool SwitchToAlbumOnCopy = false;

    // The graticule spacing in degrees.
    double GratDistance() const { return GratDistDeg + GratDistMin / 60.0; }
};

inline constexpr int kGratDisplayModeCount = 4;

// How the main window shows positions (LatToText/LongToText format and
// decimals). Not stored: every start shows format 1 with 4 decimals.
struct TPositionFormat {
    int Format = 1;
    int Decimals = 4;

    // Format 0 with 5 decimals, then 1 with 4, then 2 with 2, then 0 again.
    void Cycle();
    bool operator==(const TPositionFormat&) const = default;
};

// Reads the colours and the graticule from the settings, each with its
// default when missing; a display mode outside 0..3 counts as missing.
TMapDisplaySettings RestoreMapDisplaySettings(const TShellSettings& settings);

// Writes the graticule spacing, colour and display mode, as the map page
// does whenever one of them changes.
void StoreGraticuleSettings(TShellSettings& settings, const TMapDisplaySettings& display);

}  // namespace velmora
