// "maps satellite", "maps fetch" and "maps whole-earth" against a map
// service, a map repository and a tile folder made by the tests: the
// request, what is stored, and what is refused without a trace.
#include <QGuiApplication>
#include <QBuffer>
#include <QImage>
#include <QUrl>
#include <stdlib.h>

#include "AlpsCalibration.h"
#include "CliFixture.h"
#include "GeneratedMapSources.h"
#include "MapArchive.h"
#include "MapDownloads.h"
#include "QtHttpTransport.h"
#include "TestHttpServer.h"
#include "TileFolder.h"
#include "ZipWriter.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Place names need fonts: a GUI application on the offscreen platform.
class TGuiApplication : public ::testing::Environment {
public:
    void SetUp() override {
        // The variable must be set before the QGuiApplication is built, because the platform
        // plugin is chosen at construction.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // QGuiApplication keeps references to argc and argv, so both are members that live as long
        // as app_.
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    // The application is destroyed at the end of the whole test run, not after each test.
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[24] = "cli_map_network_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};
// gtest takes ownership of the environment and runs its SetUp before the first test.
[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TGuiApplication);

// Builds a solid-colour JPEG in memory to serve as the picture a map service would return.
QByteArray Jpeg(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(20, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

using velmora::testing::TZipMember;

// Writes the archive to file and returns the same bytes for the test server to send.
QByteArray Zip(const fs::path& file, const std::vector<TZipMember>& members) {
    return QByteArray::fromStdString(velmora::testing::WriteZip(file, members));
}

// A calibration as a repository holds it, naming its image.
std::string LakesCalibration(const std::string& image) { return AlpsCalibrationText(image, 100, 100, "tvcalmap"); }

// Each test gets its own HTTP server. Maps prepends "maps" to the arguments.
class MapNetworkCommands : public CliTest {
protected:
    TRun Maps(std::vector<std::string> args) {
        args.insert(args.begin(), "maps");
        return RunCliInProcess(args);
    }
    TTestHttpServer server;
};

TEST_F(MapNetworkCommands, SatelliteMapsAreOrderedWithTheGetMapQueryAndStored) {
    CreateDb(P("db"));
    // The layout's first four numbers and its size mirror the --extent and --size given below, so
    // the test builds the same request URL as the command.
    const TBlankMapLayout layout{46, 8, 47.5, 10, 1, 1, 300, 200};
    const std::string service = server.Url("wms");
    // The service is given without the last character that Url appends, exactly as --service
    // receives it below.
    const std::string url = SatelliteMapUrl(service.substr(0, service.size() - 1), "global_mosaic", layout);
    // The request is registered under its decoded path, relative to the server root.
    const std::string path = QUrl::fromPercentEncoding(QByteArray::fromStdString(url)).toStdString().substr(server.Url().size());
    server.Serve(path, TTestAnswer{.Body = Jpeg(300, 200)});
    TRun r = Maps({"satellite", P("db"), "--extent", "46,8,47.5,10", "--size", "300x200", "--name", "Sat",
                   "--service", service.substr(0, service.size() - 1), "--layer", "global_mosaic"});
    // On failure, the last request the server saw is printed beside the error so the two URLs can
    // be compared.
    ASSERT_EQ(r.Status, 0) << r.Err << "\n" << (server.Requests().empty() ? "" : server.Requests().back());
    EXPECT_NE(r.Out.find("picture: 300 x 200\ncalibration entry: 1\nimage entry: 2\n[000001] Sat.xml\t"),
              std::string::npos) << r.Out;
    // The sixteen points put the bounds on the picture's corners.
    r = Maps({"convert", P("db"), "Sat", "--to-pixel", "47.5,10"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    // Mapping the far corner should land on the picture's 300-pixel width.
    EXPECT_NE(r.Out.find("300"), std::string::npos) << r.Out;

    // Not found, and an answer that is no picture (a service exception):
    // nothing stored.
    const auto refused = [&](const std::string& why) {
        const TRun failed = Maps({"satellite", P("db"), "--extent", "46,8,47.5,10", "--size", "300x200", "--name",
                                  "Sat2", "--service", service.substr(0, service.size() - 1), "--layer", "global_mosaic"});
        EXPECT_EQ(failed.Status, 2) << why;
        EXPECT_EQ(Maps({"list", P("db")}).Out.find("Sat2"), std::string::npos) << why;
        return failed.Err;
    };
    server.Serve(path, TTestAnswer{.Status = 404, .Body = "no"});
    EXPECT_NE(refused("404").find("HTTP status 404"), std::string::npos);
    // A 200 answer whose body is text, not a picture, must still be refused, and its message must
    // be passed on.
    server.Serve(path, TTestAnswer{.Body = "<ServiceExceptionReport>Layer not defined</ServiceExceptionReport>"});
    EXPECT_NE(refused("text").find("Layer not defined"), std::string::npos);
}

TEST_F(MapNetworkCommands, ASilentServiceIsATimeOutAndWritesNothing) {
    const TBlankMapLayout layout{0, 0, 1, 1, 1, 1, 100, 100};
    const std::string url = SatelliteMapUrl(server.Url() + "wms", "L", layout);
    server.Serve(QUrl::fromPercentEncoding(QByteArray::fromStdString(url)).toStdString().substr(server.Url().size()),
                 TTestAnswer{.Hang = true});
    // The library is called directly here so the thrown EMapFetch can be inspected. The server
    // never answers.
    TQtHttpTransport http(300);
    const fs::path base = dir_ / "satmap_1";
    try {
        CreateSatelliteMap(http, base.string(), {layout, server.Url() + "wms", "L"});
        ADD_FAILURE() << "no time-out";
    } catch (const EMapFetch& e) {
        EXPECT_EQ(e.Failure, TMapFetchFailure::mfServer);
        EXPECT_EQ(e.Detail, "no answer in time");
    }
    // After the time-out, neither the picture nor the calibration may be left at the base path.
    EXPECT_FALSE(fs::exists(base.string() + ".jpg"));
    EXPECT_FALSE(fs::exists(base.string() + ".xml"));
}

TEST_F(MapNetworkCommands, RepositoryArchivesAreUnpackedAndImportedOrRefusedWhole) {
    CreateDb(P("db"));
    const QByteArray jpeg = Jpeg(100, 100);
    // The calibration names its image by a Windows path. The import is expected to succeed using
    // the image packed beside it.
    server.Serve("repo/Lakes.zip", TTestAnswer{.Body = Zip(dir_ / "good.zip", {{"Lakes.xml", LakesCalibration("C:\\maps\\Lakes.jpg")},
                                                                               {"Lakes.jpg", jpeg.toStdString()}})});
    TRun r = Maps({"fetch", P("db"), server.Url("repo") + "Lakes.zip"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("calibration entry: 1\nimage entry: 2\n[000001] Lakes.xml\t"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("unpacked: "), std::string::npos) << r.Out;

    // Leaving the folder, a link, a damaged archive: refused, nothing stored.
    // More members than an archive may hold.
    std::vector<TZipMember> many;
    // The loop runs from 0 up to kMaxArchiveFiles inclusive, which makes exactly one member more
    // than the limit.
    for (int i = 0; i <= kMaxArchiveFiles; ++i) many.push_back({"f" + std::to_string(i) + ".txt", ""});
    // The cases are: too many members, a member climbing out with "..", an absolute member name, a
    // member flagged as a link, and bytes that only begin like an archive.
    const std::pair<std::string, QByteArray> bad[] = {
        {"Many", Zip(dir_ / "many.zip", many)},
        {"Up", Zip(dir_ / "up.zip", {{"Up.xml", LakesCalibration("Up.jpg")}, {"../Up.jpg", jpeg.toStdString()}})},
        {"Abs", Zip(dir_ / "abs.zip", {{"/tmp/Abs.xml", "x"}})},
        {"Link", Zip(dir_ / "link.zip", {{"Link.xml", "/etc/passwd", true}})},
        {"Broken", "PK\x03\x04 this is not really an archive"},
    };
    for (const auto& [name, bytes] : bad) {
        server.Serve("repo/" + name + ".zip", TTestAnswer{.Body = bytes});
        r = Maps({"fetch", P("db"), server.Url("repo") + name + ".zip"});
        EXPECT_EQ(r.Status, 2) << name << r.Out;
        EXPECT_FALSE(r.Err.empty()) << name;
    }
    EXPECT_EQ(Maps({"list", P("db")}).Out.find("Up"), std::string::npos);
    // The climbing member must not have been written into the test folder.
    EXPECT_FALSE(fs::exists(dir_ / "Up.jpg"));
    server.Serve("repo/Gone.zip", TTestAnswer{.Status = 404});
    EXPECT_EQ(Maps({"fetch", P("db"), server.Url("repo") + "Gone.zip"}).Status, 2);

    // A calibration that names an image outside the archive's folder does
    // not take that file along.
    const fs::path outside = dir_ / "private.jpg";
    WriteFileBytes(outside, jpeg.toStdString());
    // The archive holds only a calibration, and it names a file in the test folder. Fetching it
    // must fail, not pick that file up.
    server.Serve("repo/Sly.zip", TTestAnswer{.Body = Zip(dir_ / "sly.zip", {{"Sly.xml", LakesCalibration(outside.string())}})});
    r = Maps({"fetch", P("db"), server.Url("repo") + "Sly.zip"});
    EXPECT_EQ(r.Status, 2) << r.Out;
}

TEST(MapArchive, TheLimitsOfFilesAndBytesAreKeptAndNamesChecked) {
    // The process id keeps concurrent runs from sharing the folder.
    const fs::path dir = fs::temp_directory_path() / ("velmora-zip-" + std::to_string(getpid()));
    fs::create_directories(dir / "out");
    const std::string big(5000, 'x');
    Zip(dir / "big.zip", {{"a.txt", big}, {"b.txt", big}});
    // The limits are total bytes, then member count. Two members of 5000 bytes make 10000 bytes,
    // which is over 9000. A count limit of 1 is below the 2 members.
    EXPECT_THROW(UnpackMapArchive((dir / "big.zip").string(), (dir / "out").string(), {9000, 10}), EArchiveRefused);
    EXPECT_THROW(UnpackMapArchive((dir / "big.zip").string(), (dir / "out").string(), {1 << 20, 1}), EArchiveRefused);
    // A refused unpack leaves nothing behind.
    EXPECT_TRUE(fs::is_empty(dir / "out"));
    // Limits of exactly 10000 bytes and 2 members pass, so both limits are inclusive.
    EXPECT_EQ(UnpackMapArchive((dir / "big.zip").string(), (dir / "out").string(), {10000, 2}).size(), 2u);
    EXPECT_EQ(ReadFileBytes(dir / "out" / "b.txt"), big);
    // Refused names: parent steps, "..", absolute paths with either slash, a drive letter, and
    // backslash parent steps.
    for (const char* name : {"a/../../b", "..", "/abs", "\\abs", "C:x", "a\\..\\b"})
        EXPECT_FALSE(SafeMemberName(name)) << name;
    // ".." inside a name, not as a path step, is allowed.
    for (const char* name : {"a.xml", "maps/a.jpg", "a..b"}) EXPECT_TRUE(SafeMemberName(name)) << name;
    fs::remove_all(dir);
}

TEST_F(MapNetworkCommands, WholeEarthMapsAreMadeFromATileFolderAndStored) {
    CreateDb(P("db"));
    velmora::testing::WriteTiles(dir_ / "tiles", 20, 21, 42, 43, 32);
    // Empty place-name files are written for bands -1 to 10.
    for (int band = -1; band <= 10; ++band) velmora::testing::WritePlaceNames(dir_ / "tiles", band, {});
    TRun r = Maps({"whole-earth", P("db"), "--tiles", P("tiles"), "--extent", "0,9,9,18", "--size", "180x180",
                   "--options", "town,city", "--name", "Earth"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("place names: yes\ncalibration entry: 1\nimage entry: 2\n[000001] Earth.xml\t"),
              std::string::npos) << r.Out;
    // "towns" is not an accepted option, so the command is refused.
    EXPECT_EQ(Maps({"whole-earth", P("db"), "--tiles", P("tiles"), "--extent", "0,9,9,18", "--options", "towns",
                    "--name", "E2"}).Status, 2);
    // A tile missing: nothing stored.
    r = Maps({"whole-earth", P("db"), "--tiles", P("tiles"), "--extent", "0,9,13.5,18", "--name", "E3"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("0022_0042.jpg"), std::string::npos) << r.Err;
    EXPECT_EQ(Maps({"list", P("db")}).Out.find("E3"), std::string::npos);
}

}  // namespace
}  // namespace velmora::test
