// Reading and writing image files: headers, JPEG through TurboJPEG, BMP by
// hand. Every call owns its TurboJPEG handle, so calls run in parallel.
#include <sys/stat.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "Imaging.h"
#include "TurboJpegHandle.h"

namespace velmora {

// The message joins the file name, the operation and the text, while FileName keeps the bare name
// on its own.
EImagingError::EImagingError(const std::string& fileName, const std::string& operation, const std::string& text)
    : EKVLError("Imaging \"" + fileName + "\": " + operation + ": " + text), FileName(fileName) {}

// Only 1 or 3 channels are accepted. The byte count is taken in size_t, so a large width times
// height can't overflow int before it is compared with kMaxImageBytes.
TBitmap::TBitmap(int width, int height, int channels) {
    if (width < 1 || height < 1 || (channels != 1 && channels != 3))
        throw std::invalid_argument("TBitmap: bad size or channel count");
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels);
    if (bytes > kMaxImageBytes) throw std::invalid_argument("TBitmap: image too large");
    Width = width;
    Height = height;
    Channels = channels;
    Pixels.assign(bytes, 0);
}

std::string FormatName(TImageFormat format) {
    switch (format) {
        case TImageFormat::Jpeg: return "JPEG";
        case TImageFormat::Bmp: return "BMP";
        case TImageFormat::Unknown: break;
    }
    // Unknown, or any value the switch does not name, gives an empty string.
    return "";
}

std::vector<uint8_t> ReadImageFileBytes(const std::string& fileName) {
    // Returns exactly the bytes read, with the file closed by the unique_ptr on every exit,
    // including throws.
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(fileName.c_str(), "rb"), &std::fclose);
    if (!f) throw EInOutError(fileName, std::strerror(errno), errno);
    // Photos are megabytes: read straight into a buffer of the file's size
    // (one byte more shows a file that grew meanwhile), without stdio's copy.
    std::setvbuf(f.get(), nullptr, _IONBF, 0);
    struct stat st {};
    // When fstat fails or reports 0, the buffer starts at a single byte and grows from there.
    const size_t expected = ::fstat(::fileno(f.get()), &st) == 0 && st.st_size > 0 ? size_t(st.st_size) : 0;
    std::vector<uint8_t> bytes(expected + 1);
    size_t have = 0;
    // The buffer is one byte larger than the size fstat reported, so a read that fills it shows
    // the file is larger. It then grows by half its size, at least 64 KiB, until a read comes up
    // short. For example, a 1000-byte file gets a 1001-byte buffer, fread returns 1000, and the
    // loop ends.
    for (;;) {
        have += std::fread(bytes.data() + have, 1, bytes.size() - have, f.get());
        if (have < bytes.size()) break;
        bytes.resize(bytes.size() + std::max<size_t>(bytes.size() / 2, 65536));
    }
    // ferror tells a read error apart from the end of the file. errno may be 0 after fread, and
    // then EIO's text is used.
    if (std::ferror(f.get())) throw EInOutError(fileName, std::strerror(errno ? errno : EIO), errno);
    bytes.resize(have);
    return bytes;
}

