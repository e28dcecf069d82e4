// The check and the update against an HTTP server on 127.0.0.1: what is
// fetched, what is refused, and that failures leave the old files whole and
// nothing outside the home directory is touched.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QProcess>
#include <csignal>
#include <filesystem>
#include <map>

#include "QtHttpTransport.h"
#include "ShellFixture.h"
#include "TBabelfish2000.h"
#include "TestHttpServer.h"
#include "UpdateFixture.h"
#include "Updater.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Every file under `dir` with its content.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    // Directory links are not followed by default, and file links are skipped, so a home holding a
    // link into "outside" still snapshots only real files under dir, keyed by their relative
    // paths.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && !e.is_symlink()) files[fs::relative(e.path(), dir).string()] = ReadBytes(e.path());
    return files;
}

// The home and "outside" are sibling folders. "outside" holds a secret file and the program file,
// so the program lives outside the home directory.
class UpdaterNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "home");
        fs::create_directories(root / "outside");
        WriteBytes(root / "outside/secret.txt", "keep me");
        context.HomeDir = root / "home/";
        context.Address = server.Url("upd");
        context.ProgramFile = root / "outside/velmora";
        context.CurrentVersion = "1.200";
        // Only the two messages that the expected failure texts below are built from.
        bf.LoadTranslations("[MSG_UPDATE_CRC_MISMATCH]=crc <%1%> <%2%>|$$[MSG_UPDATE_HTTP_STATUS]=status <%1%>|$$");
    }
    std::string H(const std::string& name) const { return context.HomeDir + name; }
    void Publish(const std::string& name, const std::string& content) { server.Serve("upd/" + name, content); }
    void PublishDefinition(const std::vector<TDefRow>& rows, const std::string& version = "1.250") {
        server.Serve("upd/vlm_updtdef.txt", DefinitionText(version, rows));
    }

    // Declared first, so it is constructed before, and destroyed after, the server and transport
    // members.
    TNetworkApplication app;
    TTempHome root;
    TTestHttpServer server;
    TQtHttpTransport transport{2000};
    TUpdateContext context;
    TBabelfish2000 bf{"Velmora"};
};

TEST_F(UpdaterNetwork, FetchesChangedAndNewFilesAndKeepsTheOldOnesOnEveryFailure) {
    WriteBytes(H("same.txt"), "same");
    WriteBytes(H("changed.txt"), "old text");
    WriteBytes(H("badcrc.txt"), "old bad");
    WriteBytes(H("missing-there.txt"), "old missing");
    // The installed program sits outside home, and the snapshot check below proves it is never
    // touched.
    WriteBytes(root / "outside/velmora", "old program");
    WriteBytes(H("velmora.itl"), "[$dlglanguage$]=lgEnglish|$$[x]=old|$$");
    // A link from home into "outside", used by a row that must be refused.
    fs::create_directory_symlink(root / "outside", H("linked"));
    const std::string english = "[$dlglanguage$]=lgEnglish|$$[x]=new|$$";
    Publish("same.txt", "same");
    Publish("changed.txt", "new text");
    Publish("new/deeper/file.txt", "brand new");
    // The served content differs from the CRC that the definition lists ("what was meant"), so
    // this download must fail its check.
    Publish("badcrc.txt", "tampered");
    Publish("velmora", "new program");
    Publish("velmora.language.english", english);
    // Both escape paths are really served, so only the refusal keeps these files from being
    // fetched and written; the loop at the end checks that no request path ever contained "..".
    Publish("../outside/secret.txt", "overwritten");
    Publish("linked/secret.txt", "overwritten");
    PublishDefinition({RowFor("same.txt", "same"), RowFor("changed.txt", "new text"),
                       RowFor("new\\deeper\\file.txt", "brand new"), RowFor("badcrc.txt", "what was meant"),
                       RowFor("missing-there.txt", "never served"), RowFor("velmora", "new program"),
                       RowFor("velmora.language.english", english), RowFor("..\\outside\\secret.txt", "overwritten"),
                       RowFor("linked\\secret.txt", "overwritten")});
    const auto outsideBefore = Snapshot(root / "outside");

    TUpdateCheck check = CheckForUpdate(context, transport);
    ASSERT_FALSE(check.Failed()) << CheckFailureText(check, bf);
    EXPECT_EQ(check.Definition.Version, "1.250");
    std::map<std::string, bool> ticked;
    for (const TUpdateRow& r : check.Definition.Rows) ticked[r.Name] = r.Ticked;
    // Refused rows and the unchanged same.txt are unticked; missing-there.txt is ticked because
    // the local file differs from the listed CRC.
    EXPECT_EQ(ticked, (std::map<std::string, bool>{{"..\\outside\\secret.txt", false},
                                                   {"badcrc.txt", true},
                                                   {"changed.txt", true},
                                                   {"linked\\secret.txt", false},
                                                   {"missing-there.txt", true},
                                                   {"new\\deeper\\file.txt", true},
                                                   {"same.txt", false},
                                                   {"velmora", true},
                                                   {"velmora.language.english", true}}));
    // The two refused rows are the ".." row and the row that goes through the link.
    ASSERT_EQ(check.RefusedRows().size(), 2u);

    const TApplyResult r = ApplyUpdate(context, check.Definition, transport, bf);
    EXPECT_EQ(r.Updated, (std::vector<std::string>{"changed.txt", "new\\deeper\\file.txt", "velmora",
                                                   "velmora.language.english"}));
    // The CRC failure text follows "crc <%1%> <%2%>": the CRC actually received first, then the
    // listed one; the missing file fails with the server's 404.
    EXPECT_EQ(r.Failed, (std::vector<std::pair<std::string, std::string>>{
                            {"badcrc.txt", "crc " + CrcText(Crc32Of("tampered")) + " " + CrcText(Crc32Of("what was meant"))},
                            {"missing-there.txt", "status 404"}}));
    EXPECT_FALSE(r.Aborted);
    EXPECT_TRUE(r.LanguageRefreshed);
    // The downloaded English language file is also what velmora.itl now holds.
    EXPECT_EQ(ReadBytes(H("velmora.itl")), english);
    EXPECT_EQ(ReadBytes(H("changed.txt")), "new text");
    EXPECT_EQ(ReadBytes(H("new/deeper/file.txt")), "brand new");
    EXPECT_EQ(ReadBytes(H("badcrc.txt")), "old bad");
    EXPECT_EQ(ReadBytes(H("missing-there.txt")), "old missing");
    // The program is staged in the home directory, never written over the
    // installed one.
    EXPECT_EQ(r.StagedProgram, H("$$$velmora"));
    EXPECT_EQ(ReadBytes(H("$$$velmora")), "new program");
    struct stat st {};
    ASSERT_EQ(::stat(H("$$$velmora").c_str(), &st), 0);
    // The staged program is made executable with mode 0755.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_EQ(Snapshot(root / "outside"), outsideBefore);
    // Downloads go through ".vlmupd" temporary names, and none may remain afterwards.
    for (const auto& [name, content] : Snapshot(context.HomeDir))
        EXPECT_EQ(name.find(".vlmupd"), std::string::npos) << "temporary file left: " << name;
    // Rows that failed stay ticked for another try; the others are unticked.
    for (const TUpdateRow& row : check.Definition.Rows)
        EXPECT_EQ(row.Ticked, row.Name == "badcrc.txt" || row.Name == "missing-there.txt") << row.Name;
    for (const std::string& path : server.Requests()) EXPECT_EQ(path.find(".."), std::string::npos) << path;
}

