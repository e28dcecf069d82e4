// "maps print": a stored, calibrated map printed to scale into a PDF file,
// checked with poppler's tools: the page count the page arithmetic
// predicts, titles and page numbers on every page, and the map part's size
// on paper (the PDF's image placement) against the scale. Questions get
// the answer that prints nothing unless the command line answered them.
#include <cmath>
#include <filesystem>
#include <iostream>

#include "AlpsCalibration.h"
#include "CliFixture.h"
#include "Imaging.h"

#ifdef VELMORA_CLI_RENDER
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#endif

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

#ifdef VELMORA_CLI_RENDER

// A 600 x 600 map of 48..46 N, 10..13 E with 380 m per pixel.
constexpr int kMapSide = 600;
constexpr double kResolution = 380;

std::string Tool(const std::string& program, const QStringList& args) {
    QProcess process;
    process.start(QString::fromStdString(program), args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return "(" + program + " failed)";
    return process.readAllStandardOutput().toStdString();
}

class MapPrintCommandTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        if (QStandardPaths::findExecutable("pdftocairo").isEmpty() ||
            QStandardPaths::findExecutable("pdfinfo").isEmpty())
            GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext, pdftocairo) are not installed";
    }
    void StoreMap(double resolution) {
        CreateDb(P("maps"));
        const std::vector<uint8_t> jpeg = EncodeJpeg(TBitmap(kMapSide, kMapSide, 3), 90);
        WriteFileBytes(P("Alps.jpg"), std::string(jpeg.begin(), jpeg.end()));
        TCalibData data = AlpsCalibData("Alps.jpg", kMapSide, kMapSide);
        data.Resolution = resolution;
        std::string text;
        WriteCalibData(text, true, "tvcalmap", cmMillerCylindrical, data);
        WriteFileBytes(P("Alps.xml"), text);
        ASSERT_EQ(RunCliInProcess({"maps", "import", P("maps"), P("Alps.xml")}).Status, 0);
    }
    TRun Print(const std::vector<std::string>& extra) const {
        std::vector<std::string> args{"maps", "print", P("maps"), "Alps", "--pdf", P("out.pdf")};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunCliInProcess(args);
    }
    int PageCount() const {
        const std::string info = Tool("pdfinfo", {QString::fromStdString(P("out.pdf"))});
        const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromStdString(info));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    std::string PageText(int page) const {
        const QString n = QString::number(page);
        return Tool("pdftotext", {"-f", n, "-l", n, "-layout", QString::fromStdString(P("out.pdf")), "-"});
    }
    // The map image's size on the page in points: its pixels times the
    // scale of the matrix it is placed with.
    QSizeF PlacedImage(int page) const {
        const QString n = QString::number(page);
        const QString svg = QString::fromStdString(P("page.svg"));
        Tool("pdftocairo", {"-svg", "-f", n, "-l", n, QString::fromStdString(P("out.pdf")), svg});
        const QString text = QString::fromStdString(ReadFileBytes(P("page.svg")));
        const auto image =
            QRegularExpression("<image id=\"([^\"]+)\" width=\"(\\d+)\" height=\"(\\d+)\"").match(text);
        if (!image.hasMatch()) return {};
        const auto use =
            QRegularExpression("<use xlink:href=\"#" + image.captured(1) +
                               "\" transform=\"matrix\\(([-0-9.e]+),[-0-9.e]+,[-0-9.e]+,([-0-9.e]+),")
                .match(text);
        if (!use.hasMatch()) return {};
        return {image.captured(2).toDouble() * use.captured(1).toDouble(),
                image.captured(3).toDouble() * use.captured(2).toDouble()};
    }
};