namespace {

// ------------------------------------------------------------ byte access

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
// BMP fields are little-endian, while JPEG segment lengths and frame sizes are big-endian (Be16).
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Only the leading signature decides: FF D8 FF means JPEG and "BM" means BMP. A shorter buffer is
// Unknown.
TImageFormat Sniff(const uint8_t* data, size_t size) {
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return TImageFormat::Jpeg;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return TImageFormat::Bmp;
    return TImageFormat::Unknown;
}

// ------------------------------------------------------------ JPEG headers

// Walks the marker segments up to the frame header (SOFn). Works on a prefix
// of the file: returns false when the prefix ends first, so that the caller
// can read more.
enum class TScan { Found, NeedMore };

TScan ScanJpegFrame(const uint8_t* data, size_t size, const std::string& name, TImageInfo& info) {
    // Scanning starts after the SOI marker FF D8, which Sniff has already matched. Whenever a read
    // would pass `size`, including a segment skipped past the end, NeedMore is returned rather
    // than an error.
    size_t pos = 2;  // after SOI
    for (;;) {
        // Markers may be preceded by any number of fill bytes 0xFF.
        // Stray bytes before a marker are skipped, as libjpeg does.
        while (pos < size && data[pos] != 0xFF) ++pos;
        while (pos < size && data[pos] == 0xFF) ++pos;
        if (pos >= size) return TScan::NeedMore;
        const uint8_t marker = data[pos++];
        // The standalone markers TEM (01) and RST0 to RST7 carry no length field and are passed
        // over.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length field
        // SOI, EOI, SOS or a stuffed 00 before any frame header means no frame header can follow
        // in the header area, so the file is rejected instead of asking for more data.
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || marker == 0x00)
            throw EImagingError(name, "read header", "JPEG file without frame header");
        if (pos + 2 > size) return TScan::NeedMore;
        // The length counts its own two bytes, so pos + length lands on the next marker. A value
        // below 2 can't describe a segment and is rejected.
        const size_t length = Be16(data + pos);
        if (length < 2) throw EImagingError(name, "read header", "damaged JPEG segment length");
        // C4 (DHT), C8 (JPG) and CC (DAC) lie inside the SOF range but are not frame headers.
        const bool isFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (isFrame) {
            if (length < 8) throw EImagingError(name, "read header", "damaged JPEG frame header");
            if (pos + 8 > size) return TScan::NeedMore;
            // After the length come the sample precision (+2), the height (+3), the width (+5) and
            // the component count (+7). Any count other than 1 is reported as 3 channels, which
            // matches what DecodeJpeg returns for CMYK too.
            info.Height = Be16(data + pos + 3);
            info.Width = Be16(data + pos + 5);
            const int components = data[pos + 7];
            // A height of 0 would be defined later by a DNL marker, which the
            // decoder does not support either.
            if (info.Width == 0 || info.Height == 0)
                throw EImagingError(name, "read header", "JPEG frame header without image size");
            info.Channels = components == 1 ? 1 : 3;
            info.Format = TImageFormat::Jpeg;
            return TScan::Found;
        }
        pos += length;
    }
}

// ------------------------------------------------------------ BMP headers

struct TBmpHeader {
    // PixelOffset is where the pixel rows start in the file. HeaderSize picks the layout: 12 for
    // the core header, 40 to 1024 for the others.
    uint32_t PixelOffset = 0;
    uint32_t HeaderSize = 0;
    int Width = 0;
    int Height = 0;  // positive; TopDown tells the row order
    bool TopDown = false;
    int BitCount = 0;
    uint32_t Compression = 0;
    // A ColoursUsed of 0 stands for a full palette of 2^BitCount entries.
    uint32_t ColoursUsed = 0;
    uint32_t Masks[3] = {0, 0, 0};
};

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
// The 14-byte file header comes first, and the info header's size field is the info header's first
// four bytes.
constexpr size_t kBmpFileHeader = 14;

TBmpHeader ParseBmpHeader(const uint8_t* data, size_t size, const std::string& name) {
    // The 18-byte minimum covers the pixel offset and the info header size. Core headers hold
    // unsigned 16-bit sizes with bottom-up rows. Larger headers hold signed 32-bit sizes, where a
    // negative height means top-down rows.
    if (size < kBmpFileHeader + 4) throw EImagingError(name, "read header", "truncated BMP header");
    TBmpHeader h;
    h.PixelOffset = Le32(data + 10);
    h.HeaderSize = Le32(data + 14);
    const uint8_t* d = data + kBmpFileHeader;
    if (h.HeaderSize == 12) {  // OS/2 core header
        if (size < kBmpFileHeader + 12) throw EImagingError(name, "read header", "truncated BMP header");
        h.Width = Le16(d + 4);
        h.Height = Le16(d + 6);
        h.BitCount = Le16(d + 10);
    } else if (h.HeaderSize >= 40 && h.HeaderSize <= 1024) {
        if (size < kBmpFileHeader + 40) throw EImagingError(name, "read header", "truncated BMP header");
        const int32_t w = static_cast<int32_t>(Le32(d + 4));
        const int32_t hh = static_cast<int32_t>(Le32(d + 8));
        // INT32_MIN is rejected because negating it would overflow.
        if (w <= 0 || hh == 0 || hh == INT32_MIN) throw EImagingError(name, "read header", "bad BMP image size");
        h.Width = w;
        h.TopDown = hh < 0;
        h.Height = hh < 0 ? -hh : hh;
        h.BitCount = Le16(d + 14);
        h.Compression = Le32(d + 16);
        h.ColoursUsed = Le32(d + 32);
        if (h.Compression == kBiBitfields) {
            // The masks follow a 40-byte header, or sit inside a larger one.
            if (size < kBmpFileHeader + 52) throw EImagingError(name, "read header", "truncated BMP header");
            for (int i = 0; i < 3; ++i) h.Masks[i] = Le32(d + 40 + 4 * i);
        }
    } else {
        throw EImagingError(name, "read header", "unknown BMP header size");
    }
    // This catches zero sizes from a core header, whose 16-bit fields are not checked above.
    if (h.Width <= 0 || h.Height <= 0) throw EImagingError(name, "read header", "bad BMP image size");
    return h;
}

