#pragma once
// The pictures of generated maps: the blank map painted as a 16-colour
// bitmap with its frames and labelled graticule, written beside its
// calibration file, so that the window and velmora-cli make the same files.
#include <QImage>
#include <string>
#include <vector>

#include "GeneratedMaps.h"

namespace velmora {

// The 16 colours of a generated map's bitmap (black, maroon, green, olive,
// navy, purple, teal, silver, grey, red, lime, yellow, blue, fuchsia,
// aqua, white).
QVector<QRgb> SixteenColours();

// The blank map of a normalised layout: white, a black frame 30 pixels from
// the edges, a dotted one at 26, dashed silver parallels and meridians
// labelled on both sides. Format_Indexed8 holding only SixteenColours().
QImage PaintBlankMap(const TBlankMapLayout& layout);

// The bytes of a 4-bit BMP file of an indexed image of at most 16 colours
// (bottom-up rows, each padded to four bytes).
std::vector<uint8_t> EncodeBmp4(const QImage& indexed);

struct TGeneratedMapFiles {
    std::string Image, Calibration;
    int Width = 0, Height = 0;  // the picture's size
};

// Writes `base`.bmp and `base`.xml (the calibration, identifier
// kCalibIdGenerated, biquadratic model, naming the image by its path).
// Each file is replaced whole; raises EInOutError when one can't be written.
TGeneratedMapFiles CreateBlankMap(const std::string& base, const TBlankMapLayout& layout);

}  // namespace velmora
