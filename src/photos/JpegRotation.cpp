// Turning a JPEG by 90 degrees, losslessly where its size allows.
#include <turbojpeg.h>

#include <memory>

#include "Imaging.h"
#include "TurboJpegHandle.h"

namespace velmora {

namespace {

// The segments between SOI and the first frame marker that carry metadata:
// APP1 (EXIF, XMP), APP2 (ICC), APP13 (IPTC) and comments. APP0 (JFIF) and
// APP14 (Adobe colour transform) describe the old encoding and stay behind.
std::vector<uint8_t> MetadataSegments(const uint8_t* data, size_t size) {
    std::vector<uint8_t> kept;
    size_t at = 2;
    while (at + 4 <= size && data[at] == 0xFF) {
        const uint8_t marker = data[at + 1];
        if (!(marker >= 0xE0 && marker <= 0xEF) && marker != 0xFE) break;
        const size_t length = static_cast<size_t>(data[at + 2]) << 8 | data[at + 3];
        if (length < 2 || length > size - at - 2) break;
        if (marker == 0xE1 || marker == 0xE2 || marker == 0xED || marker == 0xFE)
            kept.insert(kept.end(), data + at, data + at + 2 + length);
        at += 2 + length;
    }
    return kept;
}

// `encoded` (our encoder's output: SOI, APP0, ...) with `segments` put in
// behind its APP0.
std::vector<uint8_t> WithSegments(std::vector<uint8_t> encoded, const std::vector<uint8_t>& segments) {
    if (segments.empty() || encoded.size() < 6) return encoded;
    size_t at = 2;
    if (encoded[2] == 0xFF && encoded[3] == 0xE0) at += 2 + (static_cast<size_t>(encoded[4]) << 8 | encoded[5]);
    if (at > encoded.size()) return encoded;
    encoded.insert(encoded.begin() + static_cast<std::ptrdiff_t>(at), segments.begin(), segments.end());
    return encoded;
}

}  // namespace

TRotatedJpeg RotateJpeg90(const uint8_t* data, size_t size, bool clockwise, const std::string& name) {
    if (ReadImageInfo(data, size, name).Format != TImageFormat::Jpeg)
        throw EImagingError(name, "rotate", "only JPEG photos can be turned");
    // A mirrored orientation (2, 4, 5, 7) shows the stored pixels the other
    // way round, so they turn the opposite way for the picture to turn as asked.
    const int orientation = JpegOrientation(data, size);
    const bool mirrored = orientation == 2 || orientation == 4 || orientation == 5 || orientation == 7;
    const bool storedClockwise = clockwise != mirrored;

    TRotatedJpeg result;
    {
        TjHandle tj(tjInitTransform());
        if (!tj.Handle) throw EImagingError(name, "rotate", "cannot start the JPEG transformer");
        tjtransform transform{};
        transform.op = storedClockwise ? TJXOP_ROT90 : TJXOP_ROT270;
        // PERFECT refuses a picture with partial blocks at its edges instead
        // of cutting them off; warnings (damaged data) also end up below.
        transform.options = TJXOPT_PERFECT;
        unsigned char* out = nullptr;
        unsigned long outSize = 0;
        const int rc = tjTransform(tj.Handle, data, static_cast<unsigned long>(size), 1, &out, &outSize,
                                   &transform, 0);
        std::unique_ptr<unsigned char, void (*)(unsigned char*)> owner(out, &tjFree);
        if (rc == 0 && out != nullptr && outSize > 0) {
            result.Jpeg.assign(out, out + outSize);
            result.Lossless = true;
            return result;
        }
    }
    const TBitmap turned = Rotate90(DecodeImage(data, size, name), storedClockwise);
    result.Jpeg = WithSegments(EncodeJpeg(turned, kRotateQuality), MetadataSegments(data, size));
    return result;
}

}  // namespace velmora