bool IsPaletted(int bitCount) { return bitCount == 1 || bitCount == 4 || bitCount == 8; }

// Reads the palette as RGB triples (missing entries black) and tells whether
// it holds only greys. 3-byte entries follow a core header, 4-byte ones others.
bool ReadBmpPalette(const uint8_t* data, size_t size, const TBmpHeader& h, const std::string& name,
                    std::vector<uint8_t>& palette) {
    const int bits = h.BitCount;
    // Entries are stored as B, G, R plus a reserved byte (none after a core header) and are turned
    // into RGB here.
    const size_t entryBytes = h.HeaderSize == 12 ? 3 : 4;
    // A ColoursUsed above 2^bits is cut down to 2^bits.
    size_t entries = h.ColoursUsed ? h.ColoursUsed : size_t{1} << bits;
    entries = std::min<size_t>(entries, size_t{1} << bits);
    const size_t start = kBmpFileHeader + h.HeaderSize;
    // start > size is tested first, so size - start can't wrap. Dividing avoids multiplying
    // entries by entryBytes.
    if (start > size || (size - start) / entryBytes < entries)
        throw EImagingError(name, "decode", "truncated BMP palette");
    // The vector always holds 2^bits triples, so any pixel index reads inside it. For example, at
    // 8 bits with ColoursUsed 16, 16 entries are read and 240 stay black. Only the entries read
    // take part in the grey test.
    palette.assign(size_t{3} << bits, 0);
    bool grey = true;
    for (size_t i = 0; i < entries; ++i) {
        const uint8_t* e = data + start + i * entryBytes;
        palette[i * 3] = e[2];
        palette[i * 3 + 1] = e[1];
        palette[i * 3 + 2] = e[0];
        if (e[0] != e[1] || e[1] != e[2]) grey = false;
    }
    return grey;
}

// ------------------------------------------------------------ TurboJPEG

void CheckSize(int width, int height, int channels, const std::string& name, const char* operation) {
    // Unlike the TBitmap constructor, an oversize image is reported as an EImagingError that
    // carries the file name.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels);
    if (bytes > kMaxImageBytes) throw EImagingError(name, operation, "image too large");
}

