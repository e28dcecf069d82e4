// imaging_bench: times the imaging layer on a generated 12-megapixel photo
// (4032 x 3024, as phone cameras take them): decoding at DCT scale 1/4,
// resampling to 1000 pixels, sharpening, encoding at quality 85, and whole
// scaled copies and thumbnails from the file's bytes. No peer program is
// timed: the machine has no other JPEG tool, and the decoder is libjpeg-turbo
// itself; the full-size decode and resample lines show what DCT scaling saves.
//
//   imaging_bench [--runs N]
//
// Prints figures only (best of N runs); asserts nothing about time.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "BenchPhoto.h"
#include "Imaging.h"

namespace {

using velmora::TBitmap;
using Clock = std::chrono::steady_clock;

double BestMs(int runs, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: imaging_bench [--runs N]\n");
            return 2;
        }
    }
    try {
        const TBitmap photo = velmora::bench::MakePhoto(4032, 3024);
        const std::vector<uint8_t> jpeg = velmora::EncodeJpeg(photo, 90);
        std::printf("source: 4032 x 3024 JPEG, %zu bytes; best of %d runs\n", jpeg.size(), runs);

        TBitmap quarter;
        const double decodeMs = BestMs(runs, [&] {
            quarter = velmora::DecodeImage(jpeg.data(), jpeg.size(), "bench.jpg", 1000, 750);
        });
        std::printf("decode at 1/4 (%d x %d):     %8.2f ms\n", quarter.Width, quarter.Height, decodeMs);

        TBitmap scaled;
        const double resampleMs = BestMs(runs, [&] { scaled = velmora::Resample(quarter, 1000, 750); });
        std::printf("resample 1/4 to 1000 x 750: %8.2f ms\n", resampleMs);
        const double fullResampleMs = BestMs(runs, [&] { (void)velmora::Resample(photo, 1000, 750); });
        std::printf("resample full size to 1000:  %8.2f ms\n", fullResampleMs);

        const double sharpenMs = BestMs(runs, [&] {
            TBitmap copy = scaled;
            velmora::Sharpen(copy, 5);
        });
        std::printf("sharpen 1000 x 750:          %8.2f ms\n", sharpenMs);

        std::vector<uint8_t> encoded;
        const double encodeMs = BestMs(runs, [&] { encoded = velmora::EncodeJpeg(scaled, 85); });
        std::printf("encode 1000 x 750 q85:       %8.2f ms (%zu bytes)\n", encodeMs, encoded.size());

        const double fullDecodeMs = BestMs(runs, [&] { (void)velmora::DecodeImage(jpeg.data(), jpeg.size()); });
        std::printf("decode at full size:         %8.2f ms\n", fullDecodeMs);

        const double copyMs = BestMs(runs, [&] { (void)velmora::MakeScaledCopy(jpeg.data(), jpeg.size(), "b", 1000); });
        std::printf("scaled copy 1000 (all steps):%8.2f ms\n", copyMs);
        const double thumbMs = BestMs(runs, [&] { (void)velmora::MakeThumbnail(jpeg.data(), jpeg.size(), "b"); });
        std::printf("thumbnail 120 (all steps):   %8.2f ms\n", thumbMs);

    } catch (const std::exception& e) {
        std::fprintf(stderr, "imaging_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
