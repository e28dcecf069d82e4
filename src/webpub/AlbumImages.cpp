/*
 * Turns decoded photos into album pictures. Sizes follow AlbumImageSize. FitImage optionally crops
 * to the target's aspect ratio before resampling, and NoticeImage and DrawOutline paint over the
 * result in place. Every painting step works on three-channel pixels, which AsColour provides for
 * grey input.
 */
#include "AlbumImages.h"

#include <algorithm>
#include <cmath>

#include "AlbumArtist.h"

namespace velmora {
namespace {

// A one-channel picture becomes grey RGB by repeating each value three times.
TBitmap AsColour(const TBitmap& b) {
    if (b.Channels == 3) return b;
    TBitmap out(b.Width, b.Height, 3);
    for (size_t i = 0; i < b.Pixels.size(); ++i)
        out.Pixels[3 * i] = out.Pixels[3 * i + 1] = out.Pixels[3 * i + 2] = b.Pixels[i];
    return out;
}

void FillRow(TBitmap& b, int y, int x0, int x1, uint8_t r, uint8_t g, uint8_t bl) {
    uint8_t* row = b.Row(y);
    for (int x = x0; x < x1; ++x) row[3 * x] = r, row[3 * x + 1] = g, row[3 * x + 2] = bl;
}

// The result is never below 1, so a very thin photo still gives a picture at least one pixel
// across.
int Rounded(double v) { return std::max(1, static_cast<int>(std::lround(v))); }

}  // namespace

void AlbumImageSize(int photoWidth, int photoHeight, int w, int h, int& outWidth, int& outHeight) {
    // With an explicit h, or with an unknown photo size, the size is taken as given; when h is 0
    // it becomes a square of w.
    if (h > 0 || photoWidth <= 0 || photoHeight <= 0) {
        outWidth = w, outHeight = h > 0 ? h : w;
        return;
    }
    // E.g. w 200 for a 4000x3000 photo gives 200x150, and for a 3000x4000 photo gives 150x200.
    if (photoWidth >= photoHeight) outWidth = w, outHeight = Rounded(double(w) * photoHeight / photoWidth);
    else outHeight = w, outWidth = Rounded(double(w) * photoWidth / photoHeight);
}

void DrawOutline(TBitmap& b) {
    if (b.Empty() || b.Channels != 3) return;
    FillRow(b, 0, 0, b.Width, 0, 0, 0);
    FillRow(b, b.Height - 1, 0, b.Width, 0, 0, 0);
    for (int y = 0; y < b.Height; ++y) {
        uint8_t* row = b.Row(y);
        std::fill(row, row + 3, 0);
        std::fill(row + 3 * (b.Width - 1), row + 3 * b.Width, 0);
    }
}

TBitmap FitImage(const TBitmap& photo, int w, int h, bool frame, bool crop) {
    TBitmap source = AsColour(photo);
    if (crop) {
        // The largest centred part with the target's aspect ratio.
        int cw = source.Width, ch = Rounded(double(source.Width) * h / w);
        // E.g. 400x300 into 100x100: ch would be 400, which is too tall, so ch becomes 300 and cw
        // 300, cut from x 50.
        if (ch > source.Height) ch = source.Height, cw = std::min(source.Width, Rounded(double(source.Height) * w / h));
        const int x0 = (source.Width - cw) / 2, y0 = (source.Height - ch) / 2;
        TBitmap part(cw, ch, 3);
        for (int y = 0; y < ch; ++y)
            std::copy_n(source.Row(y0 + y) + 3 * x0, 3 * cw, part.Row(y));
        source = std::move(part);
    }
    TBitmap out = source.Width == w && source.Height == h ? std::move(source) : Resample(source, w, h);
    if (frame) DrawOutline(out);
    return out;
}

TBitmap NoticeImage(const TBitmap& photo, int w, int h, const std::string& notice, IAlbumArtist& artist) {
    TBitmap out = FitImage(photo, w, h, false, false);
    // A picture lower than the band is filled entirely and gets no black separator line, because
    // top is then 0.
    const int top = std::max(0, h - kNoticeBandHeight);
    const uint8_t r = kNoticeBandColour & 0xFF, g = (kNoticeBandColour >> 8) & 0xFF, b = (kNoticeBandColour >> 16) & 0xFF;
    for (int y = top; y < h; ++y) FillRow(out, y, 0, w, r, g, b);
    if (top > 0) FillRow(out, top - 1, 0, w, 0, 0, 0);
    artist.DrawBandText(out, 4, top, h - top, notice);
    DrawOutline(out);
    return out;
}

TBitmap PaletteThumbnail(const TBitmap& image, int size) {
    int w = size, h = size;
    AlbumImageSize(image.Width, image.Height, size, 0, w, h);
    return Resample(AsColour(image), w, h);
}

}  // namespace velmora