TBitmap DecodeJpeg(const uint8_t* data, size_t size, const std::string& name, int minWidth, int minHeight) {
    TjHandle tj(tjInitDecompress());
    if (!tj.Handle) throw EImagingError(name, "decode", "cannot start the JPEG decoder");
    // TurboJPEG takes an unsigned long size; photos are far below that.
    const unsigned long jpegSize = static_cast<unsigned long>(size);
    int width = 0, height = 0, subsamp = 0, colourspace = 0;
    // The header gives the full size and the colourspace before any pixels are decoded, so the
    // scale and the pixel format can be chosen first.
    if (tjDecompressHeader3(tj.Handle, data, jpegSize, &width, &height, &subsamp, &colourspace) != 0)
        throw EImagingError(name, "decode", TjMessage(tj.Handle));
    if (width < 1 || height < 1) throw EImagingError(name, "decode", "bad JPEG image size");

    const int denominator = JpegScaleDenominator(width, height, minWidth, minHeight);
    const tjscalingfactor factor{1, denominator};
    // TJSCALED rounds up, the same way JpegScaleDenominator does, so the chosen scale keeps the
    // requested minimum.
    const int outWidth = TJSCALED(width, factor);
    const int outHeight = TJSCALED(height, factor);

    // Grey files decode to 1 channel, CMYK and YCCK to 4 channels that are converted below, and
    // everything else to RGB.
    const bool grey = colourspace == TJCS_GRAY;
    const bool cmyk = colourspace == TJCS_CMYK || colourspace == TJCS_YCCK;
    const int pixelFormat = grey ? TJPF_GRAY : cmyk ? TJPF_CMYK : TJPF_RGB;
    const int decodeChannels = grey ? 1 : cmyk ? 4 : 3;
    // The size check comes before the pixel buffer is allocated.
    CheckSize(outWidth, outHeight, decodeChannels, name, "decode");

    std::vector<uint8_t> pixels(static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight) *
                                static_cast<size_t>(decodeChannels));
    // LIMITSCANS stops progressive files with thousands of scans, which would
    // otherwise keep a worker busy for minutes.
    const int flags = TJFLAG_ACCURATEDCT | TJFLAG_LIMITSCANS;
    // A pitch of 0 means tightly packed rows of outWidth pixels, the same layout TBitmap uses.
    if (tjDecompress2(tj.Handle, data, jpegSize, pixels.data(), outWidth, 0, outHeight, pixelFormat, flags) != 0) {
        // Warnings (corrupt or missing data) still leave a complete bitmap.
        if (tjGetErrorCode(tj.Handle) != TJERR_WARNING) throw EImagingError(name, "decode", TjMessage(tj.Handle));
    }

    if (!cmyk) {
        // The decoder's buffer becomes the bitmap: no second, zero-filled one.
        TBitmap result;
        result.Width = outWidth;
        result.Height = outHeight;
        result.Channels = grey ? 1 : 3;
        result.Pixels = std::move(pixels);
        return result;
    }
    // The constructor zero-fills the result, and every byte is then overwritten by the conversion
    // loop.
    TBitmap result(outWidth, outHeight, 3);
    // Adobe writes CMYK JPEGs inverted (0 = full ink), which is what
    // libjpeg hands back; R = C' * K' / 255 with the inverted values.
    const size_t count = static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = &pixels[i * 4];
        uint8_t* t = &result.Pixels[i * 3];
        // (s * k + 127) / 255 rounds to the nearest value. For example, C' = 255 and K' = 128 give
        // (32640 + 127) / 255 = 128.
        for (int c = 0; c < 3; ++c) t[c] = static_cast<uint8_t>((s[c] * s[3] + 127) / 255);
    }
    return result;
}

// ------------------------------------------------------------ BMP pixels

// Where a colour of the given mask sits and how to scale it to 8 bits.
struct TMaskChannel {
    uint32_t Mask = 0;
    int Shift = 0;
    uint32_t Max = 0;
    // This scales the masked bits to 0..255: for a 5-bit mask, raw 31 gives 255 and raw 16 gives
    // 131. Widening to 64 bits keeps a 32-bit field times 255 from overflowing. A zero mask reads
    // 0.
    uint8_t Get(uint32_t v) const {
        if (Max == 0) return 0;
        return static_cast<uint8_t>(uint64_t{(v & Mask) >> Shift} * 255u / Max);
    }
};

// Shift counts the zero bits below the mask, and Max is the mask moved down: 0x03E0 gives Shift 5
// and Max 31.
TMaskChannel MakeMaskChannel(uint32_t mask) {
    TMaskChannel c;
    c.Mask = mask;
    // A zero mask returns here, because the loop below would never find a set bit.
    if (mask == 0) return c;
    while (((mask >> c.Shift) & 1u) == 0) ++c.Shift;
    c.Max = mask >> c.Shift;
    return c;
}

