// The imaging layer: headers, decoding at DCT scale, resampling without
// aliasing, sharpening, rotation, scaled copies and damaged input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Imaging.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// ------------------------------------------------------------ fixtures

TBitmap Gradient(int w, int h, int channels) {
    // Channel 0 ramps with x from 0 at the left edge to 255 at the right, channel 1 ramps with y,
    // and any further channel ramps with x + y. The result is a picture whose every pixel is
    // predictable, so tests can compare decoded or resampled output against it. Channels are
    // stored interleaved, so sample c of pixel x sits at index x * channels + c.
    TBitmap b(w, h, channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                // The std::max(1, ...) guards keep 1-pixel-wide or 1-pixel-high bitmaps from
                // dividing by zero. For example, with w = 64, x = 63 gives 63 * 255 / 63 = 255,
                // and x = 32 gives 8160 / 63 = 129 by integer division.
                const int v = c == 0 ? x * 255 / std::max(1, w - 1)
                              : c == 1 ? y * 255 / std::max(1, h - 1)
                                       : (x + y) * 255 / std::max(1, w + h - 2);
                b.Row(y)[x * channels + c] = static_cast<uint8_t>(v);
            }
    return b;
}

// Cells of `cell` by `cell` pixels alternate between 0 and 255 by the parity of x / cell + y /
// cell, in every channel alike. With cell 1, each pixel differs from its four neighbours, which is
// the worst case for aliasing.
TBitmap Checkerboard(int w, int h, int channels, int cell) {
    TBitmap b(w, h, channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                b.Row(y)[x * channels + c] = ((x / cell + y / cell) % 2) ? 255 : 0;
    return b;
}

TBitmap Uniform(int w, int h, std::vector<uint8_t> colour) {
    // The channel count comes from the length of `colour`, so {10, 200, 77} makes a three-channel
    // bitmap and {30} a grey one.
    TBitmap b(w, h, static_cast<int>(colour.size()));
    // Pixels are interleaved, so i modulo the colour size is the channel of byte i, and every
    // pixel gets the same colour.
    for (size_t i = 0; i < b.Pixels.size(); ++i) b.Pixels[i] = colour[i % colour.size()];
    return b;
}

// Returns the average absolute difference per byte. A size mismatch is recorded as a test failure,
// but only the common prefix is compared, and the sum is still divided by a's size.
double MeanAbsDiff(const TBitmap& a, const TBitmap& b) {
    EXPECT_EQ(a.Pixels.size(), b.Pixels.size());
    double sum = 0;
    for (size_t i = 0; i < std::min(a.Pixels.size(), b.Pixels.size()); ++i)
        sum += std::abs(int(a.Pixels[i]) - int(b.Pixels[i]));
    // The max(1, ...) makes two empty bitmaps compare as 0 instead of dividing by zero.
    return sum / static_cast<double>(std::max<size_t>(1, a.Pixels.size()));
}

// Writes the low `bytes` bytes of value in little-endian order, as BMP headers use. For example,
// 0x0801 with 2 bytes becomes 01 08. The caller must have sized v to hold at + bytes.
void PutLe(std::vector<uint8_t>& v, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) v[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A BMP with a 40-byte header. bits 24 or 32 take the pixels' colours;
// 1, 4 and 8 index `palette` (RGB triples) with index = first channel
// value modulo the palette size.
std::vector<uint8_t> MakeBmp(const TBitmap& b, int bits, bool topDown = false,
                             const std::vector<uint8_t>& palette = {}) {
    // The palette is given as RGB triples, so 48 bytes make 16 entries. It must be non-empty for
    // 1-, 4- and 8-bit files, because the index is taken modulo its size.
    const size_t paletteEntries = palette.size() / 3;
    // Each stored row is rounded up to a whole number of 32-bit words. For example, 13 pixels at
    // 24 bits is 312 bits, (312 + 31) / 32 * 4 = 40 bytes. And 19 pixels at 4 bits is 76 bits,
    // giving 12 bytes.
    const size_t rowBytes = (static_cast<size_t>(b.Width) * bits + 31) / 32 * 4;
    // Pixel data starts after the 14-byte file header, the 40-byte info header and 4 bytes per
    // palette entry.
    const size_t offset = 14 + 40 + paletteEntries * 4;
    // The buffer starts zeroed, so row padding, the fourth byte of 32-bit pixels and all unset
    // index bits are 0. The |= packing below relies on this.
    std::vector<uint8_t> f(offset + rowBytes * b.Height, 0);
    f[0] = 'B';
    f[1] = 'M';
    // The total file size goes at offset 2 and the pixel data offset at 10. The info header size
    // of 40 goes at 14.
    PutLe(f, 2, static_cast<uint32_t>(f.size()), 4);
    PutLe(f, 10, static_cast<uint32_t>(offset), 4);
    PutLe(f, 14, 40, 4);
    PutLe(f, 18, static_cast<uint32_t>(b.Width), 4);
    // A top-down file stores a negative height. Casting the negated int to uint32_t writes its
    // two's-complement bytes, so a reader sees -Height.
    PutLe(f, 22, static_cast<uint32_t>(topDown ? -b.Height : b.Height), 4);
    // Offset 26 holds the plane count, which is 1. Offset 28 holds the bits per pixel. Offset 46
    // holds the number of colours used, which tells the reader how many palette entries follow the
    // header.
    PutLe(f, 26, 1, 2);
    PutLe(f, 28, static_cast<uint32_t>(bits), 2);
    PutLe(f, 46, static_cast<uint32_t>(paletteEntries), 4);
    // Each palette entry is written as blue, green, red and a zero reserved byte, the reverse of
    // the RGB order of the input triples.
    for (size_t i = 0; i < paletteEntries; ++i) {
        f[54 + i * 4] = palette[i * 3 + 2];
        f[54 + i * 4 + 1] = palette[i * 3 + 1];
        f[54 + i * 4 + 2] = palette[i * 3];
    }
    for (int y = 0; y < b.Height; ++y) {
        // Bottom-up files store the last picture row first, so picture row y goes to file row
        // Height - 1 - y unless rows are top-down.
        uint8_t* row = &f[offset + rowBytes * static_cast<size_t>(topDown ? y : b.Height - 1 - y)];
        for (int x = 0; x < b.Width; ++x) {
            const uint8_t* p = b.Row(y) + x * b.Channels;
            // For any channel count other than 3, all three colours come from channel 0, so a grey
            // bitmap becomes grey BMP pixels.
            const uint8_t r = p[0], g = p[b.Channels == 3 ? 1 : 0], bl = p[b.Channels == 3 ? 2 : 0];
            if (bits == 24 || bits == 32) {
                uint8_t* t = row + x * (bits / 8);
                t[0] = bl;
                t[1] = g;
                t[2] = r;
            } else {
                // The palette index is the first channel modulo the entry count. For example, red
                // 200 with 16 entries gives index 8.
                const int index = r % static_cast<int>(paletteEntries);
                const int perByte = 8 / bits;
                // Pixels are packed from the most significant bits down. At 4 bits, an even x
                // shifts by 4 and an odd x by 0. At 1 bit, x % 8 == 0 lands in bit 7.
                row[x / perByte] |= static_cast<uint8_t>(index << (8 - bits * (x % perByte + 1)));
            }
        }
    }
    return f;
}

// Gives each test its own directory under the system temp folder. The name is built from the run's
// random seed and the test name, so tests never share files.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vlm_imaging_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Any leftover directory from an earlier run with the same seed and name is removed first,
        // so each test starts empty.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Writes the bytes in binary mode and returns the full path. The temporary ofstream is closed
    // at the end of the statement, so the file is complete before the path is handed back.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    fs::path dir_;
};

// ------------------------------------------------------------ JPEG

TEST(ImagingJpeg, EncodeDecodeRoundTripKeepsSizeChannelsAndPixels) {
    struct Case {
        int w, h, channels;
    } cases[] = {{64, 48, 3}, {33, 17, 1}, {1, 1, 3}, {1, 1, 1}, {1000, 3, 1}, {5, 701, 1}, {2, 500, 1}, {257, 129, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "x" + std::to_string(c.channels));
        const TBitmap source = Gradient(c.w, c.h, c.channels);
        // Quality 95 keeps the loss small enough for the mean difference bound of 4 below.
        const std::vector<uint8_t> jpeg = EncodeJpeg(source, 95);
        // The header is read from the same bytes before decoding, and it must already report the
        // channel count that the encoder kept.
        const TImageInfo info = ReadImageInfo(jpeg.data(), jpeg.size());
        EXPECT_EQ(info.Format, TImageFormat::Jpeg);
        EXPECT_EQ(FormatName(info.Format), "JPEG");
        EXPECT_EQ(info.Width, c.w);
        EXPECT_EQ(info.Height, c.h);
        EXPECT_EQ(info.Channels, c.channels);
        const TBitmap back = DecodeImage(jpeg.data(), jpeg.size());
        ASSERT_EQ(back.Width, c.w);
        ASSERT_EQ(back.Height, c.h);
        ASSERT_EQ(back.Channels, c.channels);
        EXPECT_LT(MeanAbsDiff(source, back), 4.0);
    }
}

// A lower quality must yield a smaller file. A grey bitmap keeps one component by default, and is
// written with three components when Colour24 is asked for.
TEST(ImagingJpeg, QualityChangesSizeAndColour24WritesThreeComponents) {
    const TBitmap source = Gradient(200, 150, 3);
    EXPECT_LT(EncodeJpeg(source, 30).size(), EncodeJpeg(source, 95).size());
    const TBitmap grey = Gradient(40, 30, 1);
    const std::vector<uint8_t> keep = EncodeJpeg(grey, 85);
    const std::vector<uint8_t> colour = EncodeJpeg(grey, 85, TJpegColour::Colour24);
    EXPECT_EQ(ReadImageInfo(keep.data(), keep.size()).Channels, 1);
    const TBitmap decoded = DecodeImage(colour.data(), colour.size());
    ASSERT_EQ(decoded.Channels, 3);
    // Row 15 is the middle of the 30-pixel-high picture. Every seventh column is checked, and the
    // three channels of a grey picture stored in colour must agree within 2.
    for (int x = 0; x < 40; x += 7) {  // still grey: R = G = B within rounding
        const uint8_t* p = decoded.Row(15) + x * 3;
        EXPECT_NEAR(p[0], p[1], 2);
        EXPECT_NEAR(p[1], p[2], 2);
    }
    // An empty bitmap is expected to be refused with std::invalid_argument rather than producing a
    // file.
    EXPECT_THROW(EncodeJpeg(TBitmap(), 85), std::invalid_argument);
}

// The expected values pick the largest denominator among 1, 2, 4 and 8 whose scaled size, rounded
// up, still reaches both minimums. For example, 801 / 8 rounds up to 101 and 601 / 8 to 76, so 101
// x 76 still takes 8. Only 0 x 0 means "no target" and gives 1, whereas 0 x 1 counts as a target
// and gives 8.
TEST(ImagingJpeg, ScaleDenominatorIsSmallestScaleThatStillCoversTheTarget) {
    struct Case {
        int w, h, minW, minH, expected;
    } cases[] = {
        {800, 600, 0, 0, 1},      {800, 600, 100, 75, 8},  {800, 600, 101, 75, 4}, {800, 600, 100, 76, 4},
        {800, 600, 200, 150, 4},  {800, 600, 201, 1, 2},   {800, 600, 400, 300, 2}, {800, 600, 401, 300, 1},
        {800, 600, 800, 600, 1},  {801, 601, 101, 76, 8},  {7, 7, 1, 1, 8},         {800, 600, 0, 1, 8},     {4000, 3000, 1000, 750, 4},
    };
    // Each failure message names the source size and the target, so a failing row of the table can
    // be identified.
    for (const Case& c : cases)
        EXPECT_EQ(JpegScaleDenominator(c.w, c.h, c.minW, c.minH), c.expected)
            << c.w << "x" << c.h << " for " << c.minW << "x" << c.minH;
}

// Decoding with a minimum size is expected to return the source size divided by the chosen
// denominator, never smaller than asked. For example, 120 x 90 does not fit within 100 x 75, so
// the result is 200 x 150. A minimum larger than the picture, such as 1000 x 1000, returns the
// full 800 x 600 without enlarging.
TEST(ImagingJpeg, DecodeUsesReducedDctScaleAndCoversRequestedSize) {
    const TBitmap source = Gradient(800, 600, 3);
    const std::vector<uint8_t> jpeg = EncodeJpeg(source, 90);
    struct Case {
        int minW, minH, w, h;
    } cases[] = {{0, 0, 800, 600}, {100, 75, 100, 75}, {101, 75, 200, 150}, {120, 90, 200, 150},
                 {400, 300, 400, 300}, {401, 300, 800, 600}, {1000, 1000, 800, 600}};
    for (const Case& c : cases) {
        const TBitmap b = DecodeImage(jpeg.data(), jpeg.size(), "g.jpg", c.minW, c.minH);
        EXPECT_EQ(b.Width, c.w) << c.minW << "x" << c.minH;
        EXPECT_EQ(b.Height, c.h) << c.minW << "x" << c.minH;
        // The reduced decode shows the same picture: compare with a resample
        // of the original.
        EXPECT_LT(MeanAbsDiff(b, Resample(source, b.Width, b.Height)), 5.0);
    }
}

// ------------------------------------------------------------ headers, files

TEST_F(TempDir, ReadImageInfoReadsHeadersOfJpegAndBmpFilesAndIgnoresOthers) {
    // The three files are a JPEG, a 24-bit BMP and a file starting with a PNG signature. Only the
    // first two are expected to be recognised.
    const std::string jpeg = Write("a.jpg", EncodeJpeg(Gradient(321, 123, 3), 80));
    const std::string bmp = Write("b.bmp", MakeBmp(Gradient(77, 55, 3), 24));
    const std::string png = Write("c.png", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0});
    TImageInfo i = ReadImageInfo(jpeg);
    EXPECT_EQ(FormatName(i.Format), "JPEG");
    EXPECT_EQ(i.Width, 321);
    EXPECT_EQ(i.Height, 123);
    i = ReadImageInfo(bmp);
    EXPECT_EQ(FormatName(i.Format), "BMP");
    EXPECT_EQ(i.Width, 77);
    EXPECT_EQ(i.Height, 55);
    // An unrecognised file is not an error for ReadImageInfo: it reports Unknown, an empty format
    // name and zero width.
    i = ReadImageInfo(png);
    EXPECT_EQ(i.Format, TImageFormat::Unknown);
    EXPECT_EQ(FormatName(i.Format), "");
    EXPECT_EQ(i.Width, 0);
}

