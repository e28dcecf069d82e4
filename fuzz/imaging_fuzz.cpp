// Fuzz target for the imaging layer: reading the header, decoding at the
// smallest DCT scale and making a thumbnail, on arbitrary bytes.
//
// Content errors must come as EImagingError and nothing else. What decodes
// must agree with the header: the size DecodeImage gives at the scale
// JpegScaleDenominator names, the channel count, and the source size and
// thumbnail size MakeThumbnail reports. Inputs whose header claims more than
// kMaxPixels are not decoded, which keeps memory and time per input small.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzCheck.h"
#include "Imaging.h"

namespace {

constexpr int64_t kMaxPixels = 4'000'000;

using velmora::fuzz::Check;

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    velmora::TImageInfo info;
    try {
        info = velmora::ReadImageInfo(data, size, "fuzz");
    } catch (const velmora::EImagingError&) {
        return 0;  // a damaged header: nothing below may be bounded
    }
    if (info.Format == velmora::TImageFormat::Unknown) {
        Check(info.Width == 0 && info.Height == 0, "an unknown format has no size");
        bool raised = false;
        try {
            (void)velmora::DecodeImage(data, size, "fuzz", 1, 1);
        } catch (const velmora::EImagingError&) {
            raised = true;
        }
        Check(raised, "an unknown format does not decode");
        return 0;
    }
    Check(info.Width > 0 && info.Height > 0, "a known format has a size");
    Check(info.Channels == 1 || info.Channels == 3, "1 or 3 channels");
    if (int64_t{info.Width} * info.Height > kMaxPixels) return 0;

    const bool jpeg = info.Format == velmora::TImageFormat::Jpeg;
    const int scale = jpeg ? velmora::JpegScaleDenominator(info.Width, info.Height, 1, 1) : 1;
    try {
        const velmora::TBitmap bitmap = velmora::DecodeImage(data, size, "fuzz", 1, 1);
        Check(bitmap.Width == CeilDiv(info.Width, scale) && bitmap.Height == CeilDiv(info.Height, scale),
              "decoded size matches the header at the chosen scale");
        Check(bitmap.Channels == info.Channels, "decoded channels match the header");
        Check(bitmap.Pixels.size() == bitmap.RowBytes() * static_cast<size_t>(bitmap.Height),
              "pixel buffer fits the size");
    } catch (const velmora::EImagingError&) {
    }

    try {
        const velmora::TScaledImage thumb = velmora::MakeThumbnail(data, size, "fuzz");
        Check(thumb.SourceWidth == info.Width && thumb.SourceHeight == info.Height, "source size is the header's");
        Check(thumb.Width >= 1 && thumb.Height >= 1 && thumb.Width <= velmora::kThumbnailEdge &&
                  thumb.Height <= velmora::kThumbnailEdge,
              "thumbnail within the edge");
        const velmora::TImageInfo made = velmora::ReadImageInfo(thumb.Jpeg.data(), thumb.Jpeg.size(), "thumb");
        Check(made.Format == velmora::TImageFormat::Jpeg && made.Width == thumb.Width &&
                  made.Height == thumb.Height && made.Channels == 3,
              "thumbnail is a 24-bit JPEG of the stated size");
    } catch (const velmora::EImagingError&) {
    }
    return 0;
}