// Only uncompressed files and bitfields at 16 or 32 bits are decoded. The supported depths are 1,
// 4, 8, 16, 24 and 32 bits. The output has 1 channel only for a paletted file whose palette
// entries read are all grey.
TBitmap DecodeBmp(const uint8_t* data, size_t size, const std::string& name) {
    const TBmpHeader h = ParseBmpHeader(data, size, name);
    const int bits = h.BitCount;
    const bool bitfields = h.Compression == kBiBitfields && (bits == 16 || bits == 32);
    if (!(h.Compression == kBiRgb || bitfields))
        throw EImagingError(name, "decode", "compressed BMP files are not supported");
    if (!(IsPaletted(bits) || bits == 16 || bits == 24 || bits == 32))
        throw EImagingError(name, "decode", "unsupported BMP bit depth " + std::to_string(bits));

    std::vector<uint8_t> palette;  // RGB triples
    const bool greyPalette = IsPaletted(bits) && ReadBmpPalette(data, size, h, name, palette);

    // Rows are padded to 4 bytes: a width of 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes.
    const size_t rowBytes = (static_cast<size_t>(h.Width) * static_cast<size_t>(bits) + 31) / 32 * 4;
    CheckSize(h.Width, h.Height, 3, name, "decode");
    // This checks by division that all Height rows fit after PixelOffset, so no pixel read below
    // can pass the end.
    if (h.PixelOffset > size || (size - h.PixelOffset) / rowBytes < static_cast<size_t>(h.Height))
        throw EImagingError(name, "decode", "truncated BMP pixel data");

    TMaskChannel masks[3];
    if (bits == 16 || bits == 32) {
        // Without bitfields, 32-bit pixels take their colours from the low three bytes.
        uint32_t m[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
        if (bits == 16) {
            m[0] = 0x7C00u;  // 5-5-5 unless the masks say otherwise
            m[1] = 0x03E0u;
            m[2] = 0x001Fu;
        }
        if (bitfields) std::copy(h.Masks, h.Masks + 3, m);
        for (int i = 0; i < 3; ++i) masks[i] = MakeMaskChannel(m[i]);
    }

    TBitmap result(h.Width, h.Height, greyPalette ? 1 : 3);
    for (int y = 0; y < h.Height; ++y) {
        // Bottom-up files store the last image row first.
        const int fileRow = h.TopDown ? y : h.Height - 1 - y;
        const uint8_t* s = data + h.PixelOffset + static_cast<size_t>(fileRow) * rowBytes;
        uint8_t* t = result.Row(y);
        for (int x = 0; x < h.Width; ++x) {
            if (IsPaletted(bits)) {
                const int perByte = 8 / bits;
                // Pixels are packed from the most significant bit: at 4 bits, x = 0 uses shift 4
                // and x = 1 uses shift 0.
                const int shift = 8 - bits * (x % perByte + 1);
                const size_t index = (s[x / perByte] >> shift) & ((1u << bits) - 1);
                if (greyPalette) {
                    t[x] = palette[index * 3];
                } else {
                    std::memcpy(t + x * 3, &palette[index * 3], 3);
                }
            } else if (bits == 24) {
                // 24-bit pixels are stored as B, G, R.
                t[x * 3] = s[x * 3 + 2];
                t[x * 3 + 1] = s[x * 3 + 1];
                t[x * 3 + 2] = s[x * 3];
            } else {
                const uint32_t v = bits == 16 ? Le16(s + x * 2) : Le32(s + x * 4);
                for (int c = 0; c < 3; ++c) t[x * 3 + c] = masks[c].Get(v);
            }
        }
    }
    return result;
}

}  // namespace

// ------------------------------------------------------------ public

int JpegScaleDenominator(int width, int height, int minWidth, int minHeight) {
    if (minWidth <= 0 && minHeight <= 0) return 1;  // no target: full size
    // The strongest reduction is tried first. For example, 4000x3000 with a 400x300 minimum gives
    // 8 (500x375), and with 800x600 it gives 4 (1000x750). When even halving falls short, the
    // image is decoded at full size.
    for (int d : {8, 4, 2}) {
        const int w = (width + d - 1) / d;
        const int h = (height + d - 1) / d;
        if (w >= minWidth && h >= minHeight) return d;
    }
    return 1;
}

TImageInfo ReadImageInfo(const uint8_t* data, size_t size, const std::string& name) {
    TImageInfo info;
    // An Unknown format returns a default TImageInfo instead of throwing. For BMP, Channels is 1
    // only when the palette is grey, which matches what DecodeBmp produces.
    switch (Sniff(data, size)) {
        case TImageFormat::Jpeg:
            if (ScanJpegFrame(data, size, name, info) == TScan::NeedMore)
                throw EImagingError(name, "read header", "truncated JPEG header");
            return info;
        case TImageFormat::Bmp: {
            const TBmpHeader h = ParseBmpHeader(data, size, name);
            info.Format = TImageFormat::Bmp;
            info.Width = h.Width;
            info.Height = h.Height;
            info.Channels = 3;
            if (IsPaletted(h.BitCount)) {
                std::vector<uint8_t> palette;
                if (ReadBmpPalette(data, size, h, name, palette)) info.Channels = 1;
            }
            return info;
        }
        case TImageFormat::Unknown: break;
    }
    return info;
}

