/*
 * Implements the store's file interface on POSIX descriptors. TPosixFileSystem opens paths and
 * wraps each descriptor in a TPosixFile, which owns it and closes it when destroyed. Reads and
 * writes use explicit offsets through pread and pwrite, so a handle keeps no file position. Every
 * failing system call becomes EInOutError through Fail, with the path and strerror's text.
 * DefaultFileSystem returns one shared instance.
 */
#include "FileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "KVL_Error.h"

namespace velmora {
namespace {

// Takes the error number as an argument so that a caller can save errno before other calls change
// it, as SyncDir does.
[[noreturn]] void Fail(const std::string& path, int err) {
    throw EInOutError(path, std::strerror(err), err);
}

class TPosixFile final : public TFileHandle {
public:
    TPosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~TPosixFile() override { ::close(fd_); }

    // Loops because pread may return fewer bytes than asked. An interrupted call is retried, and a
    // zero return (end of file) ends the loop, so the count falls short only there.
    size_t Read(uint64_t offset, void* buffer, size_t n) override {
        size_t done = 0;
        auto* p = static_cast<char*>(buffer);
        while (done < n) {
            ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
            if (r < 0) {
                if (errno == EINTR) continue;
                Fail(path_, errno);
            }
            if (r == 0) break;
            done += static_cast<size_t>(r);
        }
        return done;
    }

    void Write(uint64_t offset, const void* data, size_t n) override {
        size_t done = 0;
        auto* p = static_cast<const char*>(data);
        while (done < n) {
            ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + done));
            if (r < 0) {
                if (errno == EINTR) continue;
                Fail(path_, errno);
            }
            // A write that makes no progress would loop forever, so it is reported as a full disk
            // instead.
            if (r == 0) Fail(path_, ENOSPC);
            done += static_cast<size_t>(r);
        }
        StartWritebackEvery(n);
    }

    uint64_t Size() override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) Fail(path_, errno);
        return static_cast<uint64_t>(st.st_size);
    }

    void Truncate(uint64_t size) override {
        if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) Fail(path_, errno);
    }

    void Sync() override {
        if (::fdatasync(fd_) != 0) Fail(path_, errno);
        // A full data sync covers every written page, so the writeback count starts over.
        unflushed_ = 0;
    }

private:
    // Long write batches (photo imports with originals) sync only at their
    // end. Handing the written pages to the disk as they accumulate keeps
    // writers from being throttled on a mass of dirty pages and leaves the
    // final sync little to wait for. Only a hint: durability still comes
    // from Sync().
    void StartWritebackEvery(size_t written) {
#ifdef __linux__
        constexpr size_t kStep = size_t{8} << 20;
        unflushed_ += written;
        // Example: writes of 3 MiB each bring the count to 3, 6 and 9 MiB. The third reaches the 8
        // MiB step, resets the count and starts writeback of the whole file; offset 0 with length
        // 0 means up to its end.
        if (unflushed_ < kStep) return;
        unflushed_ = 0;
        ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
        (void)written;
#endif
    }

    int fd_;
    std::string path_;
    size_t unflushed_ = 0;
};

// Gives the folder part of a path for SyncDir: "a/b/c" gives "a/b", "/c" gives "/", and a bare
// name gives the current folder ".".
std::string DirOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

class TPosixFileSystem final : public TFileSystem {
public:
    std::unique_ptr<TFileHandle> Open(const std::string& path, TOpenMode mode) override {
        int flags = O_CLOEXEC;
        switch (mode) {
            case TOpenMode::omRead: flags |= O_RDONLY; break;
            case TOpenMode::omReadWrite: flags |= O_RDWR; break;
            case TOpenMode::omCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
        }
        // The mode 0644 applies only when omCreate makes a new file; O_CLOEXEC keeps the
        // descriptor out of child processes.
        int fd = ::open(path.c_str(), flags, 0644);
        if (fd < 0) Fail(path, errno);
        return std::make_unique<TPosixFile>(fd, path);
    }

    bool Exists(const std::string& path) override {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0;
    }

    TFileInfo Stat(const std::string& path) override {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) Fail(path, errno);
        return {static_cast<uint64_t>(st.st_size), static_cast<int64_t>(st.st_mtime)};
    }

    void Remove(const std::string& path) override {
        if (::unlink(path.c_str()) != 0) Fail(path, errno);
    }

    void Rename(const std::string& from, const std::string& to) override {
        if (::rename(from.c_str(), to.c_str()) != 0) Fail(from, errno);
    }

    void SyncDir(const std::string& path) override {
        std::string dir = DirOf(path);
        int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) Fail(dir, errno);
        int rc = ::fsync(fd);
        // errno is saved before close, which may change it, so the fsync error is the one raised.
        int err = errno;
        ::close(fd);
        if (rc != 0) Fail(dir, err);
    }
};

}  // namespace

TFileSystem& DefaultFileSystem() {
    // A function-local static is built on the first call, with thread-safe initialisation, and
    // shared by every later caller.
    static TPosixFileSystem fs;
    return fs;
}

}  // namespace velmora
