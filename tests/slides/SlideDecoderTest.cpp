// Slides decoded for the screen: the size they take, the cut at scale 1,
// and the slide decoded ahead on the worker.
#include <gtest/gtest.h>

#include <memory>

#include "SlideDecoder.h"

namespace velmora::test {
namespace {

// Builds a three-channel picture whose first channel ramps as x*255/w from 0 at the left edge,
// then encodes it as JPEG at quality 90. It is returned through a shared pointer so that jobs can
// hold the bytes.
std::shared_ptr<const std::vector<uint8_t>> Jpeg(int w, int h) {
    TBitmap b(w, h, 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.Row(y)[x * 3] = static_cast<uint8_t>(x * 255 / w);
    return std::make_shared<const std::vector<uint8_t>>(EncodeJpeg(b, 90));
}

TEST(SlideDecoding, DisplaySizeFitsEitherWayOnlyWhenAdjusting) {
    struct Case {
        int W, H, ScreenW, ScreenH;
        bool Adjust;
        int OutW, OutH;
    };
    // With adjusting on, the picture is scaled to whichever screen side binds. 6000x4000 on
    // 1920x1080 gives 1080*6000/4000 = 1620 wide. For 100x50, fitting the height would give 2160
    // wide, so the width binds and it is enlarged to 1920x960. Without adjusting, or with a zero
    // screen, the size stays as it is.
    const Case cases[] = {
        {6000, 4000, 1920, 1080, true, 1620, 1080}, {6000, 4000, 1920, 1080, false, 6000, 4000},
        {100, 50, 1920, 1080, true, 1920, 960},     {3000, 4000, 1920, 1080, true, 810, 1080},
        {100, 50, 0, 0, true, 100, 50},
    };
    for (const Case& k : cases) {
        int w = 0, h = 0;
        SlideDisplaySize(k.W, k.H, k.ScreenW, k.ScreenH, k.Adjust, w, h);
        EXPECT_EQ(w, k.OutW) << k.W << "x" << k.H;
        EXPECT_EQ(h, k.OutH) << k.W << "x" << k.H;
    }
    // Picture names are matched by extension, ignoring case, and png is not a slide picture.
    EXPECT_TRUE(IsSlidePictureName("a.JPEG"));
    EXPECT_TRUE(IsSlidePictureName("b.Bmp"));
    EXPECT_FALSE(IsSlidePictureName("c.png"));
}

TEST(SlideDecoding, FittedOrCutAroundTheCentreAtScaleOne) {
    const auto jpeg = Jpeg(800, 400);
    // 800x400 fitted into 300x300 keeps its aspect ratio, giving 300x150.
    const TBitmap fitted = DecodeSlide(jpeg->data(), jpeg->size(), "p.jpg", 300, 300, true);
    EXPECT_EQ(fitted.Width, 300);
    EXPECT_EQ(fitted.Height, 150);
    const TBitmap cut = DecodeSlide(jpeg->data(), jpeg->size(), "p.jpg", 200, 1000, false);
    // At scale 1 the cut keeps 200 columns around the centre, source x = 300 to 499, and all 400
    // rows. Cut column 100 is source x = 400, and 400*255/800 = 127; the tolerance allows for JPEG
    // loss.
    EXPECT_EQ(cut.Width, 200);
    EXPECT_EQ(cut.Height, 400);
    // The middle of a left-to-right ramp: red about half way.
    EXPECT_NEAR(cut.Row(200)[100 * 3], 127, 6);
    const std::vector<uint8_t> junk = {1, 2, 3};
    // Bytes that are not a JPEG raise EImagingError.
    EXPECT_THROW(DecodeSlide(junk.data(), junk.size(), "x.jpg", 10, 10, true), EImagingError);
}

TEST(SlideDecoding, PrefetchedSlideIsTakenOnceAndOnlyForTheSameSlide) {
    TSlideDecoder decoder;
    // A prefetched result matches only an equal job, Adjust included. Take hands it out once and
    // returns nothing afterwards.
    TSlideJob job{3, Jpeg(64, 32), "p.jpg", 32, 32, true};
    decoder.Prefetch(job);
    TSlideJob other = job;
    other.Adjust = false;
    EXPECT_FALSE(decoder.Take(other)) << "another size is another slide";
    const std::optional<TBitmap> b = decoder.Take(job);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Width, 32);
    EXPECT_FALSE(decoder.Take(job));
    // A replaced job is left to finish; the new one is the one taken.
    decoder.Prefetch(job);
    // Prefetching next while job is still pending replaces it, so only next can be taken.
    TSlideJob next{4, Jpeg(16, 16), "q.jpg", 32, 32, false};
    decoder.Prefetch(next);
    ASSERT_TRUE(decoder.Take(next));
    EXPECT_EQ(decoder.Take(next), std::nullopt);
    // A decode failure on the worker is kept and rethrown from Take.
    TSlideJob bad{5, std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{9, 9}), "b.jpg", 8, 8, true};
    decoder.Prefetch(bad);
    EXPECT_THROW(decoder.Take(bad), EImagingError);
}

}  // namespace
}  // namespace velmora::test
