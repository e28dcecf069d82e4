#pragma once
// Slides decoded for the screen, and the decoding of the next slide ahead of
// time on a worker thread, so that the player never waits for a decoder
// when the user advances. No Qt: the player turns the bitmap into a picture.
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Imaging.h"

namespace velmora {

// Whether the player decodes a stored file of that name: ".jpg", ".jpeg"
// and ".bmp" in any case; other kinds keep the picture shown before.
bool IsSlidePictureName(std::string_view name);

// The size a picture of width x height takes on a screen of screenW x
// screenH: scaled by the smaller of the two ratios (enlarging or reducing)
// when `adjust` is on, else its own size.
void SlideDisplaySize(int width, int height, int screenW, int screenH, bool adjust, int& outW, int& outH);

// The photo `data` upright (EXIF orientation) as the screen shows it: fitted
// when `adjust` is on (decoded at the smallest DCT scale that still gives
// the size, then resampled), else at scale 1 cut to the screen around its
// centre, so that no more than a screen's pixels are kept. Raises
// EImagingError for data that is no picture.
TBitmap DecodeSlide(const uint8_t* data, size_t size, const std::string& name, int screenW, int screenH, bool adjust);

struct TSlideJob {
    int Row = -1;  // the slide list row, as the player names slides
    std::shared_ptr<const std::vector<uint8_t>> Bytes;
    std::string Name;
    int ScreenW = 0, ScreenH = 0;
    bool Adjust = false;
    bool SameSlide(const TSlideJob& o) const {
        return Row == o.Row && ScreenW == o.ScreenW && ScreenH == o.ScreenH && Adjust == o.Adjust;
    }
};

// One slide decoded ahead at a time. Prefetch starts the job on a worker
// thread; Take returns its result (waiting only if it is not done yet) when
// it is the same slide, else none. A job replaced while it runs is left to
// finish on its own rather than waited for. Destruction waits for running jobs.
class TSlideDecoder {
public:
    void Prefetch(TSlideJob job);
    // The bitmap of `job` if it was prefetched; rethrows the decoder's error.
    std::optional<TBitmap> Take(const TSlideJob& job);
    bool Pending(const TSlideJob& job) const { return future_.valid() && job_.SameSlide(job); }
    // Decodes on the calling thread.
    static TBitmap Decode(const TSlideJob& job);

private:
    void Reap();

    TSlideJob job_;
    std::future<TBitmap> future_;
    std::vector<std::future<TBitmap>> abandoned_;
};

}  // namespace velmora