TImageInfo ReadImageInfo(const std::string& fileName) {
    // The file is read in growing steps of 64 KiB, then 128 KiB, 256 KiB and so on. The whole
    // prefix is rescanned from its start each time, until the frame header turns up or the file
    // ends.
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(fileName.c_str(), "rb"), &std::fclose);
    if (!f) throw EInOutError(fileName, std::strerror(errno), errno);
    // The frame header normally sits within the first 64 KiB (after EXIF);
    // read on in steps when a large preview block comes first.
    std::vector<uint8_t> prefix;
    size_t step = 65536;
    for (;;) {
        const size_t old = prefix.size();
        prefix.resize(old + step);
        const size_t n = std::fread(prefix.data() + old, 1, step, f.get());
        prefix.resize(old + n);
        if (std::ferror(f.get())) throw EInOutError(fileName, std::strerror(errno ? errno : EIO), errno);
        const bool atEnd = n < step;
        const TImageFormat format = Sniff(prefix.data(), prefix.size());
        // BMP headers and palette fit in the first step.
        if (format != TImageFormat::Jpeg) return ReadImageInfo(prefix.data(), prefix.size(), fileName);
        TImageInfo info;
        if (ScanJpegFrame(prefix.data(), prefix.size(), fileName, info) == TScan::Found) return info;
        if (atEnd) throw EImagingError(fileName, "read header", "truncated JPEG header");
        step *= 2;
    }
}

TBitmap DecodeImage(const uint8_t* data, size_t size, const std::string& name, int minWidth, int minHeight) {
    // minWidth and minHeight only affect JPEG; a BMP always decodes at full size.
    switch (Sniff(data, size)) {
        case TImageFormat::Jpeg: return DecodeJpeg(data, size, name, minWidth, minHeight);
        case TImageFormat::Bmp: return DecodeBmp(data, size, name);
        case TImageFormat::Unknown: break;
    }
    throw EImagingError(name, "decode", size == 0 ? "empty file" : "not a JPEG or BMP file");
}

TBitmap DecodeImage(const std::string& fileName, int minWidth, int minHeight) {
    const std::vector<uint8_t> bytes = ReadImageFileBytes(fileName);
    return DecodeImage(bytes.data(), bytes.size(), fileName, minWidth, minHeight);
}

std::vector<uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality, TJpegColour colour) {
    // The size check ensures that tjCompress2 reads no more than Pixels holds.
    if (bitmap.Empty() || (bitmap.Channels != 1 && bitmap.Channels != 3) ||
        bitmap.Pixels.size() != bitmap.RowBytes() * static_cast<size_t>(bitmap.Height))
        throw std::invalid_argument("EncodeJpeg: empty or inconsistent bitmap");
    quality = std::clamp(quality, 1, 100);

    const TBitmap* source = &bitmap;
    TBitmap expanded;
    // A grey bitmap requested as Colour24 is expanded to RGB, so it is encoded as colour with
    // 4:2:0 subsampling. Otherwise a grey bitmap stays a grey JPEG.
    if (bitmap.Channels == 1 && colour == TJpegColour::Colour24) {
        expanded = TBitmap(bitmap.Width, bitmap.Height, 3);
        for (size_t i = 0; i < bitmap.Pixels.size(); ++i)
            std::memset(&expanded.Pixels[i * 3], bitmap.Pixels[i], 3);
        source = &expanded;
    }
    const bool grey = source->Channels == 1;

    TjHandle tj(tjInitCompress());
    // Encoder errors carry no file name, because the bitmap comes from memory.
    if (!tj.Handle) throw EImagingError("", "encode", "cannot start the JPEG encoder");
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const int rc = tjCompress2(tj.Handle, source->Pixels.data(), source->Width, 0, source->Height,
                               grey ? TJPF_GRAY : TJPF_RGB, &out, &outSize, grey ? TJSAMP_GRAY : TJSAMP_420,
                               quality, TJFLAG_ACCURATEDCT);
    // The owner frees TurboJPEG's buffer with tjFree on every exit, including the throw below. The
    // result is copied into a vector.
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> owner(out, &tjFree);
    if (rc != 0) throw EImagingError("", "encode", TjMessage(tj.Handle));
    return std::vector<uint8_t>(out, out + outSize);
}

}  // namespace velmora
