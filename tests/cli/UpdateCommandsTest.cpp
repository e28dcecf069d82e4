// "velmora-cli update" against an HTTP server on 127.0.0.1.
#include <QCoreApplication>

#include "CliFixture.h"
#include "TestHttpServer.h"
#include "UpdateFixture.h"

namespace velmora::test {
namespace {

// The local server needs Qt's event loop, which the commands run.
class TCoreApplication : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<QCoreApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[17] = "cli_update_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> app_;
};
[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TCoreApplication);

class UpdateCommands : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        WriteFileBytes(home_ / "same.txt", "same");
        WriteFileBytes(home_ / "changed.txt", "old");
        server.Serve("upd/same.txt", "same");
        server.Serve("upd/changed.txt", "new");
        server.Serve("upd/maps/new.txt", "fresh");
    }
    void Definition(const std::string& version) {
        server.Serve("upd/vlm_updtdef.txt",
                     DefinitionText(version, {RowFor("same.txt", "same"), RowFor("changed.txt", "new"),
                                              RowFor("maps\\new.txt", "fresh"), RowFor("..\\escape.txt", "x")}));
    }
    TRun Update(const std::string& command, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"update", command, "--url", server.Url("upd")};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunCliInProcess(args);
    }
    TTestHttpServer server;
};

TEST_F(UpdateCommands, CheckListsWhatDiffersAndChangesNothing) {
    Definition("9.000");
    const auto before = Snapshot();
    const TRun r = Update("check");
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_NE(r.Out.find("available version: 9.000\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("differs\tchanged.txt\t3\t"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("differs\tmaps\\new.txt\t5\t"), std::string::npos) << r.Out;
    EXPECT_EQ(r.Out.find("same.txt"), std::string::npos) << r.Out;
    EXPECT_NE(r.Err.find("..\\escape.txt"), std::string::npos) << r.Err;
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(ReadFileBytes(home_ / "changed.txt"), "old");
}

TEST_F(UpdateCommands, ApplyFetchesTheFilesThatDiffer) {
    Definition("9.000");
    const TRun r = Update("apply");
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("updated\tchanged.txt\nupdated\tmaps\\new.txt\n"), std::string::npos) << r.Out;
    EXPECT_EQ(ReadFileBytes(home_ / "changed.txt"), "new");
    EXPECT_EQ(ReadFileBytes(home_ / "maps/new.txt"), "fresh");
    EXPECT_FALSE(std::filesystem::exists(home_.parent_path() / "escape.txt"));
    const TRun again = Update("check");
    EXPECT_EQ(again.Status, 0) << again.Out;
    EXPECT_NE(again.Out.find("already up to date"), std::string::npos) << again.Out;
}

TEST_F(UpdateCommands, ApplyRefusesAnOlderOrEqualReleaseUnlessAskedTo) {
    Definition("0.001");
    TRun r = Update("apply");
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("not newer"), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFileBytes(home_ / "changed.txt"), "old");
    r = Update("apply", {"--downgrade"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadFileBytes(home_ / "changed.txt"), "new");
}

TEST_F(UpdateCommands, FailuresAreErrors) {
    TRun r = Update("check");  // no definition: 404
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("00000008"), std::string::npos) << r.Err;
    r = RunCliInProcess({"update", "check", "--url", "http://192.0.2.1/upd/"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("HTTPS"), std::string::npos) << r.Err;
    // A file whose CRC doesn't match keeps its old version.
    server.Serve("upd/vlm_updtdef.txt", DefinitionText("9.000", {RowFor("changed.txt", "meant")}));
    r = Update("apply");
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("changed.txt: "), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFileBytes(home_ / "changed.txt"), "old");
}

}  // namespace
}  // namespace velmora::test