TEST_F(TempDir, JpegFrameHeaderIsFoundBehindALargeApplicationSegment) {
    // Cameras put EXIF blocks with previews of up to 64 KiB before the frame.
    std::vector<uint8_t> jpeg = EncodeJpeg(Gradient(90, 60, 3), 80);
    // An APP1 segment is the marker FF E1 followed by a big-endian length of 0xFFF0. The length
    // counts its own two bytes plus the payload, so the whole segment is 2 + 0xFFF0 bytes long.
    std::vector<uint8_t> app1 = {0xFF, 0xE1, 0xFF, 0xF0};
    app1.resize(2 + 0xFFF0, 0x55);
    // The new file starts with the two-byte start-of-image marker of the encoded JPEG. Three
    // maximum-size segments are placed after it, putting the frame header about 196 KB into the
    // file.
    std::vector<uint8_t> bigger(jpeg.begin(), jpeg.begin() + 2);
    for (int i = 0; i < 3; ++i) bigger.insert(bigger.end(), app1.begin(), app1.end());
    bigger.insert(bigger.end(), jpeg.begin() + 2, jpeg.end());
    const std::string path = Write("big.jpg", bigger);
    const TImageInfo info = ReadImageInfo(path);
    EXPECT_EQ(info.Width, 90);
    EXPECT_EQ(info.Height, 60);
    // Full decoding through the file path must also skip the inserted segments and return the
    // original width.
    EXPECT_EQ(DecodeImage(path).Width, 90);
}