// Each kind of definition failure sets either error bits or a problem key, never both, and leaves
// no rows.
TEST_F(UpdaterNetwork, DefinitionFailuresSetTheirErrorBitsOrAProblem) {
    struct Case {
        const char* name;
        TTestAnswer answer;
        unsigned bits;
        const char* problem;
    };
    const Case cases[] = {
        {"404", {.Status = 404, .Body = "nope"}, ebInvalidUrl, ""},
        {"401", {.Status = 401, .Body = "who"}, ebHttpFault, ""},
        {"time-out", {.Hang = true}, ebServerNotReady, ""},
        {"500", {.Status = 500, .Body = "err"}, 0, "MSG_UPDATE_HTTP_STATUS"},
        {"too large", {.Body = QByteArray(int(kMaxDefinitionBytes) + 1, 'x')}, 0, "MSG_UPDATE_DEF_TOO_LARGE"},
        {"no table", {.Body = "1.300\r\nnothing\r\n"}, 0, "MSG_UPDATE_BAD_DEFINITION"},
        {"broken off", {.Body = QByteArray(4000, 'x'), .BreakOff = true}, ebNoSuchHost, ""},
        {"redirect away", {.Status = 302, .Location = "http://192.0.2.1/upd/vlm_updtdef.txt"}, 0, "MSG_UPDATE_BAD_ADDRESS"},
    };
    // A transport built with 300 instead of the fixture's 2000, so the hanging case gives up
    // sooner.
    TQtHttpTransport quick(300);
    for (const Case& c : cases) {
        server.Serve("upd/vlm_updtdef.txt", c.answer);
        const TUpdateCheck check = CheckForUpdate(context, quick);
        EXPECT_TRUE(check.Failed()) << c.name;
        EXPECT_EQ(check.ErrorBits, c.bits) << c.name;
        EXPECT_EQ(check.Problem.Key, c.problem) << c.name;
        EXPECT_TRUE(check.Definition.Rows.empty()) << c.name;
    }
}

