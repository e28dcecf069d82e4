#pragma once
// The imaging layer: reading the size of JPEG and BMP files, decoding them,
// resampling, sharpening, rotating and encoding JPEG. No Qt, no shared state:
// every function may run on any thread at the same time as the others.
//
// Pixels are 8 bits per channel, rows top to bottom, no padding. Colour
// bitmaps hold 3 channels in the order R, G, B; grey bitmaps hold 1.
//
// Failures: a file that cannot be opened or read raises EInOutError (the
// operating system's message and the file name); content that is not a
// supported or sound image raises EImagingError, whose message names the file.
// No input crashes or loops forever; decoded sizes are capped (kMaxImageBytes).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "KVL_Error.h"

namespace velmora {

// Content error of an image, e.g. `Imaging "a.jpg": decode: not a JPEG file`.
class EImagingError : public EKVLError {
public:
    EImagingError(const std::string& fileName, const std::string& operation, const std::string& text);
    std::string FileName;
};

struct TBitmap {
    int Width = 0;
    int Height = 0;
    int Channels = 0;  // 1 grey, 3 RGB
    std::vector<uint8_t> Pixels;  // Width * Height * Channels bytes

    TBitmap() = default;
    // Allocates a bitmap filled with zero. Raises std::invalid_argument for
    // sizes < 1, channels other than 1 and 3, or more than kMaxImageBytes.
    TBitmap(int width, int height, int channels);

    bool Empty() const { return Width <= 0 || Height <= 0; }
    size_t RowBytes() const { return static_cast<size_t>(Width) * static_cast<size_t>(Channels); }
    uint8_t* Row(int y) { return Pixels.data() + static_cast<size_t>(y) * RowBytes(); }
    const uint8_t* Row(int y) const { return Pixels.data() + static_cast<size_t>(y) * RowBytes(); }
};

// Largest decoded bitmap accepted (bytes), so that a forged header cannot
// demand gigabytes. 16384 x 16384 RGB fits.
inline constexpr size_t kMaxImageBytes = size_t{16384} * 16384 * 3;

enum class TImageFormat { Unknown, Jpeg, Bmp };

struct TImageInfo {
    TImageFormat Format = TImageFormat::Unknown;
    int Width = 0;   // pixels; 0 when Format is Unknown
    int Height = 0;
    int Channels = 0;  // what DecodeImage returns: 1 or 3
};

// "JPEG", "BMP" or "" for Unknown: the names the callers compare with.
std::string FormatName(TImageFormat format);

// Format, width and height from the file's headers only (the pixels are not
// read). A file of another kind gives Format Unknown; a JPEG or BMP file whose
// header is damaged or truncated raises EImagingError.
TImageInfo ReadImageInfo(const std::string& fileName);
TImageInfo ReadImageInfo(const uint8_t* data, size_t size, const std::string& nameForMessages = "");

// Decodes a JPEG or BMP file. A JPEG is decoded at the smallest DCT scale
// (1/8, 1/4, 1/2 or 1) that still gives at least minWidth x minHeight pixels;
// 0 for both decodes at full size. BMP always decodes at full size.
// Grey JPEGs and BMPs whose palette holds only greys decode to 1 channel,
// everything else to 3 (CMYK JPEGs are converted to RGB).
//
// Damaged JPEG data: libjpeg's recoverable warnings (e.g. a truncated file,
// "Premature end of JPEG file") are accepted and give the part that could be
// decoded, the rest filled in by the decoder, so that a camera file cut short
// still yields a picture; fatal errors raise EImagingError. A BMP whose pixel
// data is truncated raises EImagingError.
TBitmap DecodeImage(const std::string& fileName, int minWidth = 0, int minHeight = 0);
TBitmap DecodeImage(const uint8_t* data, size_t size, const std::string& nameForMessages = "",
                    int minWidth = 0, int minHeight = 0);

// The DCT scale DecodeImage uses, as the denominator (1, 2, 4 or 8): the
// largest d such that ceil(width / d) >= minWidth and ceil(height / d) >= minHeight;
// 1 when both minimums are 0 or less.
int JpegScaleDenominator(int width, int height, int minWidth, int minHeight);

// Resamples to width x height (both >= 1). Shrinking averages the covered
// source area of every target pixel (no aliasing); enlarging interpolates
// bilinearly. Each axis is handled on its own, so one may shrink while the
// other grows. Grey bitmaps stay grey and take a 1-channel path.
TBitmap Resample(const TBitmap& source, int width, int height);

// Mild unsharp mask (3x3 Gaussian blur): pixel + level/10 * (pixel - blur).
// level 0 leaves the bitmap as it is; levels above 10 are taken as 10.
void Sharpen(TBitmap& bitmap, int level);

// Rotation by 90 degrees: width and height swap, no pixel is lost or changed.
TBitmap Rotate90(const TBitmap& source, bool clockwise);

// The EXIF orientation (1..8) of a JPEG's first APP1 block; 1 ("as stored")
// for other files, without the tag, or when the block is damaged.
int JpegOrientation(const uint8_t* data, size_t size);
// The bitmap turned and mirrored so that it shows upright for that
// orientation; 5 to 8 swap width and height. 1 or a value outside 1..8
// returns it unchanged.
TBitmap OrientUpright(const TBitmap& source, int orientation);
// Whether that orientation shows the stored picture on its side (5 to 8).
inline bool OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }
// Decodes at the smallest DCT scale that still covers minWidth x minHeight
// as shown (0 for the full size) and turns the result upright.
TBitmap DecodeUpright(const uint8_t* data, size_t size, const std::string& nameForMessages, int orientation,
                      int minWidth = 0, int minHeight = 0);