// ------------------------------------------------------------ BMP

TEST(ImagingBmp, TrueColourFilesDecodeExactlyInBothRowOrders) {
    const TBitmap source = Gradient(13, 7, 3);  // 13 * 3 = 39 bytes: rows padded to 40
    for (int bits : {24, 32})
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(std::to_string(bits) + (topDown ? " top-down" : " bottom-up"));
            // MakeBmp writes each colour byte unchanged, so a decoder that honours padding, row
            // order and BGR order must return exactly the source pixels.
            const std::vector<uint8_t> bmp = MakeBmp(source, bits, topDown);
            const TImageInfo info = ReadImageInfo(bmp.data(), bmp.size());
            EXPECT_EQ(info.Format, TImageFormat::Bmp);
            EXPECT_EQ(info.Width, 13);
            EXPECT_EQ(info.Height, 7);
            const TBitmap b = DecodeImage(bmp.data(), bmp.size());
            ASSERT_EQ(b.Channels, 3);
            EXPECT_EQ(b.Pixels, source.Pixels);
        }
}

TEST(ImagingBmp, PaletteFilesDecodeThroughThePaletteAndGreyPalettesGiveGrey) {
    // The palette indices come from channel 0 of a 19-wide gradient, x * 255 / 18. MakeBmp reduces
    // them modulo the entry count.
    const TBitmap indices = Gradient(19, 5, 1);
    for (int bits : {1, 4, 8}) {
        SCOPED_TRACE(bits);
        const int entries = 1 << bits;
        std::vector<uint8_t> colour, grey;
        for (int i = 0; i < entries; ++i) {
            // The colour palette has distinct entries. Its bytes wrap around for the 8-bit case,
            // which is harmless because the expected values are read back from the same table.
            colour.insert(colour.end(), {uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 3)});
            // The grey palette has equal R, G and B in every entry, and such a file is expected to
            // decode and report as one channel.
            grey.insert(grey.end(), 3, uint8_t(255 - i));
        }
        const std::vector<uint8_t> cbmp = MakeBmp(indices, bits, false, colour);
        // The colour file is written bottom-up and the grey file top-down, so both row orders are
        // covered for palette formats too.
        const std::vector<uint8_t> gbmp = MakeBmp(indices, bits, true, grey);
        const TBitmap c = DecodeImage(cbmp.data(), cbmp.size());
        const TBitmap g = DecodeImage(gbmp.data(), gbmp.size());
        ASSERT_EQ(c.Channels, 3);
        ASSERT_EQ(g.Channels, 1);
        EXPECT_EQ(ReadImageInfo(gbmp.data(), gbmp.size()).Channels, 1);
        EXPECT_EQ(ReadImageInfo(cbmp.data(), cbmp.size()).Channels, 3);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 19; ++x) {
                // This repeats MakeBmp's own index rule, so the expected colour is exactly the
                // palette entry that was packed.
                const int index = indices.Row(y)[x] % entries;
                EXPECT_EQ(c.Row(y)[x * 3], colour[index * 3]);
                EXPECT_EQ(c.Row(y)[x * 3 + 1], colour[index * 3 + 1]);
                EXPECT_EQ(c.Row(y)[x * 3 + 2], colour[index * 3 + 2]);
                EXPECT_EQ(g.Row(y)[x], 255 - index);
            }
    }
}

TEST(ImagingBmp, BitfieldFilesScaleEachMaskToEightBits) {
    // 2 x 1 pixels, 16 bits 5-6-5: pure red and a mid grey; rows padded to 4 bytes.
    std::vector<uint8_t> f(14 + 40 + 12 + 4, 0);
    f[0] = 'B';
    f[1] = 'M';
    // The pixel data starts after the 40-byte header and the 12 bytes of three 32-bit masks.
    PutLe(f, 10, 14 + 40 + 12, 4);
    PutLe(f, 14, 40, 4);
    PutLe(f, 18, 2, 4);
    PutLe(f, 22, 1, 4);
    PutLe(f, 26, 1, 2);
    PutLe(f, 28, 16, 2);
    // Compression 3 at offset 30 marks bit-field masks. The masks for red, green and blue follow
    // at offsets 54, 58 and 62.
    PutLe(f, 30, 3, 4);  // bit fields
    PutLe(f, 54, 0xF800, 4);
    PutLe(f, 58, 0x07E0, 4);
    PutLe(f, 62, 0x001F, 4);
    // The first pixel is red at full value with green and blue zero, which is expected to scale to
    // 255, 0, 0.
    PutLe(f, 66, 0xF800, 2);
    // The second pixel has red 15 of 31, green 31 of 63 and blue 15 of 31. Scaling each mask's
    // maximum to 255 gives 15 * 255 / 31 ≈ 123.4 and 31 * 255 / 63 ≈ 125.5, hence the expected
    // 123, 125, 123.
    PutLe(f, 68, (15u << 11) | (31u << 5) | 15u, 2);
    const TBitmap b = DecodeImage(f.data(), f.size(), "565.bmp");
    ASSERT_EQ(b.Width, 2);
    ASSERT_EQ(b.Channels, 3);
    EXPECT_EQ(b.Pixels, (std::vector<uint8_t>{255, 0, 0, 123, 125, 123}));
}

