// The built velmora-cli program run as a process: exit statuses and which
// stream gets what.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "CliFixture.h"

// Passed to posix_spawn so the child gets the same environment variables as the test process.
extern char** environ;

namespace velmora::test {

namespace fs = std::filesystem;

// Builds argv from the VELMORA_CLI path plus `args`, spawns it with stdin on a pipe and stdout and
// stderr on files, then polls every 10 ms. After 3000 polls (30 s) it kills the child and adds a
// test failure. Status is the exit code, or -1 when the child did not exit normally or could not
// be started. Out is read back only when stdout went to the default file in `ioDir`.
TRun RunBinary(const fs::path& ioDir, const std::vector<std::string>& args, const std::string& stdoutPath) {
    // With `stdoutPath` given, Out stays empty (see below), so a caller that redirects output
    // checks only Status and Err.
    const std::string outFile = stdoutPath.empty() ? (ioDir / "stdout").string() : stdoutPath;
    const std::string errFile = (ioDir / "stderr").string();
    std::vector<std::string> argv{VELMORA_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    // The char pointers point into the strings of `argv`, which is not changed again, so they stay
    // valid until posix_spawn has copied them.
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);

    int input[2];
    // On failure the default TRun is returned, whose Status of -1 no command produces.
    if (::pipe(input) != 0) {
        ADD_FAILURE() << "cannot make a pipe";
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads its stdin from the pipe and closes its copy of the write end. The parent
    // keeps the write end open and never writes, so a read blocks instead of seeing end of file.
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    // O_TRUNC empties the files, because several runs of one test reuse the same `ioDir`.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno, so any nonzero `rc` means the
    // program never ran.
    const int rc = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    TRun r;
    if (rc != 0) {
        ::close(input[1]);
        ADD_FAILURE() << "cannot start " << raw[0];
        return r;
    }
    int status = 0;
    // waitpid with WNOHANG returns 0 while the child still runs. Any other result (the pid, or -1)
    // ends the loop with `status` as it was filled in.
    for (int waited = 0; ::waitpid(pid, &status, WNOHANG) == 0; ++waited) {
        if (waited == 3000) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "velmora-cli waited for input";
            break;
        }
        ::usleep(10000);
    }
    ::close(input[1]);
    // A child ended by a signal, including the kill above, has no exit code and gets -1.
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (stdoutPath.empty()) r.Out = ReadFileBytes(outFile);
    r.Err = ReadFileBytes(errFile);
    return r;
}

namespace {

// Status 0 is success and 2 is a refused command or an error. Status 1 means "check" found
// problems, which it lists on stdout and not on stderr.
TEST_F(CliTest, ProgramReportsResultsOnStdoutAndErrorsOnStderrWithExitStatus) {
    const fs::path io = dir_ / "io";
    fs::create_directory(io);
    const std::string db = P("trip");

    // With no arguments the program prints usage to stderr and exits with 2. It does not read
    // stdin.
    const TRun none = RunBinary(io, {});
    EXPECT_EQ(none.Status, 2);
    EXPECT_EQ(none.Out, "");
    EXPECT_NE(none.Err.find("usage: velmora-cli"), std::string::npos) << none.Err;

    const TRun help = RunBinary(io, {"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("usage: velmora-cli"), std::string::npos);
    EXPECT_EQ(help.Err, "");

    const TRun noDb = RunBinary(io, {"db", "info", db});
    EXPECT_EQ(noDb.Status, 2);
    EXPECT_EQ(noDb.Out, "");
    EXPECT_EQ(noDb.Err, "velmora-cli: db info: no database " + db + ".kvlgds\n");
    EXPECT_FALSE(fs::exists(db + ".kvlgds"));

    ASSERT_EQ(RunBinary(io, {"db", "create", db}).Status, 0);
    const std::string bytes = PatternBytes(20000, 9);
    WriteFileBytes(P("a.bin"), bytes);
    const TRun add = RunBinary(io, {"db", "add", db, P("a.bin"), "--tag", "3"});
    EXPECT_EQ(add.Status, 0) << add.Err;
    EXPECT_EQ(add.Out, "entry: 1\nItemId: 1\nname: a.bin\nsize: 20000\n");
    EXPECT_EQ(add.Err, "");

    const TRun get = RunBinary(io, {"db", "get", db, "#1", P("a.out")});
    EXPECT_EQ(get.Status, 0) << get.Err;
    EXPECT_EQ(ReadFileBytes(P("a.out")), bytes);

    const TRun missing = RunBinary(io, {"db", "get", db, "b.bin", P("b.out")});
    EXPECT_EQ(missing.Status, 2);
    EXPECT_EQ(missing.Out, "");
    EXPECT_EQ(missing.Err, "velmora-cli: db get: no entry named \"b.bin\"\n");

    // A bad option value gets its message followed by the command's usage line, both on stderr.
    const TRun badTag = RunBinary(io, {"db", "add", db, P("a.bin"), "--tag", "three"});
    EXPECT_EQ(badTag.Status, 2);
    EXPECT_EQ(badTag.Err,
              "velmora-cli: db add: --tag needs a whole number, not \"three\"\n"
              "usage: velmora-cli db add DB FILE [--name NAME] [--tag N]\n");

    const TRun sound = RunBinary(io, {"db", "check", db});
    EXPECT_EQ(sound.Status, 0);
    EXPECT_EQ(sound.Out, "problems: 0\n");

    // Output that cannot be written is a failure, not a silent success.
    if (fs::exists("/dev/full")) {
        // Every write to /dev/full fails, so "info" must notice the failed stdout write and exit
        // 2. Passing the path here also means Out is not read back.
        const TRun full = RunBinary(io, {"db", "info", db}, "/dev/full");
        EXPECT_EQ(full.Status, 2);
        EXPECT_NE(full.Err.find("cannot write to standard output"), std::string::npos) << full.Err;
    }

    // Cutting index file .kvlgi2 to 4 bytes is damage that "check" reports on stdout with status
    // 1, naming the file.
    fs::resize_file(db + ".kvlgi2", 4);
    const TRun damaged = RunBinary(io, {"db", "check", db});
    EXPECT_EQ(damaged.Status, 1);
    EXPECT_EQ(damaged.Err, "");
    EXPECT_NE(damaged.Out.find(".kvlgi2"), std::string::npos) << damaged.Out;
}

TEST_F(CliTest, ProgramShowsLibraryMessagesOnStderrAndNeverWaitsForInput) {
    const fs::path io = dir_ / "io";
    fs::create_directory(io);
    const std::string db = P("trip");
    const TRun created = RunBinary(io, {"db", "new", db});
    ASSERT_EQ(created.Status, 0) << created.Err;
    EXPECT_EQ(created.Err, "");
    WriteFileBytes(P("a.jpg"), PatternBytes(100, 1));
    ASSERT_EQ(RunBinary(io, {"db", "add", db, P("a.jpg"), "--tag", "3"}).Status, 0);
    // The photo is the newest entry: the import filters came first.
    const TRun info = RunBinary(io, {"db", "info", db});
    // Reads the item counter from the info output; 14 is the length of "item counter: ", and stoi
    // stops at the following newline.
    const auto at = info.Out.find("item counter: ");
    ASSERT_NE(at, std::string::npos);
    const int id = std::stoi(info.Out.substr(at + 14));
    char thumbnail[40];
    // Builds the thumbnail name from the photo's ItemId padded to eight digits, e.g. id 5 gives
    // "thumbnail_00000005.jpg". Being the next entry added, the thumbnail gets ItemId id + 1.
    std::snprintf(thumbnail, sizeof thumbnail, "thumbnail_%08d.jpg", id);
    ASSERT_EQ(RunBinary(io, {"db", "add", db, P("a.jpg"), "--tag", "6", "--name", thumbnail}).Status, 0);

    // Deleting the thumbnail on its own is refused with status 2, and nothing goes to stdout.
    const TRun refused = RunBinary(io, {"db", "delete", db, thumbnail});
    EXPECT_EQ(refused.Status, 2);
    EXPECT_EQ(refused.Out, "");
    EXPECT_EQ(refused.Err, "velmora-cli: db delete: " + std::string(thumbnail) +
                               " is a thumbnail and is not deleted. Thumbnails are deleted together with "
                               "their photo.\n");

    // Setting flag 1 is expected to show the flags as 00000002, together with their text.
    const TRun flags = RunBinary(io, {"flags", "set", db, "a.jpg", "1"});
    EXPECT_EQ(flags.Status, 0) << flags.Err;
    EXPECT_EQ(flags.Out,
              "ItemId: " + std::to_string(id) + "\nname: a.jpg\nflags: 00000002\nflag text: Photo Album\n");
    EXPECT_EQ(flags.Err, "");

    // Deleting the photo also removes its thumbnail, reported by ItemId id + 1 and name.
    const TRun deleted = RunBinary(io, {"db", "delete", db, "a.jpg"});
    EXPECT_EQ(deleted.Status, 0) << deleted.Err;
    EXPECT_EQ(deleted.Out, "ItemId: " + std::to_string(id) + "\nname: a.jpg\nalso deleted: #" +
                               std::to_string(id + 1) + " " + thumbnail + "\n");
    EXPECT_EQ(deleted.Err, "");
}

}  // namespace
}  // namespace velmora::test
