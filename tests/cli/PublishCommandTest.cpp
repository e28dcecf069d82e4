// "publish": the demo database with its shipped parameter file gives a
// page, an image and a map picture per photo and an overview linking every
// photo; bad parameter files and missing options are refused.
#include <filesystem>
#include <fstream>

#include "CliFixture.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

class PublishCommandTest : public CliTest {
protected:
    // A small package of the name the demo's parameter file names.
    void WritePackage() {
        const fs::path pkg = fs::path(H("templates")) / "Lagoon";
        fs::create_directories(pkg);
        std::ofstream(pkg / "description.html") << "<title>Lagoon (light)</title>";
        std::ofstream(pkg / "template_photo_ls.html")
            << "<h1>[#title#]</h1>\n[#image:400:0#]\n<img src=\"[#map:[#var:MAP2#]#]\" alt=\"\">\n";
        std::ofstream(pkg / "template_photo_po.html") << "<h1>[#title#]</h1>\n";
        std::ofstream(pkg / "template_toc.html") << "<ul><li>[#toclist:</li><li>#]</li></ul>\n";
        std::ofstream(pkg / "template_overview.html") << "[#overview::600:450#]\n";
        for (const char* aux : {"1pixel.png", "help1.gif", "trevanto.css", "next.gif", "next_gray.gif",
                                "vrlogo_album.jpg", "prev.gif", "prev_gray.gif", "wwurl.gif"})
            std::ofstream(pkg / aux) << aux;
    }
    std::string Params() const { return (fs::path(VELMORA_DATA_DIR) / "demo_album.tvweb").string(); }
};

#ifdef VELMORA_CLI_RENDER

TEST_F(PublishCommandTest, DemoAlbumPublishesOutOfTheBox) {
    ASSERT_EQ(RunCliInProcess({"demo", P("demo")}).Status, 0);
    WritePackage();
    const TRun run = RunCliInProcess({"publish", P("demo/Velmora demo"), "--params", Params(), "--dest", P("www")});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find("pages: 32\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("images: 30\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("map pictures: 31\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Err.find("100% publishing"), std::string::npos);
    int maps = 0;
    for (const auto& f : fs::directory_iterator(P("www/maps"))) maps += f.path().filename().string().starts_with("map_");
    EXPECT_EQ(maps, 30);
    const std::string overview = ReadFileBytes(P("www/overview.html"));
    size_t links = 0;
    for (size_t at = overview.find("vlm-overview-mark"); at != std::string::npos; at = overview.find("vlm-overview-mark", at + 1))
        ++links;
    EXPECT_EQ(links, 30u);
    EXPECT_NE(ReadFileBytes(P("www/index.html")).find("<a href=\"lake_tour_30.html\">"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(P("www/trevanto.css")), "trevanto.css");
}

#endif

TEST_F(PublishCommandTest, BadParametersAndOptionsAreRefused) {
    ASSERT_EQ(RunCliInProcess({"demo", P("demo")}).Status, 0);
    TRun run = RunCliInProcess({"publish", P("demo/Velmora demo"), "--dest", P("www")});
    EXPECT_EQ(run.Status, 2);
    WriteFileBytes(P("other.tvweb"), "<tvwebpub sig=\"vlm_webpub\" vers=\"1.0\">\r\n<database>Trip</database>\r\n");
    run = RunCliInProcess({"publish", P("demo/Velmora demo"), "--params", P("other.tvweb"), "--dest", P("www")});
    EXPECT_EQ(run.Status, 2);
#ifdef VELMORA_CLI_RENDER
    EXPECT_NE(run.Err.find("\"Trip\""), std::string::npos) << run.Err;
#endif
    EXPECT_FALSE(fs::exists(P("www/index.html")));
}

}  // namespace
}  // namespace velmora::test