// ------------------------------------------------------------ resampling

TEST(ImagingResample, FineCheckerboardShrinksToUniformGreyWithoutAliasing) {
    // Nearest-pixel or bilinear shrinking would pick out stripes and moiré
    // here; area averaging must give flat mid grey for any factor, as long as
    // the pattern is finer than the target grid.
    for (int channels : {1, 3})
        for (int cell : {1, 2})
            for (int target : {37, 50, 99, 128}) {
                SCOPED_TRACE("channels " + std::to_string(channels) + " cell " + std::to_string(cell) +
                             " target " + std::to_string(target));
                // The target height is three quarters of the width, keeping the 4:3 aspect, so 37
                // gives 27. The shrink factors, such as 400 / 37 ≈ 10.8, are mostly not integers.
                const TBitmap r = Resample(Checkerboard(400, 300, channels, cell), target, target * 3 / 4);
                ASSERT_EQ(r.Channels, channels);
                int lo = 255, hi = 0;
                for (uint8_t v : r.Pixels) {
                    lo = std::min<int>(lo, v);
                    hi = std::max<int>(hi, v);
                }
                // The true mean of a 0/255 checkerboard is 127.5. The ±12 band tolerates edge
                // effects but no visible stripes.
                EXPECT_GE(lo, 128 - 12);
                EXPECT_LE(hi, 128 + 12);
            }
}

TEST(ImagingResample, UniformColourStaysExactWhenShrinkingOrEnlarging) {
    const TBitmap source = Uniform(300, 200, {10, 200, 77});
    // The sizes include shrinking, enlarging, a 1-pixel-high row, a single pixel and mixed
    // enlarging with shrinking. A constant picture must stay exactly constant in every case, so no
    // weight may sum to anything but one.
    for (auto [w, h] : {std::pair{123, 45}, {299, 1}, {1, 1}, {700, 500}, {300, 999}, {17, 400}}) {
        const TBitmap r = Resample(source, w, h);
        ASSERT_EQ(r.Width, w);
        ASSERT_EQ(r.Height, h);
        // Every output byte must equal the source colour's channel i % 3, with no rounding drift.
        for (size_t i = 0; i < r.Pixels.size(); ++i) ASSERT_EQ(r.Pixels[i], source.Pixels[i % 3]) << w << "x" << h;
    }
}

TEST(ImagingResample, IntegerShrinkEqualsBlockMean) {
    // The straightforward form of area averaging: mean of each 4x4 block.
    std::mt19937 rng(7);
    TBitmap source(64, 40, 3);
    for (uint8_t& v : source.Pixels) v = static_cast<uint8_t>(rng());
    // 64 x 40 to 16 x 10 is exactly a factor of 4 in both directions, so each target pixel covers
    // one whole 4 x 4 block.
    const TBitmap r = Resample(source, 16, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 16; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 4; ++dy)
                    for (int dx = 0; dx < 4; ++dx) sum += source.Row(y * 4 + dy)[(x * 4 + dx) * 3 + c];
                // The tolerance of 0.51 allows rounding the block mean to the nearest integer and
                // nothing more.
                EXPECT_NEAR(r.Row(y)[x * 3 + c], sum / 16.0, 0.51) << x << "," << y << "," << c;
            }
}

TEST(ImagingResample, GreyPathMatchesColourPathOnGreyPictures) {
    const TBitmap grey = Gradient(211, 97, 1);
    TBitmap colour(211, 97, 3);
    // Each grey value is copied into all three channels, so both paths see the same picture.
    for (size_t i = 0; i < grey.Pixels.size(); ++i)
        for (int c = 0; c < 3; ++c) colour.Pixels[i * 3 + c] = grey.Pixels[i];
    for (auto [w, h] : {std::pair{50, 23}, {400, 200}, {211, 40}}) {
        const TBitmap g = Resample(grey, w, h);
        const TBitmap c = Resample(colour, w, h);
        ASSERT_EQ(g.Channels, 1);
        // The grey result must match channel 0 of the colour result exactly, for shrinking,
        // enlarging and shrinking in one direction only.
        for (size_t i = 0; i < g.Pixels.size(); ++i) ASSERT_EQ(g.Pixels[i], c.Pixels[i * 3]);
    }
}

TEST(ImagingResample, EnlargingInterpolatesBetweenNeighboursAndKeepsCorners) {
    TBitmap source(2, 1, 1);
    source.Pixels = {0, 200};
    // A 2 x 1 picture is enlarged to 8 x 3. Every row must start at 0, end at 200 and never
    // decrease in between.
    const TBitmap r = Resample(source, 8, 3);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(r.Row(y)[0], 0);
        EXPECT_EQ(r.Row(y)[7], 200);
        for (int x = 1; x < 8; ++x) EXPECT_GE(r.Row(y)[x], r.Row(y)[x - 1]);
        EXPECT_GT(r.Row(y)[4], 0);    // in between, not a copy of the
        EXPECT_LT(r.Row(y)[3], 200);  // nearest source pixel
    }
}

// Area averaging must keep the picture's overall mean within half a level, even at the uneven
// factors of about 3 and 9.1.
TEST(ImagingResample, ShrinkingKeepsMeanAndOrderOfAGradient) {
    const TBitmap source = Gradient(1000, 700, 3);
    const TBitmap r = Resample(source, 333, 77);
    double sumSource = 0, sumTarget = 0;
    for (uint8_t v : source.Pixels) sumSource += v;
    for (uint8_t v : r.Pixels) sumTarget += v;
    EXPECT_NEAR(sumSource / source.Pixels.size(), sumTarget / r.Pixels.size(), 0.5);
    // Row 40, channel 0, follows the x ramp, so the resampled values must never decrease from left
    // to right.
    for (int x = 1; x < 333; ++x) EXPECT_GE(r.Row(40)[x * 3], r.Row(40)[(x - 1) * 3]);
}

// ------------------------------------------------------------ sharpen, rotate

TEST(ImagingSharpen, RaisesContrastAtEdgesOnlyAndMildly) {
    TBitmap edge(20, 10, 1);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) edge.Row(y)[x] = x < 10 ? 100 : 160;
    TBitmap s = edge;
    // Sharpen works in place, so the copy s is changed and edge stays as the reference.
    Sharpen(s, 5);
    EXPECT_LT(s.Row(5)[9], 100);   // dark side darker
    EXPECT_GT(s.Row(5)[10], 160);  // bright side brighter
    EXPECT_GT(s.Row(5)[9], 80);    // but mildly
    EXPECT_LT(s.Row(5)[10], 180);
    // Columns 0 and 19 lie 9 pixels from the step and are expected to keep their values exactly.
    EXPECT_EQ(s.Row(5)[0], 100);  // flat areas stay
    EXPECT_EQ(s.Row(5)[19], 160);

    TBitmap zero = edge;
    // An amount of 0 must leave every byte unchanged, and so must any amount on a uniform picture.
    Sharpen(zero, 0);
    EXPECT_EQ(zero.Pixels, edge.Pixels);
    TBitmap flat = Uniform(9, 9, {30, 60, 90});
    const TBitmap before = flat;
    Sharpen(flat, 10);
    EXPECT_EQ(flat.Pixels, before.Pixels);
}

