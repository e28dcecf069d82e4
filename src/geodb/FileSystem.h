#pragma once
// The store does all its file I/O through this interface so that tests can
// put it on an in-memory file system, inject failures and simulate crashes.
// Every failure raises EInOutError with the file name and the system's message.
#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

class TFileHandle {
public:
    virtual ~TFileHandle() = default;
    // Reads up to n bytes at offset; returns fewer only at the end of the file.
    virtual size_t Read(uint64_t offset, void* buffer, size_t n) = 0;
    // Writes all n bytes at offset or raises.
    virtual void Write(uint64_t offset, const void* data, size_t n) = 0;
    virtual uint64_t Size() = 0;
    virtual void Truncate(uint64_t size) = 0;
    // Makes the content durable.
    virtual void Sync() = 0;
};

enum class TOpenMode {
    omRead,         // existing file, read only
    omReadWrite,    // existing file
    omCreate,       // create empty or truncate
};

struct TFileInfo {
    uint64_t Size = 0;
    int64_t ModTime = 0;  // seconds since 1970-01-01 UTC
};

class TFileSystem {
public:
    virtual ~TFileSystem() = default;
    virtual std::unique_ptr<TFileHandle> Open(const std::string& path, TOpenMode mode) = 0;
    virtual bool Exists(const std::string& path) = 0;
    // Raises when the file does not exist.
    virtual TFileInfo Stat(const std::string& path) = 0;
    virtual void Remove(const std::string& path) = 0;
    // Replaces `to` atomically when it exists.
    virtual void Rename(const std::string& from, const std::string& to) = 0;
    // Makes creations, renames and removals in the folder of `path` durable.
    virtual void SyncDir(const std::string& path) = 0;
};

// The operating system's file system.
TFileSystem& DefaultFileSystem();

}  // namespace velmora