TEST_F(UpdaterNetwork, RefusesPlainHttpToOtherMachinesAndReportsConnectionFailures) {
    // Plain http to a non-loopback host, ftp, file and unparseable text are all refused as a bad
    // address, with no error bits set.
    for (const char* address : {"http://192.0.2.1/upd/", "ftp://127.0.0.1/upd/", "file:///etc/", "not an address"}) {
        context.Address = address;
        const TUpdateCheck check = CheckForUpdate(context, transport);
        EXPECT_EQ(check.Problem.Key, "MSG_UPDATE_BAD_ADDRESS") << address;
        EXPECT_EQ(check.ErrorBits, 0u) << address;
    }
    // Nobody listens on a port that was just given back.
    std::string closed;
    {
        // The server is destroyed at the end of this block and its port closed, so connecting to
        // it afterwards fails with ebNoSuchHost.
        TTestHttpServer gone;
        closed = gone.Url("upd");
    }
    context.Address = closed;
    EXPECT_EQ(CheckForUpdate(context, transport).ErrorBits, unsigned(ebNoSuchHost));
}

TEST_F(UpdaterNetwork, BrokenTransferAndAbortLeaveTheOldFileWhole) {
    WriteBytes(H("a.txt"), "old a");
    WriteBytes(H("b.txt"), "old b");
    const std::string big(300000, 'n');
    // a.txt breaks off halfway and fails, while b.txt arrives whole and replaces the old file.
    server.Serve("upd/a.txt", TTestAnswer{.Body = QByteArray::fromStdString(big), .BreakOff = true});
    Publish("b.txt", big);
    PublishDefinition({RowFor("a.txt", big), RowFor("b.txt", big)});
    TUpdateCheck check = CheckForUpdate(context, transport);
    ASSERT_EQ(check.TickedCount(), 2);

    TApplyResult r = ApplyUpdate(context, check.Definition, transport, bf);
    ASSERT_EQ(r.Failed.size(), 1u);
    EXPECT_EQ(r.Failed[0].first, "a.txt");
    EXPECT_EQ(ReadBytes(H("a.txt")), "old a");
    EXPECT_EQ(ReadBytes(H("b.txt")), big);

    // Abort from the progress report, as the window's button is served.
    WriteBytes(H("b.txt"), "old b");
    Publish("a.txt", big);
    check = CheckForUpdate(context, transport);
    TApplyHooks hooks;
    // The progress hook aborts at its first report, so nothing is updated, both files keep their
    // old content, and both rows stay ticked.
    hooks.Progress = [&](int) { transport.Abort(); };
    r = ApplyUpdate(context, check.Definition, transport, bf, hooks);
    EXPECT_TRUE(r.Aborted);
    EXPECT_TRUE(r.Updated.empty());
    EXPECT_EQ(ReadBytes(H("a.txt")), "old a");
    EXPECT_EQ(ReadBytes(H("b.txt")), "old b");
    EXPECT_EQ(check.TickedCount(), 2);
    // Only a.txt and b.txt remain in home.
    EXPECT_EQ(Snapshot(context.HomeDir).size(), 2u);  // no temporary file left
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

// The copier, run as the desktop program runs it.
TEST(UpdateCopier, ReplacesTheProgramOnlyAfterTheProgramHasEnded) {
    TNetworkApplication app;
    TTempHome home;
    WriteBytes(home / "velmora", "old program");
    ::chmod((home / "velmora").c_str(), 0751);
    WriteBytes(home / "$$$velmora", "new program");
    QProcess program;  // stands in for the running program
    // A short sleep process plays the running program whose process id the copier is given.
    program.start("sleep", {"0.5"});
    ASSERT_TRUE(program.waitForStarted());
    QProcess copier;
    // The arguments are the staged file, the program to replace, and the process id to wait for.
    copier.start(VELMORA_UPDCOPY, {QString::fromStdString(home / "$$$velmora"), QString::fromStdString(home / "velmora"),
                                   QString::number(program.processId())});
    ASSERT_TRUE(copier.waitForFinished(30000));
    EXPECT_EQ(copier.exitCode(), 0) << copier.readAllStandardError().toStdString();
    // By the time the copier exits, the process has ended: either kill with signal 0 fails or
    // waitForFinished(0) reports it as finished.
    EXPECT_EQ(::kill(pid_t(program.processId()), 0) != 0 || program.waitForFinished(0), true);
    EXPECT_EQ(ReadBytes(home / "velmora"), "new program");
    EXPECT_FALSE(fs::exists(home / "$$$velmora"));
    struct stat st {};
    ASSERT_EQ(::stat((home / "velmora").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0751u) << "the program keeps its permissions";
    // Reaps the sleep process before the second run.
    program.waitForFinished();

    // No program file to replace: nothing is made, the new one stays.
    WriteBytes(home / "$$$velmora", "newer");
    // No process id is given and the target does not exist, so the copier exits with 2, creates
    // nothing, and keeps the staged file.
    copier.start(VELMORA_UPDCOPY, {QString::fromStdString(home / "$$$velmora"), QString::fromStdString(home / "gone")});
    ASSERT_TRUE(copier.waitForFinished(30000));
    EXPECT_EQ(copier.exitCode(), 2);
    EXPECT_FALSE(fs::exists(home / "gone"));
    EXPECT_EQ(ReadBytes(home / "$$$velmora"), "newer");
}

}  // namespace
}  // namespace velmora::test