TEST(ImagingRotate, QuarterTurnsMovePixelsExactlyAndUndoEachOther) {
    TBitmap s(3, 2, 1);
    s.Pixels = {1, 2, 3,
                4, 5, 6};
    // A clockwise quarter turn swaps width and height. The new top row reads the old left column
    // from bottom to top, giving 4, 1, then 5, 2, then 6, 3.
    const TBitmap cw = Rotate90(s, true);
    ASSERT_EQ(cw.Width, 2);
    ASSERT_EQ(cw.Height, 3);
    EXPECT_EQ(cw.Pixels, (std::vector<uint8_t>{4, 1,
                                               5, 2,
                                               6, 3}));
    // A counter-clockwise turn reads the old right column from top to bottom as the new top row,
    // giving 3, 6.
    const TBitmap ccw = Rotate90(s, false);
    EXPECT_EQ(ccw.Pixels, (std::vector<uint8_t>{3, 6,
                                                2, 5,
                                                1, 4}));

    const TBitmap colour = Gradient(31, 17, 3);
    // A turn followed by its opposite, four clockwise turns, and a half turn taken either way must
    // all match exactly, because quarter turns only move bytes.
    EXPECT_EQ(Rotate90(Rotate90(colour, true), false).Pixels, colour.Pixels);
    TBitmap turned = colour;
    for (int i = 0; i < 4; ++i) turned = Rotate90(turned, true);
    EXPECT_EQ(turned.Width, 31);
    EXPECT_EQ(turned.Pixels, colour.Pixels);
    EXPECT_EQ(Rotate90(Rotate90(colour, true), true).Pixels, Rotate90(Rotate90(colour, false), false).Pixels);
}

TEST(ImagingRotate, FourJpegRoundTripsKeepThePicture) {
    TBitmap b = Gradient(64, 48, 3);
    const TBitmap original = b;
    for (int i = 0; i < 4; ++i) {
        // 64 x 48 makes each turned frame a whole number of blocks. Four encode-decode cycles add
        // up their loss, so the bound here is 6 rather than 4.
        const std::vector<uint8_t> jpeg = EncodeJpeg(Rotate90(b, true), kDefaultJpegQuality);
        b = DecodeImage(jpeg.data(), jpeg.size());
    }
    ASSERT_EQ(b.Width, 64);
    ASSERT_EQ(b.Height, 48);
    EXPECT_LT(MeanAbsDiff(b, original), 6.0);
}

// A JPEG with an EXIF block whose IFD0 holds only the orientation tag,
// in either byte order.
std::vector<uint8_t> WithOrientation(const std::vector<uint8_t>& jpeg, int orientation, bool motorola) {
    // The TIFF header is a byte-order mark, the number 42 and the offset 8 of IFD0, which starts
    // right after the header.
    std::vector<uint8_t> tiff = motorola ? std::vector<uint8_t>{'M', 'M', 0, 42, 0, 0, 0, 8}
                                         : std::vector<uint8_t>{'I', 'I', 42, 0, 8, 0, 0, 0};
    // Appends a 16-bit value in the chosen byte order.
    const auto u16 = [&](int v) {
        const uint8_t hi = static_cast<uint8_t>(v >> 8), lo = static_cast<uint8_t>(v);
        tiff.insert(tiff.end(), motorola ? std::initializer_list<uint8_t>{hi, lo}
                                         : std::initializer_list<uint8_t>{lo, hi});
    };
    // A 32-bit value is written as two halves, the high half first in big-endian order. Every
    // value passed here fits in 16 bits, so the high half is 0.
    const auto u32 = [&](int v) { motorola ? (u16(0), u16(v)) : (u16(v), u16(0)); };
    u16(1);  // one entry: tag, SHORT, count 1, the value left-aligned
    // Tag 0x0112 is orientation, type 3 is SHORT, and the count is 1. The short value occupies the
    // first two bytes of the 4-byte value field, followed by two zero bytes.
    u16(0x0112);
    u16(3);
    u32(1);
    u16(orientation);
    u16(0);
    u32(0);  // no next IFD
    std::vector<uint8_t> app1 = {'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    // The APP1 length counts its own two bytes plus the "Exif\0\0" identifier and the TIFF data.
    const size_t length = app1.size() + 2;
    // The new file starts with the start-of-image marker followed at once by the APP1 marker and
    // its big-endian length.
    std::vector<uint8_t> out = {0xFF, 0xD8, 0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)};
    out.insert(out.end(), app1.begin(), app1.end());
    // The source's own start-of-image marker is skipped, so the EXIF block sits directly after the
    // new one.
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// Returns a left-right mirror image: column x takes column Width - 1 - x, and channels keep their
// order.
TBitmap Mirrored(const TBitmap& b) {
    TBitmap m(b.Width, b.Height, b.Channels);
    for (int y = 0; y < b.Height; ++y)
        for (int x = 0; x < b.Width; ++x)
            for (int c = 0; c < b.Channels; ++c)
                m.Row(y)[x * b.Channels + c] = b.Row(y)[(b.Width - 1 - x) * b.Channels + c];
    return m;
}

// The eight EXIF orientations are the four quarter turns, each with and
// without a mirror image first.
TEST(ImagingOrientation, EachValueTurnsAndMirrorsAsTheTagSays) {
    const TBitmap b = Gradient(5, 3, 3);
    const TBitmap m = Mirrored(b);
    // Plain Rotate90 is used to build the expected pictures, so the test pins OrientUpright to
    // these quarter-turn compositions.
    const auto cw = [](const TBitmap& x) { return Rotate90(x, true); };
    const auto ccw = [](const TBitmap& x) { return Rotate90(x, false); };
    const struct {
        int Orientation;
        TBitmap Expected;
    } cases[] = {{1, b}, {2, m}, {3, cw(cw(b))}, {4, cw(cw(m))}, {5, ccw(m)}, {6, cw(b)}, {7, cw(m)}, {8, ccw(b)},
                 {0, b}, {9, b}};
    for (const auto& c : cases) {
        const TBitmap upright = OrientUpright(b, c.Orientation);
        EXPECT_EQ(upright.Width, c.Expected.Width) << c.Orientation;
        EXPECT_EQ(upright.Pixels, c.Expected.Pixels) << c.Orientation;
    }
}

TEST(ImagingOrientation, ThumbnailsAndCopiesOfATurnedPhotoAreUpright) {
    // Stored lying on its side: left half red, right half blue. Orientation 6
    // turns it a quarter clockwise, so red must end up on top.
    TBitmap lying(80, 40, 3);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x) lying.Row(y)[x * 3 + (x < 40 ? 0 : 2)] = 255;
    const std::vector<uint8_t> plain = EncodeJpeg(lying, 95);
    for (bool motorola : {false, true}) {
        const std::vector<uint8_t> jpeg = WithOrientation(plain, 6, motorola);
        // Both byte orders must yield orientation 6.
        EXPECT_EQ(JpegOrientation(jpeg.data(), jpeg.size()), 6);
        const TScaledImage thumb = MakeThumbnail(jpeg.data(), jpeg.size(), "turned.jpg");
        // The source size reported with a thumbnail is the upright size, 40 x 80, not the stored
        // 80 x 40.
        EXPECT_EQ(thumb.SourceWidth, 40);
        EXPECT_EQ(thumb.SourceHeight, 80);
        const TBitmap upright = DecodeImage(thumb.Jpeg.data(), thumb.Jpeg.size());
        ASSERT_EQ(upright.Width, 40);
        ASSERT_EQ(upright.Height, 80);
        // Pixel row 10, column 20, red channel lies in the top quarter of the upright picture. Row
        // 70's blue channel lies in the bottom quarter.
        EXPECT_GT(upright.Row(10)[20 * 3], 200) << "red on top";
        EXPECT_GT(upright.Row(70)[20 * 3 + 2], 200) << "blue below";
        const TScaledImage copy = MakeScaledCopy(jpeg.data(), jpeg.size(), "turned.jpg", 40);
        // A copy with a longest edge of 40 scales the upright 40 x 80 to 20 x 40.
        EXPECT_EQ(copy.Width, 20);
        EXPECT_EQ(copy.Height, 40);
    }
    EXPECT_EQ(JpegOrientation(plain.data(), plain.size()), 1) << "no EXIF block";
    std::vector<uint8_t> damaged = WithOrientation(plain, 6, false);
    // In the built file, bytes 12 to 19 are the TIFF header, so bytes 16 to 19 hold the
    // little-endian IFD0 offset. Setting its low byte to 0xF0 makes that offset 240, past the end
    // of the block.
    damaged[16] = 0xF0;  // IFD0 offset far outside the block
    EXPECT_EQ(JpegOrientation(damaged.data(), damaged.size()), 1) << "a damaged block reads as stored";
    damaged = WithOrientation(plain, 6, false);
    // Keeping 24 bytes leaves the TIFF header and only the first four bytes of IFD0, so the entry
    // is incomplete.
    damaged.resize(24);
    EXPECT_EQ(JpegOrientation(damaged.data(), damaged.size()), 1) << "cut inside the block";
}

