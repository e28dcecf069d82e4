/*
 * Decodes photos for the slide player and runs at most one such decode ahead on a worker thread.
 * DecodeSlide reads the picture's header, turns the size for the EXIF orientation, then either
 * fits the picture to the screen or cuts its centre. TSlideDecoder keeps the current job and its
 * future; a job that gets replaced moves its future to the abandoned list, where Reap drops it
 * once it is done.
 */
#include "SlideDecoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace velmora {
namespace {

// Only `text` is folded to lower case, so `suffix` must be given in lower case.
bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        char c = text[text.size() - suffix.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

// The middle w x h of `b` (both at most its size).
TBitmap CentreCut(const TBitmap& b, int w, int h) {
    if (w == b.Width && h == b.Height) return b;
    TBitmap out(w, h, b.Channels);
    // The offsets split the surplus evenly: a 4000-pixel-wide picture cut to 1920 starts at column
    // 1040.
    const int x0 = (b.Width - w) / 2, y0 = (b.Height - h) / 2;
    for (int y = 0; y < h; ++y)
        std::memcpy(out.Row(y), b.Row(y + y0) + static_cast<size_t>(x0) * static_cast<size_t>(b.Channels), out.RowBytes());
    return out;
}

}  // namespace

bool IsSlidePictureName(std::string_view name) {
    return EndsWithNoCase(name, ".jpg") || EndsWithNoCase(name, ".jpeg") || EndsWithNoCase(name, ".bmp");
}

void SlideDisplaySize(int width, int height, int screenW, int screenH, bool adjust, int& outW, int& outH) {
    outW = width;
    outH = height;
    // Any size below 1 leaves the picture at its own size rather than dividing by zero.
    if (!adjust || width < 1 || height < 1 || screenW < 1 || screenH < 1) return;
    // A 4000 x 3000 picture on a 1920 x 1080 screen: ratios 0.48 and 0.36, the smaller wins,
    // giving 1440 x 1080.
    const double scale = std::min(static_cast<double>(screenW) / width, static_cast<double>(screenH) / height);
    outW = std::max(1, static_cast<int>(std::lround(width * scale)));
    outH = std::max(1, static_cast<int>(std::lround(height * scale)));
}

TBitmap DecodeSlide(const uint8_t* data, size_t size, const std::string& name, int screenW, int screenH, bool adjust) {
    const TImageInfo info = ReadImageInfo(data, size, name);
    if (info.Format == TImageFormat::Unknown) throw EImagingError(name, "decode", "not a JPEG or BMP picture");
    // Only JPEG carries an orientation here; a BMP counts as upright (1).
    const int orientation = info.Format == TImageFormat::Jpeg ? JpegOrientation(data, size) : 1;
    const bool turned = OrientationSwapsSides(orientation);
    const int uprightW = turned ? info.Height : info.Width;
    const int uprightH = turned ? info.Width : info.Height;
    int w = 0, h = 0;
    SlideDisplaySize(uprightW, uprightH, screenW, screenH, adjust, w, h);
    if (adjust) {
        // The DCT scale does most of a large reduction for free.
        const TBitmap upright = DecodeUpright(data, size, name, orientation, w, h);
        // The DCT decode may stop short of the exact size, so a resample finishes the fit only
        // when needed.
        return upright.Width == w && upright.Height == h ? upright : Resample(upright, w, h);
    }
    const TBitmap upright = DecodeUpright(data, size, name, orientation);
    // The screen size is raised to at least 1, so a zero screen still gives a 1 x 1 cut.
    return CentreCut(upright, std::min(upright.Width, std::max(screenW, 1)), std::min(upright.Height, std::max(screenH, 1)));
}

TBitmap TSlideDecoder::Decode(const TSlideJob& job) {
    // A job without bytes gives an empty bitmap rather than an error.
    if (!job.Bytes) return {};
    return DecodeSlide(job.Bytes->data(), job.Bytes->size(), job.Name, job.ScreenW, job.ScreenH, job.Adjust);
}

void TSlideDecoder::Reap() {
    // A future from std::async waits for its task when destroyed, so only futures already ready
    // are erased here, never blocking the caller.
    std::erase_if(abandoned_, [](const std::future<TBitmap>& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
}

void TSlideDecoder::Prefetch(TSlideJob job) {
    Reap();
    if (Pending(job)) return;
    // Moving the running future aside keeps its destructor from waiting here; it finishes on its
    // own and Reap removes it.
    if (future_.valid()) abandoned_.push_back(std::move(future_));
    job_ = std::move(job);
    // The worker gets its own copy of the job, so changing job_ later does not touch the running
    // decode.
    future_ = std::async(std::launch::async, [j = job_] { return Decode(j); });
}

std::optional<TBitmap> TSlideDecoder::Take(const TSlideJob& job) {
    if (!Pending(job)) return std::nullopt;
    // Clearing job_ and calling get() both end Pending(); get() rethrows an EImagingError raised
    // by the decoder.
    job_ = {};
    return future_.get();
}

}  // namespace velmora
