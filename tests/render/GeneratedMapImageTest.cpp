// The blank map's files: a 4-bit bitmap that Qt's reader and the file(1)
// tool accept, its pixels as painted, and a calibration file that puts the
// bounds on the frame.
#include <gtest/gtest.h>

#include <QImage>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Calibration.h"
#include "CalibrationFile.h"
#include "GeneratedMapImage.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(GeneratedMapImage, TheBlankMapIsA16ColourBitmapWithItsCalibration) {
    const fs::path dir = fs::temp_directory_path() / ("velmora-blank-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // An odd width, so that the last byte of a row holds one pixel.
    const TBlankMapLayout layout{47.3, 8, 49, 10.5, 0.5, 0.5, 501, 301};
    const TGeneratedMapFiles files = CreateBlankMap((dir / "blankmap_1.anything").string(), layout);
    EXPECT_EQ(files.Image, (dir / "blankmap_1.bmp").string());
    EXPECT_EQ(files.Calibration, (dir / "blankmap_1.xml").string());

    const std::string bmp = ReadBytes(files.Image);
    ASSERT_GT(bmp.size(), 118u);
    EXPECT_EQ(bmp[28], 4) << "bits per pixel";
    const size_t rowBytes = ((501 + 1) / 2 + 3) / 4 * 4;
    EXPECT_EQ(bmp.size(), 118 + rowBytes * 301);
    const QImage read(QString::fromStdString(files.Image));
    ASSERT_FALSE(read.isNull());
    const QImage painted = PaintBlankMap(NormalisedBlankMap(layout));
    ASSERT_EQ(read.size(), painted.size());
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            ASSERT_EQ(read.pixel(x, y), painted.pixel(x, y)) << x << "," << y;
    // Only the palette's colours, and the frame where it belongs.
    EXPECT_EQ(painted.colorCount(), 16);
    EXPECT_EQ(painted.pixel(30, 150), qRgb(0, 0, 0));
    EXPECT_EQ(painted.pixel(10, 150), qRgb(255, 255, 255));

    if (FILE* pipe = popen(("file -b " + files.Image).c_str(), "r")) {
        char line[256] = {};
        const bool got = fgets(line, sizeof line, pipe) != nullptr;
        pclose(pipe);
        if (got) {
            EXPECT_NE(std::string(line).find("PC bitmap"), std::string::npos) << line;
            EXPECT_NE(std::string(line).find("501 x 301 x 4"), std::string::npos) << line;
        }
    }

    TCalibration calibration;
    std::string loadedImage;
    LoadCalibration(calibration, ReadBytes(files.Calibration), kCalibIdGenerated,
                    [&](const std::string& name) { loadedImage = name; });
    EXPECT_EQ(loadedImage, files.Image);
    calibration.SetImageSize(501, 301);
    double x = 0, y = 0;
    calibration.LatLongToImage(47.3, 8, x, y);
    EXPECT_NEAR(x, 30, 0.01);
    EXPECT_NEAR(y, 271, 0.01);
    calibration.LatLongToImage(49, 10.5, x, y);
    EXPECT_NEAR(x, 471, 0.01);
    EXPECT_NEAR(y, 30, 0.01);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace velmora::test