// What a JPEG shows: decoded and turned upright by its orientation.
TBitmap Shown(const std::vector<uint8_t>& jpeg) {
    // Decodes and then applies the file's own orientation, giving the picture a viewer would show.
    return OrientUpright(DecodeImage(jpeg.data(), jpeg.size()), JpegOrientation(jpeg.data(), jpeg.size()));
}

// Whole blocks turn in the DCT domain; other sizes are encoded anew. Either
// way the picture as shown turns the way asked, mirrored orientations
// included, and the EXIF block stays.
TEST(ImagingRotateJpeg, TurnsThePictureAsShownLosslesslyWhereBlocksAllow) {
    const struct {
        int Width, Height;
        bool Lossless;
    } sizes[] = {{64, 48, true}, {60, 45, false}};
    for (const auto& size : sizes)
        for (int orientation : {1, 2, 5, 6})
            for (bool clockwise : {true, false}) {
                const std::vector<uint8_t> plain = EncodeJpeg(Gradient(size.Width, size.Height, 3), 95);
                const std::vector<uint8_t> jpeg = orientation == 1 ? plain : WithOrientation(plain, orientation, false);
                // Orientations 2 and 5 are mirrored, 6 is unmirrored but turned, and 1 has no EXIF
                // block. Together they check that the turn is applied to the picture as shown, not
                // as stored.
                const TRotatedJpeg turned = RotateJpeg90(jpeg.data(), jpeg.size(), clockwise, "p.jpg");
                const std::string what = std::to_string(size.Width) + " o" + std::to_string(orientation) +
                                         (clockwise ? " cw" : " ccw");
                EXPECT_EQ(turned.Lossless, size.Lossless) << what;
                // The orientation tag must come through unchanged.
                EXPECT_EQ(JpegOrientation(turned.Jpeg.data(), turned.Jpeg.size()), orientation) << what;
                // The expectation is the shown original turned the requested way, compared against
                // what the turned file shows.
                const TBitmap expected = Rotate90(Shown(jpeg), clockwise);
                const TBitmap shown = Shown(turned.Jpeg);
                ASSERT_EQ(shown.Width, expected.Width) << what;
                ASSERT_EQ(shown.Height, expected.Height) << what;
                EXPECT_LT(MeanAbsDiff(shown, expected), size.Lossless ? 1.5 : 4.0) << what;
                // The thumbnail made beside the turn is the one of the turned photo.
                const TScaledImage beside = MakeTurnedThumbnail(jpeg.data(), jpeg.size(), "p.jpg", clockwise);
                const TScaledImage after = MakeThumbnail(turned.Jpeg.data(), turned.Jpeg.size(), "p.jpg");
                EXPECT_EQ(beside.SourceWidth, after.SourceWidth) << what;
                EXPECT_EQ(beside.SourceHeight, after.SourceHeight) << what;
                EXPECT_LT(MeanAbsDiff(DecodeImage(beside.Jpeg.data(), beside.Jpeg.size()),
                                      DecodeImage(after.Jpeg.data(), after.Jpeg.size())),
                          4.0)
                    << what;
            }
}

