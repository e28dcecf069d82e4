// Pixel work on decoded bitmaps (resampling, sharpening, rotation) and the
// scaled copies built from them. Pure functions on their arguments.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Imaging.h"

namespace velmora {

namespace {

// The source pixels that make up one target pixel along one axis, with their
// weights (summing to 1).
struct TTaps {
    std::vector<int> Start;   // first source index, per target index
    std::vector<int> Count;   // number of taps, per target index
    int Stride = 0;           // taps stored per target index
    std::vector<float> Weights;
};

// Shrinking: every target pixel averages the source interval it covers, with
// the partly covered pixels at both ends weighted by their share. That is a
// box filter as wide as the scale, so patterns finer than the target grid
// average out instead of aliasing. Enlarging: bilinear between the two nearest
// source centres, centres aligned.
TTaps MakeTaps(int source, int target) {
    TTaps t;
    t.Start.resize(static_cast<size_t>(target));
    t.Count.resize(static_cast<size_t>(target));
    if (target < source) {
        const double scale = static_cast<double>(source) / target;
        t.Stride = static_cast<int>(std::ceil(scale)) + 2;
        t.Weights.assign(static_cast<size_t>(target) * static_cast<size_t>(t.Stride), 0.0f);
        for (int i = 0; i < target; ++i) {
            const double lo = i * scale;
            const double hi = std::min<double>((i + 1) * scale, source);
            const int first = static_cast<int>(std::floor(lo));
            const int last = std::min(source - 1, static_cast<int>(std::ceil(hi)) - 1);
            float* w = &t.Weights[static_cast<size_t>(i) * static_cast<size_t>(t.Stride)];
            int n = 0;
            for (int j = first; j <= last && n < t.Stride; ++j, ++n)
                w[n] = static_cast<float>((std::min<double>(j + 1, hi) - std::max<double>(j, lo)) / scale);
            t.Start[static_cast<size_t>(i)] = first;
            t.Count[static_cast<size_t>(i)] = n;
        }
    } else {
        t.Stride = 2;
        t.Weights.assign(static_cast<size_t>(target) * 2, 0.0f);
        for (int i = 0; i < target; ++i) {
            double x = (i + 0.5) * source / target - 0.5;
            x = std::clamp(x, 0.0, static_cast<double>(source - 1));
            const int j = std::min(static_cast<int>(x), source - 1);
            const float f = static_cast<float>(x - j);
            float* w = &t.Weights[static_cast<size_t>(i) * 2];
            t.Start[static_cast<size_t>(i)] = j;
            if (j + 1 < source && f > 0.0f) {
                w[0] = 1.0f - f;
                w[1] = f;
                t.Count[static_cast<size_t>(i)] = 2;
            } else {
                w[0] = 1.0f;
                t.Count[static_cast<size_t>(i)] = 1;
            }
        }
    }
    return t;
}

uint8_t ToByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<uint8_t>(v + 0.5f);
}

// Separable: rows first into a float buffer (source height x target width),
// then columns. Templated on the channel count so that grey and RGB each get
// a tight inner loop.
template <int C>
void ResampleChannels(const TBitmap& s, TBitmap& t) {
    const TTaps h = MakeTaps(s.Width, t.Width);
    const TTaps v = MakeTaps(s.Height, t.Height);
    const size_t midRow = static_cast<size_t>(t.Width) * C;
    std::vector<float> mid(midRow * static_cast<size_t>(s.Height));
    for (int y = 0; y < s.Height; ++y) {
        const uint8_t* src = s.Row(y);
        float* out = &mid[static_cast<size_t>(y) * midRow];
        for (int x = 0; x < t.Width; ++x) {
            const float* w = &h.Weights[static_cast<size_t>(x) * static_cast<size_t>(h.Stride)];
            const uint8_t* p = src + static_cast<size_t>(h.Start[static_cast<size_t>(x)]) * C;
            float acc[C] = {};
            for (int k = 0; k < h.Count[static_cast<size_t>(x)]; ++k)
                for (int c = 0; c < C; ++c) acc[c] += w[k] * p[k * C + c];
            for (int c = 0; c < C; ++c) out[x * C + c] = acc[c];
        }
    }
    std::vector<float> acc(midRow);
    for (int y = 0; y < t.Height; ++y) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        const float* w = &v.Weights[static_cast<size_t>(y) * static_cast<size_t>(v.Stride)];
        for (int k = 0; k < v.Count[static_cast<size_t>(y)]; ++k) {
            const float* row = &mid[static_cast<size_t>(v.Start[static_cast<size_t>(y)] + k) * midRow];
            const float wk = w[k];
            for (size_t i = 0; i < midRow; ++i) acc[i] += wk * row[i];
        }
        uint8_t* out = t.Row(y);
        for (size_t i = 0; i < midRow; ++i) out[i] = ToByte(acc[i]);
    }
}