// A JPEG turned by 90 degrees as it shows: clockwise or counter-clockwise
// as seen after its EXIF orientation, which stays as it is. The turn is
// lossless (in the DCT domain, every marker kept) when the picture is made of
// whole blocks; otherwise the photo is decoded, turned and encoded anew at
// kRotateQuality with its metadata segments (EXIF, XMP, ICC, IPTC, comments)
// copied, and Lossless is false. Raises EImagingError for data that is no
// JPEG or cannot be decoded.
struct TRotatedJpeg {
    std::vector<uint8_t> Jpeg;
    bool Lossless = false;
};
inline constexpr int kRotateQuality = 95;
TRotatedJpeg RotateJpeg90(const uint8_t* data, size_t size, bool clockwise, const std::string& nameForMessages = "");

enum class TJpegColour { Keep, Colour24 };

// The quality libjpeg uses when none is given.
inline constexpr int kDefaultJpegQuality = 75;

// Encodes as baseline JPEG; quality 1..100 (clamped). Grey bitmaps become
// grey JPEGs unless colour is Colour24, which always writes 3 components.
// Raises std::invalid_argument for an empty bitmap.
std::vector<uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality, TJpegColour colour = TJpegColour::Keep);

// Size of a scaled copy whose longer edge is longEdge pixels, keeping the
// aspect (rounded, at least 1). A landscape image takes the width branch,
// portrait and square images the height branch. An image whose longer edge is
// already at most longEdge keeps its size: copies are never enlarged.
void ScaledSize(int width, int height, int longEdge, int& outWidth, int& outHeight);

struct TScaledImage {
    std::vector<uint8_t> Jpeg;  // the encoded copy
    int Width = 0;              // of the copy
    int Height = 0;
    int SourceWidth = 0;        // of the file, as its header states
    int SourceHeight = 0;
};

// File (JPEG or BMP) -> JPEG whose longer edge is longEdge pixels (never
// enlarged), 24-bit colour, the given quality, sharpened with sharpenLevel
// after resampling (0: not sharpened). The copy is turned upright by the
// EXIF orientation (the source bytes stay as they are); SourceWidth and
// SourceHeight are the upright size. Raises EImagingError for other formats.
TScaledImage MakeScaledCopy(const std::string& fileName, int longEdge, int quality = 85, int sharpenLevel = 5);
TScaledImage MakeScaledCopy(const uint8_t* data, size_t size, const std::string& nameForMessages, int longEdge,
                            int quality = 85, int sharpenLevel = 5);

// Thumbnails: longer edge 120, quality 85, not sharpened.
inline constexpr int kThumbnailEdge = 120;
inline constexpr int kThumbnailQuality = 85;
TScaledImage MakeThumbnail(const std::string& fileName);
TScaledImage MakeThumbnail(const uint8_t* data, size_t size, const std::string& nameForMessages);
// The thumbnail of the photo turned a quarter as RotateJpeg90 turns it,
// made from the photo as it is (so that both can be made at the same time).
TScaledImage MakeTurnedThumbnail(const uint8_t* data, size_t size, const std::string& nameForMessages,
                                 bool clockwise);

// Whole-file read used by the functions above; raises EInOutError.
std::vector<uint8_t> ReadImageFileBytes(const std::string& fileName);

}  // namespace velmora