TEST(ImagingRotateJpeg, FourLosslessTurnsGiveTheOriginalPixelsAndOtherFormatsAreRefused) {
    const std::vector<uint8_t> original = EncodeJpeg(Gradient(64, 48, 3), 90);
    std::vector<uint8_t> jpeg = original;
    // Each turn feeds the previous output back in, using the default file name argument.
    for (int i = 0; i < 4; ++i) jpeg = RotateJpeg90(jpeg.data(), jpeg.size(), true).Jpeg;
    // After four lossless turns the decoded pixels must be identical, not merely close.
    EXPECT_EQ(DecodeImage(jpeg.data(), jpeg.size()).Pixels, DecodeImage(original.data(), original.size()).Pixels);
    const std::vector<uint8_t> bmp = MakeBmp(Gradient(8, 8, 3), 24);
    // Turning applies only to JPEG: a BMP and plain text are both expected to throw EImagingError.
    EXPECT_THROW(RotateJpeg90(bmp.data(), bmp.size(), true, "b.bmp"), EImagingError);
    const std::vector<uint8_t> text = {'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    EXPECT_THROW(RotateJpeg90(text.data(), text.size(), true, "t.jpg"), EImagingError);
}

// ------------------------------------------------------------ scaled copies

TEST(ImagingScaledCopy, ScaledSizeKeepsAspectAndNeverEnlarges) {
    struct Case {
        int w, h, edge, ew, eh;
    } cases[] = {
        {1600, 1200, 1000, 1000, 750}, {1200, 1600, 1000, 750, 1000}, {1500, 1500, 1000, 1000, 1000},
        {4000, 3000, 120, 120, 90},    {3000, 4000, 120, 90, 120},    {5000, 10, 120, 120, 1},
        {500, 300, 1000, 500, 300},    {1000, 999, 1000, 1000, 999},  {1001, 3, 1000, 1000, 3},
        {640, 427, 120, 120, 80},      {427, 640, 120, 80, 120},
    };
    for (const Case& c : cases) {
        // Results come back through the two reference arguments, which start at 0.
        int w = 0, h = 0;
        ScaledSize(c.w, c.h, c.edge, w, h);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h << " to " << c.edge;
        EXPECT_EQ(h, c.eh) << c.w << "x" << c.h << " to " << c.edge;
    }
}

TEST_F(TempDir, ScaledCopiesAndThumbnailsHaveTheirSizeAndShowThePicture) {
    const TBitmap landscape = Gradient(1600, 1200, 3);
    const std::string jpg = Write("land.jpg", EncodeJpeg(landscape, 90));
    const std::string portrait = Write("port.jpg", EncodeJpeg(Gradient(1200, 1600, 3), 90));
    const std::string small = Write("small.jpg", EncodeJpeg(Gradient(500, 300, 3), 90));
    const std::string grey = Write("grey.jpg", EncodeJpeg(Gradient(900, 600, 1), 90));
    const std::string bmp = Write("pic.bmp", MakeBmp(Gradient(300, 200, 3), 24));
    struct Case {
        std::string file;
        int edge, w, h, sw, sh;
    } cases[] = {{jpg, 1000, 1000, 750, 1600, 1200}, {portrait, 1000, 750, 1000, 1200, 1600},
                 {small, 1000, 500, 300, 500, 300},  {jpg, kThumbnailEdge, 120, 90, 1600, 1200},
                 {grey, 600, 600, 400, 900, 600},    {bmp, kThumbnailEdge, 120, 80, 300, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " to " + std::to_string(c.edge));
        // Rows whose edge equals kThumbnailEdge go through MakeThumbnail, all others through
        // MakeScaledCopy.
        const TScaledImage s = c.edge == kThumbnailEdge ? MakeThumbnail(c.file) : MakeScaledCopy(c.file, c.edge);
        EXPECT_EQ(s.Width, c.w);
        EXPECT_EQ(s.Height, c.h);
        EXPECT_EQ(s.SourceWidth, c.sw);
        EXPECT_EQ(s.SourceHeight, c.sh);
        const TBitmap d = DecodeImage(s.Jpeg.data(), s.Jpeg.size());
        EXPECT_EQ(d.Width, c.w);
        EXPECT_EQ(d.Height, c.h);
        // Even the grey source is expected to come out with three channels.
        EXPECT_EQ(d.Channels, 3);  // copies are always 24-bit colour
    }
    const TScaledImage thumb = MakeThumbnail(jpg);
    const TBitmap decoded = DecodeImage(thumb.Jpeg.data(), thumb.Jpeg.size());
    // The thumbnail must show the same picture as a direct resample of the original gradient.
    EXPECT_LT(MeanAbsDiff(decoded, Resample(landscape, 120, 90)), 5.0);
}

TEST(ImagingThreads, ConcurrentDecodeAndResampleGiveTheSameResults) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(Gradient(640, 480, 3), 85);
    // A single-threaded run sets the reference bytes before any thread starts.
    const TScaledImage expected = MakeScaledCopy(jpeg.data(), jpeg.size(), "t.jpg", 200);
    std::vector<std::vector<uint8_t>> results(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) results[t] = MakeScaledCopy(jpeg.data(), jpeg.size(), "t.jpg", 200).Jpeg;
        });
    for (std::thread& t : threads) t.join();
    // Every concurrent result must be byte-identical to the single-threaded one.
    for (const auto& r : results) EXPECT_EQ(r, expected.Jpeg);
}

// ------------------------------------------------------------ real camera files

fs::path SampleFolder() {
    // A non-empty VELMORA_SHARED_DATA environment variable overrides the build-time
    // VELMORA_SHARED_DATA path. An empty value falls back to the build-time path.
    if (const char* env = std::getenv("VELMORA_SHARED_DATA"); env && *env) return fs::path(env) / "exif";
    return fs::path(VELMORA_SHARED_DATA) / "exif";
}

TEST(ImagingRealFiles, CameraJpegsGiveTheSizeExiftoolReadsAndDecode) {
    const fs::path folder = SampleFolder();
    // The test is skipped when the table cannot be opened.
    std::ifstream table(folder / "expected.tsv");
    if (!table) GTEST_SKIP() << "sample folder absent: " << folder << " (set VELMORA_SHARED_DATA)";
    std::string line;
    std::getline(table, line);  // column names
    int checked = 0;
    // Each row is tab-separated. Column 0 is the file name, column 1 the format, and columns 8 and
    // 9 the width and height. Rows with fewer than 10 columns are skipped.
    while (std::getline(table, line)) {
        std::vector<std::string> cols;
        std::stringstream fields(line);
        for (std::string f; std::getline(fields, f, '\t');) cols.push_back(f);
        if (cols.size() < 10) continue;
        const std::string file = (folder / cols[0]).string();
        SCOPED_TRACE(cols[0]);
        // TIFF files are expected to be unknown to ReadImageInfo and refused by MakeThumbnail.
        if (cols[1] == "TIFF") {
            EXPECT_EQ(ReadImageInfo(file).Format, TImageFormat::Unknown);
            EXPECT_THROW(MakeThumbnail(file), EImagingError);
            continue;
        }
        // A "-" width marks a file cut before its frame header; both reading the header and making
        // a thumbnail must throw.
        if (cols[8] == "-") {  // cut off before the picture: no size to read
            EXPECT_THROW(ReadImageInfo(file), EImagingError);
            EXPECT_THROW(MakeThumbnail(file), EImagingError);
            continue;
        }
        const TImageInfo info = ReadImageInfo(file);
        EXPECT_EQ(info.Format, TImageFormat::Jpeg);
        EXPECT_EQ(info.Width, std::stoi(cols[8]));
        EXPECT_EQ(info.Height, std::stoi(cols[9]));
        const TBitmap b = DecodeImage(file);
        EXPECT_EQ(b.Width, info.Width);
        EXPECT_EQ(b.Height, info.Height);
        const TScaledImage thumb = MakeThumbnail(file);
        // The thumbnail's longer side equals kThumbnailEdge, or the source's longer side if that
        // is smaller, since thumbnails never enlarge.
        EXPECT_EQ(std::max(thumb.Width, thumb.Height), std::min(kThumbnailEdge, std::max(info.Width, info.Height)));
        ++checked;
    }
    // At least one JPEG row must have been fully checked, so an empty or all-skipped table fails.
    EXPECT_GT(checked, 0);
}

// ------------------------------------------------------------ damaged input