void CheckBitmap(const TBitmap& b, const char* who) {
    if (b.Empty() || (b.Channels != 1 && b.Channels != 3) ||
        b.Pixels.size() != b.RowBytes() * static_cast<size_t>(b.Height))
        throw std::invalid_argument(std::string(who) + ": empty or inconsistent bitmap");
}

}  // namespace

TBitmap Resample(const TBitmap& source, int width, int height) {
    CheckBitmap(source, "Resample");
    TBitmap target(width, height, source.Channels);
    if (width == source.Width && height == source.Height) {
        target.Pixels = source.Pixels;
    } else if (source.Channels == 1) {
        ResampleChannels<1>(source, target);
    } else {
        ResampleChannels<3>(source, target);
    }
    return target;
}

void Sharpen(TBitmap& bitmap, int level) {
    CheckBitmap(bitmap, "Sharpen");
    level = std::min(level, 10);
    if (level <= 0) return;
    const int gain = (level * 65536 + 5) / 10;  // level / 10 in 16.16
    const int w = bitmap.Width, hgt = bitmap.Height, c = bitmap.Channels;
    const size_t rowBytes = bitmap.RowBytes();
    // Horizontal [1 2 1] into a buffer, then vertical [1 2 1]: blur * 16.
    std::vector<uint16_t> rows(bitmap.Pixels.size());
    for (int y = 0; y < hgt; ++y) {
        const uint8_t* p = bitmap.Row(y);
        uint16_t* o = &rows[static_cast<size_t>(y) * rowBytes];
        // Edge pixels repeat themselves as their missing neighbour.
        for (int x : {0, w - 1}) {
            const int xl = std::max(x - 1, 0), xr = std::min(x + 1, w - 1);
            for (int k = 0; k < c; ++k)
                o[x * c + k] = static_cast<uint16_t>(p[xl * c + k] + 2 * p[x * c + k] + p[xr * c + k]);
        }
        for (size_t i = static_cast<size_t>(c); i + static_cast<size_t>(c) < rowBytes; ++i)
            o[i] = static_cast<uint16_t>(p[i - c] + 2 * p[i] + p[i + c]);
    }
    for (int y = 0; y < hgt; ++y) {
        const uint16_t* up = &rows[static_cast<size_t>(std::max(y - 1, 0)) * rowBytes];
        const uint16_t* mid = &rows[static_cast<size_t>(y) * rowBytes];
        const uint16_t* down = &rows[static_cast<size_t>(std::min(y + 1, hgt - 1)) * rowBytes];
        uint8_t* p = bitmap.Row(y);
        for (size_t i = 0; i < rowBytes; ++i) {
            const int blur16 = up[i] + 2 * mid[i] + down[i];
            const int pixel = p[i];
            // pixel + amount/10 * (pixel - blur16/16), in 16.16 fixed point
            // (a division per byte would cost more than the whole filter).
            const int delta = ((pixel * 16 - blur16) * gain + 0x80000) >> 20;
            p[i] = static_cast<uint8_t>(std::clamp(pixel + delta, 0, 255));
        }
    }
}

TBitmap Rotate90(const TBitmap& source, bool clockwise) {
    CheckBitmap(source, "Rotate90");
    const int c = source.Channels;
    TBitmap target(source.Height, source.Width, c);
    for (int y = 0; y < target.Height; ++y) {
        uint8_t* out = target.Row(y);
        for (int x = 0; x < target.Width; ++x) {
            // Clockwise: the left column, read bottom-up, becomes the top row.
            const int sy = clockwise ? source.Height - 1 - x : x;
            const int sx = clockwise ? y : source.Width - 1 - y;
            const uint8_t* in = source.Row(sy) + static_cast<size_t>(sx) * c;
            for (int k = 0; k < c; ++k) out[x * c + k] = in[k];
        }
    }
    return target;
}

