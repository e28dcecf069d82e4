// velmora-updcopy NEW_PROGRAM PROGRAM [PID]
//
// Replaces the program file PROGRAM with NEW_PROGRAM (downloaded by the
// update into the home directory) once the process PID, the program that
// started the copier, has ended. The replacement is atomic: a copy beside
// PROGRAM, made durable, with PROGRAM's permissions, renamed over it; then
// NEW_PROGRAM is removed. A program file this user can't write (an
// installation owned by the system) is left alone: the copier says where the
// new program is and exits with status 1. Status 2: any other failure, the
// old program unchanged.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

int Fail(const std::string& what) {
    std::fprintf(stderr, "velmora-updcopy: %s: %s\n", what.c_str(), std::strerror(errno));
    return 2;
}

// Whether the process has ended: gone, or a zombie that its parent has not
// collected yet (its files are closed all the same).
bool Ended(pid_t pid) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (stat == nullptr) return false;
    char line[512] = {};
    const size_t n = std::fread(line, 1, sizeof line - 1, stat);
    std::fclose(stat);
    const char* close = std::strrchr(line, ')');  // the name may hold blanks and brackets
    return n > 0 && close != nullptr && close[1] == ' ' && close[2] == 'Z';
}

// Waits up to a minute for the process to end.
bool WaitForEnd(pid_t pid) {
    for (int i = 0; i < 600; ++i) {
        if (Ended(pid)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

std::string FolderOf(const std::string& file) {
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
}

bool CopyInto(int from, int to) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += w;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: velmora-updcopy NEW_PROGRAM PROGRAM [PID]\n");
        return 2;
    }
    const std::string source = argv[1], target = argv[2];
    if (argc == 4 && !WaitForEnd(static_cast<pid_t>(std::atol(argv[3])))) {
        std::fprintf(stderr, "velmora-updcopy: the program (process %s) has not ended; nothing replaced\n", argv[3]);
        return 2;
    }
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return Fail(target);
    if (::access(target.c_str(), W_OK) != 0 || ::access(FolderOf(target).c_str(), W_OK) != 0) {
        std::fprintf(stderr,
                     "velmora-updcopy: %s can't be replaced by this user. The new program is %s; update the "
                     "installation with its package manager or ask an administrator.\n",
                     target.c_str(), source.c_str());
        return 1;
    }
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Fail(source);
    const std::string temp = target + ".vlmupdcopy";
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
    if (out < 0) {
        ::close(in);
        return Fail(temp);
    }
    const bool ok = CopyInto(in, out) && ::fchmod(out, old.st_mode & 07777) == 0 && ::fsync(out) == 0;
    const int savedErrno = errno;
    ::close(in);
    ::close(out);
    if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
        const int error = ok ? errno : savedErrno;
        ::unlink(temp.c_str());
        errno = error;
        return Fail(ok ? target : temp);
    }
    ::unlink(source.c_str());
    std::printf("velmora-updcopy: replaced %s\n", target.c_str());
    return 0;
}