TEST_F(TempDir, UnreadableAndNonImageFilesFailWithTheFileName) {
    // The path is never written, so every call on it must fail to open.
    const std::string missing = (dir_ / "missing.jpg").string();
    try {
        DecodeImage(missing);
        ADD_FAILURE() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.FileName, missing);
        EXPECT_NE(std::string(e.what()).find("missing.jpg"), std::string::npos);
    }
    EXPECT_THROW(ReadImageInfo(missing), EInOutError);
    EXPECT_THROW(MakeThumbnail(missing), EInOutError);

    const std::string empty = Write("empty.jpg", {});
    const std::string text = Write("text.jpg", {'h', 'e', 'l', 'l', 'o'});
    // An empty file and a text file read as Unknown, but every attempt to decode or scale them
    // throws EImagingError, naming the file.
    for (const std::string& f : {empty, text}) {
        EXPECT_EQ(ReadImageInfo(f).Format, TImageFormat::Unknown);
        try {
            MakeScaledCopy(f, 1000);
            ADD_FAILURE() << "no exception for " << f;
        } catch (const EImagingError& e) {
            EXPECT_EQ(e.FileName, f);
            EXPECT_NE(std::string(e.what()).find(fs::path(f).filename().string()), std::string::npos);
        }
        EXPECT_THROW(DecodeImage(f), EImagingError);
    }
}

TEST(ImagingDamaged, TruncatedJpegDecodesWhatItCanOnceTheHeadersAreComplete) {
    const TBitmap source = Gradient(160, 120, 3);
    const std::vector<uint8_t> jpeg = EncodeJpeg(source, 90);
    // Cut in the headers: a clean error.
    for (size_t cut : {size_t{3}, size_t{20}, size_t{100}}) {
        // Each cut keeps only the first `cut` bytes and is expected to throw.
        std::vector<uint8_t> part(jpeg.begin(), jpeg.begin() + cut);
        EXPECT_THROW(DecodeImage(part.data(), part.size(), "cut.jpg"), EImagingError) << cut;
    }
    // Cut in the picture data: the full-size picture, its top part intact.
    std::vector<uint8_t> half(jpeg.begin(), jpeg.begin() + jpeg.size() * 2 / 3);
    const TBitmap b = DecodeImage(half.data(), half.size(), "half.jpg");
    ASSERT_EQ(b.Width, 160);
    ASSERT_EQ(b.Height, 120);
    int rowsClose = 0;
    for (int y = 0; y < 120; ++y) {
        double d = 0;
        for (size_t i = 0; i < b.RowBytes(); ++i) d += std::abs(int(b.Row(y)[i]) - int(source.Row(y)[i]));
        // A row counts as intact when its mean byte difference from the source is below 4.
        if (d / b.RowBytes() < 4) ++rowsClose;
    }
    // At least 16 rows, two rows of 8-pixel blocks, must match the source.
    EXPECT_GE(rowsClose, 16);
}

TEST(ImagingDamaged, EveryCutAndByteFlipEndsInAPictureOrAnImagingError) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(Gradient(48, 40, 3), 80);
    const std::vector<uint8_t> bmp = MakeBmp(Gradient(21, 9, 3), 24);
    std::vector<uint8_t> pal;
    // The 16 palette entries make the 4-bit file's indices 0 to 15.
    for (int i = 0; i < 16; ++i) pal.insert(pal.end(), {uint8_t(i), uint8_t(i * 2), uint8_t(i * 3)});
    const std::vector<uint8_t> bmp4 = MakeBmp(Gradient(21, 9, 1), 4, false, pal);
    std::mt19937 rng(11);
    for (const std::vector<uint8_t>* file : {&jpeg, &bmp, &bmp4}) {
        // Only EImagingError is caught, so any other exception fails the test. Any returned bitmap
        // must have exactly RowBytes * Height bytes of pixels.
        auto attempt = [](const std::vector<uint8_t>& bytes) {
            try {
                (void)ReadImageInfo(bytes.data(), bytes.size(), "x");
                const TBitmap b = DecodeImage(bytes.data(), bytes.size(), "x", 10, 10);
                EXPECT_EQ(b.Pixels.size(), b.RowBytes() * static_cast<size_t>(b.Height));
                (void)MakeThumbnail(bytes.data(), bytes.size(), "x");
            } catch (const EImagingError&) {
            }
        };
        // The step 1 + size / 97 tries about 97 cut lengths per file, starting with the empty one.
        for (size_t cut = 0; cut < file->size(); cut += 1 + file->size() / 97)
            attempt(std::vector<uint8_t>(file->begin(), file->begin() + cut));
        for (int i = 0; i < 300; ++i) {
            std::vector<uint8_t> bytes = *file;
            // Each of the 300 tries overwrites 1 to 4 random bytes. The fixed seed makes the
            // damaged files the same on every run.
            for (int k = 0; k < 1 + i % 4; ++k) bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
            attempt(bytes);
        }
    }
}

TEST(ImagingDamaged, ForgedHugeSizesAreRefusedBeforeAllocating) {
    // JPEG frame claiming 65535 x 65535: decoding at full size would need 12 GB.
    std::vector<uint8_t> jpeg = EncodeJpeg(Gradient(16, 16, 3), 80);
    // Searches for the FF C0 frame marker. After it come a 2-byte length and a 1-byte precision,
    // so bytes i + 5 to i + 8 hold the big-endian height and width.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = jpeg[i + 6] = jpeg[i + 7] = jpeg[i + 8] = 0xFF;
            break;
        }
    // The header still reads as 65535 wide; only decoding is expected to refuse.
    EXPECT_EQ(ReadImageInfo(jpeg.data(), jpeg.size()).Width, 65535);
    EXPECT_THROW(DecodeImage(jpeg.data(), jpeg.size(), "huge.jpg"), EImagingError);

    // BMP header claiming 100000 x 100000 with a few bytes of pixels.
    std::vector<uint8_t> bmp = MakeBmp(Gradient(4, 4, 3), 24);
    // Width and height at offsets 18 and 22 claim 100000 each, while the pixel data is only 4 x 4.
    PutLe(bmp, 18, 100000, 4);
    PutLe(bmp, 22, 100000, 4);
    EXPECT_THROW(DecodeImage(bmp.data(), bmp.size(), "huge.bmp"), EImagingError);
    // and one whose pixel data is simply short
    std::vector<uint8_t> shortBmp = MakeBmp(Gradient(40, 40, 3), 24);
    // Dropping one byte leaves the last stored row incomplete.
    shortBmp.resize(shortBmp.size() - 1);
    EXPECT_THROW(DecodeImage(shortBmp.data(), shortBmp.size(), "short.bmp"), EImagingError);
    // and an RLE-compressed one, which is not supported
    std::vector<uint8_t> rle = MakeBmp(Gradient(4, 4, 1), 8, false, std::vector<uint8_t>(768, 1));
    PutLe(rle, 30, 1, 4);
    EXPECT_THROW(DecodeImage(rle.data(), rle.size(), "rle.bmp"), EImagingError);
}

}  // namespace
}  // namespace velmora