TEST_F(MapPrintCommandTest, PrintsEveryPageToScaleWithTitlesAndNumbers) {
    StoreMap(kResolution);
    WriteFileBytes(P("layout.vlmprt"),
                   "[TV_PrtSetup]\nTitle=Walk on <%MAPTITLE%>\nSubTitle=Day one\\nDay two\n"
                   "Footnote=North is up\nPageNumbers=1\n");
    constexpr int kScale = 850000;
    const TRun r = Print({"--params", P("layout.vlmprt"), "--scale", std::to_string(kScale), "--pages-ok"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // A4 at 300 dpi: the map area is 180 x 242 mm, 2126 x 2858 device
    // pixels, less 10 % overlap 1913 x 2572.
    const double devicePerPixel = kResolution / 0.0254 * 300 / kScale;
    const long printed = std::lround(kMapSide * devicePerPixel);
    const long across = printed / 1913 + 1, down = printed / 2572 + 1;
    ASSERT_EQ(across, 2);
    ASSERT_EQ(down, 2);
    EXPECT_EQ(r.Out, "pdf: " + P("out.pdf") + "\nscale: 1:850000\npages: 2 x 2 = 4\nmap part: 0,0,600,600\n");
    ASSERT_EQ(PageCount(), 4);
    for (int page = 1; page <= 4; ++page) {
        const std::string text = PageText(page);
        EXPECT_NE(text.find("Walk on Alps.xml"), std::string::npos) << text;
        EXPECT_NE(text.find("Day one"), std::string::npos) << text;
        EXPECT_NE(text.find("Day two"), std::string::npos) << text;
        EXPECT_NE(text.find("North is up"), std::string::npos) << text;
        EXPECT_NE(text.find(std::to_string(page) + " [4]"), std::string::npos) << text;
    }
    // The first page's part is not cut by the image's edges: it holds
    // round(2126 / factor) x round(2858 / factor) image pixels, which at the
    // scale measure that many times resolution / scale metres of paper.
    const double points = 72 / 0.0254 * kResolution / kScale;
    const QSizeF predicted(std::lround(2126 / devicePerPixel) * points,
                           std::lround(2858 / devicePerPixel) * points);
    const QSizeF placed = PlacedImage(1);
    ASSERT_GT(placed.width(), 0);
    const double errorX = placed.width() / predicted.width() - 1,
                 errorY = placed.height() / predicted.height() - 1;
    std::cout << "scale error on paper: " << errorX * 100 << " % across, " << errorY * 100 << " % down\n";
    EXPECT_LT(std::abs(errorX), 0.005);
    EXPECT_LT(std::abs(errorY), 0.005);
    // The last page holds the rest of the map up to its corner.
    const QSizeF last = PlacedImage(4);
    EXPECT_NEAR(last.width(), (kMapSide - kMapSide / 2) * points, 0.005 * last.width());
}

TEST_F(MapPrintCommandTest, QuestionsAreAnsweredByPrintingNothingUnlessTheCommandLineSaysSo) {
    StoreMap(kResolution);
    const auto before = Snapshot();
    TRun r = Print({"--scale", "850000"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("--pages-ok prints them"), std::string::npos) << r.Err;
    EXPECT_EQ(Snapshot(), before);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    for (const Case& c : {Case{{"--scale", "0"}, "--scale must be a whole number above 0"},
                          Case{{"--scale", "2.5"}, "--scale must be a whole number above 0"},
                          Case{{"--region", "500,0,200,10"}, "does not lie inside the map image"},
                          Case{{"--params", P("none.vlmprt")}, "does not exist"},
                          Case{{"--landmarks", "Nope"}, "no landmark set"}}) {
        r = Print(c.args);
        EXPECT_EQ(r.Status, 2) << c.message;
        EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
        EXPECT_EQ(Snapshot(), before) << c.message;
    }
    r = RunCliInProcess({"maps", "print", P("maps"), "Alps"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("--pdf"), std::string::npos) << r.Err;
}

TEST_F(MapPrintCommandTest, MapWithoutResolutionIsPrintedOnlyFittedToOnePage) {
    StoreMap(0);
    const auto before = Snapshot();
    TRun r = Print({});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("cannot be printed to scale"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("--fit"), std::string::npos) << r.Err;
    EXPECT_EQ(Snapshot(), before);
    r = Print({"--fit", "--region", "0,0,600,300"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("scale: fitted to the page\npages: 1 x 1 = 1\nmap part: 0,0,600,300\n"),
              std::string::npos)
        << r.Out;
    ASSERT_EQ(PageCount(), 1);
    // Twice as wide as high: the map area's full width, 180 mm.
    const QSizeF placed = PlacedImage(1);
    EXPECT_NEAR(placed.width(), 180 / 25.4 * 72, 0.5);
    EXPECT_NEAR(placed.height(), 90 / 25.4 * 72, 0.5);
}

TEST_F(MapPrintCommandTest, LandmarksOfASetArePrintedWhereTheyLie) {
    StoreMap(kResolution);
    // Inside the map, and far outside it.
    WriteFileBytes(P("walk.csv"), "47,11.5\n47.5,12\n10,100\n");
    ASSERT_EQ(
        RunCliInProcess({"landmarks", "save", P("maps"), "Walk", "--from", P("walk.csv"), "--symbol", "3"})
            .Status,
        0);
    const TRun r = Print({"--fit", "--landmarks", "Walk"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("landmark symbols printed: 2\nlandmarks in the set: 3\n"), std::string::npos)
        << r.Out;
}

#else

TEST(MapPrintCommandWithoutQt, SaysTheCommandIsNotAvailable) {
    const TRun r = RunCliInProcess({"maps", "print", "db", "Alps", "--pdf", "out.pdf"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("maps print is not available in this build"), std::string::npos) << r.Err;
}

#endif

}  // namespace
}  // namespace velmora::test