void ScaledSize(int width, int height, int longEdge, int& outWidth, int& outHeight) {
    if (width < 1 || height < 1 || longEdge < 1) throw std::invalid_argument("ScaledSize: sizes must be positive");
    if (std::max(width, height) <= longEdge) {
        outWidth = width;
        outHeight = height;
    } else if (height < width) {
        outWidth = longEdge;
        outHeight = std::max(1, static_cast<int>(std::lround(static_cast<double>(longEdge) * height / width)));
    } else {
        outHeight = longEdge;
        outWidth = std::max(1, static_cast<int>(std::lround(static_cast<double>(longEdge) / height * width)));
    }
}

namespace {

// The scaled copy, turned a quarter further (turn 1 clockwise, -1
// counter-clockwise) after it stands upright.
TScaledImage ScaledCopy(const uint8_t* data, size_t size, const std::string& name, int longEdge, int quality,
                        int sharpenLevel, int turn) {
    const TImageInfo info = ReadImageInfo(data, size, name);
    if (info.Format == TImageFormat::Unknown)
        throw EImagingError(name, "scale", size == 0 ? "empty file" : "not a JPEG or BMP file");
    const int orientation = info.Format == TImageFormat::Jpeg ? JpegOrientation(data, size) : 1;
    const bool turned = orientation >= 5;
    const bool quarter = turn != 0;
    TScaledImage result;
    result.SourceWidth = turned ? info.Height : info.Width;
    result.SourceHeight = turned ? info.Width : info.Height;
    if (quarter) std::swap(result.SourceWidth, result.SourceHeight);
    ScaledSize(result.SourceWidth, result.SourceHeight, longEdge, result.Width, result.Height);

    // Decoded at the stored orientation, then turned: the decoder's scale
    // needs the stored width and height.
    TBitmap bitmap = turned != quarter ? DecodeImage(data, size, name, result.Height, result.Width)
                                       : DecodeImage(data, size, name, result.Width, result.Height);
    if (orientation > 1) bitmap = OrientUpright(bitmap, orientation);
    if (quarter) bitmap = Rotate90(bitmap, turn > 0);
    if (bitmap.Width != result.Width || bitmap.Height != result.Height)
        bitmap = Resample(bitmap, result.Width, result.Height);
    // Scaling down softens; sharpening makes up for it. A copy kept at its
    // size has nothing to make up for.
    if (sharpenLevel > 0 && (result.Width != result.SourceWidth || result.Height != result.SourceHeight))
        Sharpen(bitmap, sharpenLevel);
    result.Jpeg = EncodeJpeg(bitmap, quality, TJpegColour::Colour24);
    return result;
}

}  // namespace

TScaledImage MakeScaledCopy(const uint8_t* data, size_t size, const std::string& name, int longEdge, int quality,
                            int sharpenLevel) {
    return ScaledCopy(data, size, name, longEdge, quality, sharpenLevel, 0);
}

TScaledImage MakeTurnedThumbnail(const uint8_t* data, size_t size, const std::string& name, bool clockwise) {
    return ScaledCopy(data, size, name, kThumbnailEdge, kThumbnailQuality, 0, clockwise ? 1 : -1);
}

TScaledImage MakeScaledCopy(const std::string& fileName, int longEdge, int quality, int sharpenLevel) {
    const std::vector<uint8_t> bytes = ReadImageFileBytes(fileName);
    return MakeScaledCopy(bytes.data(), bytes.size(), fileName, longEdge, quality, sharpenLevel);
}

TScaledImage MakeThumbnail(const uint8_t* data, size_t size, const std::string& name) {
    return MakeScaledCopy(data, size, name, kThumbnailEdge, kThumbnailQuality, 0);
}

TScaledImage MakeThumbnail(const std::string& fileName) {
    return MakeScaledCopy(fileName, kThumbnailEdge, kThumbnailQuality, 0);
}

}  // namespace velmora
