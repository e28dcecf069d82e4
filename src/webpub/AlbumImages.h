#pragma once
// The pictures of a web album made from a photo: scaled copies with or
// without the notice band, thumbnails cut to a size, palette thumbnails.
#include <string>

#include "Imaging.h"

namespace velmora {

class IAlbumArtist;

inline constexpr int kAlbumJpegQuality = 90;
inline constexpr int kPaletteJpegQuality = 85;
inline constexpr int kNoticeBandHeight = 17;
inline constexpr uint32_t kNoticeBandColour = 0xCCFFFF;  // red in the lowest byte: light yellow

// The size an image or thumb tag asks for: with `h` 0, `w` is the longer
// side and the other follows the photo's aspect ratio (rounded, at least 1).
void AlbumImageSize(int photoWidth, int photoHeight, int w, int h, int& outWidth, int& outHeight);

// The photo stretched to w x h; with `crop` only its largest centred part of
// aspect w:h; with `frame` a black outline one pixel wide along the edge.
TBitmap FitImage(const TBitmap& photo, int w, int h, bool frame, bool crop);

// A black outline one pixel wide along the picture's edge.
void DrawOutline(TBitmap& picture);

// The page image: the photo stretched to w x h, the bottom band filled light
// yellow under a black line with `notice` written 4 pixels from the left,
// and the outline.
TBitmap NoticeImage(const TBitmap& photo, int w, int h, const std::string& notice, IAlbumArtist& artist);

// Scaled to fit a square of `size` pixels.
TBitmap PaletteThumbnail(const TBitmap& image, int size);

}  // namespace velmora
