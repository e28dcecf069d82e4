// The EXIF orientation of a JPEG and turning a decoded bitmap upright by it.
// Only IFD0's Orientation tag is read, with every offset checked against the
// segment, so a damaged block gives "as stored" and never a fault.
#include <cstring>

#include "Imaging.h"

namespace velmora {

namespace {

// Reads 16- and 32-bit values from a block that starts at a TIFF header, in the byte order the
// header names. U16 and U32 do no bounds checks, so every caller must check Fits first.
class TTiffReader {
public:
    TTiffReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Valid() const {
        // Eight bytes are the least that hold the byte-order mark and the IFD0 offset at byte 4.
        return size_ >= 8 && ((data_[0] == 'I' && data_[1] == 'I') || (data_[0] == 'M' && data_[1] == 'M'));
    }
    // The check subtracts instead of adding, so a huge offset cannot wrap around. For example,
    // size 100, offset 90 and 12 bytes gives false.
    bool Fits(size_t offset, size_t bytes) const { return offset <= size_ && bytes <= size_ - offset; }
    uint16_t U16(size_t at) const {
        const uint16_t a = data_[at], b = data_[at + 1];
        return Motorola() ? static_cast<uint16_t>(a << 8 | b) : static_cast<uint16_t>(b << 8 | a);
    }
    uint32_t U32(size_t at) const {
        const uint32_t hi = U16(at), lo = U16(at + 2);
        return Motorola() ? (hi << 16 | lo) : (lo << 16 | hi);
    }

private:
    bool Motorola() const { return data_[0] == 'M'; }
    const uint8_t* data_;
    size_t size_;
};

// Only IFD0 is searched. The first entry with tag 0x0112 and type SHORT decides, and its value
// sits inline at entry+8. Any failed bounds check, a missing tag or a value outside 1..8 gives 1.
int OrientationInTiff(const uint8_t* tiff, size_t size) {
    const TTiffReader r(tiff, size);
    if (!r.Valid()) return 1;
    const size_t ifd0 = r.U32(4);
    if (!r.Fits(ifd0, 2)) return 1;
    const size_t count = r.U16(ifd0);
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = ifd0 + 2 + i * 12;
        if (!r.Fits(entry, 12)) return 1;
        if (r.U16(entry) != 0x0112 || r.U16(entry + 2) != 3) continue;  // a SHORT
        const int value = r.U16(entry + 8);
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

}  // namespace

// Walks the marker segments after SOI. Each segment is 0xFF, a marker byte and a big-endian length
// that counts its own two bytes. The walk stops at SOS, EOI or a byte other than 0xFF. Only the
// first APP1 that starts with "Exif\0\0" is parsed, and its result is returned even when it is 1.
int JpegOrientation(const uint8_t* data, size_t size) {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return 1;
    size_t at = 2;
    while (at + 4 <= size && data[at] == 0xFF) {
        const uint8_t marker = data[at + 1];
        if (marker == 0xDA || marker == 0xD9) break;  // start of scan, end of image
        const size_t length = static_cast<size_t>(data[at + 2]) << 8 | data[at + 3];
        // The check keeps the body inside the data. For example, at=2 and length=16 gives a body
        // at 4..17, and the next marker is read at 20.
        if (length < 2 || length > size - at - 2) break;
        const uint8_t* body = data + at + 4;
        const size_t bodySize = length - 2;
        if (marker == 0xE1 && bodySize > 6 && std::memcmp(body, "Exif\0\0", 6) == 0)
            return OrientationInTiff(body + 6, bodySize - 6);
        at += 2 + length;
    }
    return 1;
}

TBitmap OrientUpright(const TBitmap& source, int orientation) {
    // For 1, out-of-range values and empty bitmaps, a copy of the source comes back unchanged.
    if (orientation < 2 || orientation > 8 || source.Empty()) return source;
    const int w = source.Width, h = source.Height, c = source.Channels;
    const bool swapped = orientation >= 5;
    TBitmap out(swapped ? h : w, swapped ? w : h, c);
    for (int y = 0; y < out.Height; ++y) {
        uint8_t* row = out.Row(y);
        for (int x = 0; x < out.Width; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
                case 2: sx = w - 1 - x; break;
                case 3: sx = w - 1 - x; sy = h - 1 - y; break;
                case 4: sy = h - 1 - y; break;
                // For orientation 6, output (0,0) reads source (0, h-1), the bottom-left pixel, so
                // the stored picture turns clockwise.
                case 5: sx = y; sy = x; break;
                case 6: sx = y; sy = h - 1 - x; break;
                case 7: sx = w - 1 - y; sy = h - 1 - x; break;
                case 8: sx = w - 1 - y; sy = x; break;
            }
            std::memcpy(row + static_cast<size_t>(x) * c, source.Row(sy) + static_cast<size_t>(sx) * c,
                        static_cast<size_t>(c));
        }
    }
    return out;
}

// The minimums are given as shown. For orientations 5 to 8 they are swapped, because the decoder
// works on the stored, sideways picture.
TBitmap DecodeUpright(const uint8_t* data, size_t size, const std::string& nameForMessages, int orientation,
                      int minWidth, int minHeight) {
    const bool turned = OrientationSwapsSides(orientation);
    return OrientUpright(DecodeImage(data, size, nameForMessages, turned ? minHeight : minWidth,
                                     turned ? minWidth : minHeight),
                         orientation);
}

}  // namespace velmora
