/*
 * Implements an in-memory file system as a map from path to shared inode, plus a second map that
 * SyncDir snapshots as the durable set of names. Handles returned by Open hold the inode itself,
 * so a rename or removal after opening leaves the handle working on the same bytes. Every mutating
 * call passes through Mutate, which counts it and raises the configured fault when the count
 * matches. Once a crash fault has fired, every call that checks CheckAlive throws until Recover.
 * Sync copies an inode's Data into Durable, and Recover with power loss rebuilds both the names
 * and the contents from that durable state.
 */
#include "MemFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "KVL_Error.h"

namespace velmora {

// A handle on one inode. Whether it may write is fixed at open time from the mode, and each call
// first checks that the file system has not crashed.
class TMemFile final : public TFileHandle {
public:
    TMemFile(TMemFileSystem& fs, std::shared_ptr<TMemFileSystem::TInode> inode, std::string path,
             bool writable)
        : fs_(fs), inode_(std::move(inode)), path_(std::move(path)), writable_(writable) {}

    // Reading counts as no mutation. A read that starts at or past the end returns 0; otherwise it
    // copies only up to the end, so reading 5 bytes at offset 8 of a 10-byte file gives 2.
    size_t Read(uint64_t offset, void* buffer, size_t n) override {
        fs_.CheckAlive();
        const auto& d = inode_->Data;
        if (offset >= d.size()) return 0;
        size_t count = std::min<uint64_t>(n, d.size() - offset);
        if (count) std::memcpy(buffer, d.data() + offset, count);
        return count;
    }

    // On a short-write fault only n / 2 bytes land (7 of 15), the file grows to hold them and the
    // modification time advances, and only then is ENOSPC thrown, so the caller sees a partly
    // applied write. A write past the end zero-fills the gap through resize.
    void Write(uint64_t offset, const void* data, size_t n) override {
        CheckWritable();
        bool shortWrite = fs_.Mutate(path_, true);
        size_t count = shortWrite ? n / 2 : n;
        auto& d = inode_->Data;
        if (offset + count > d.size()) d.resize(offset + count);
        if (count) std::memcpy(d.data() + offset, data, count);
        inode_->ModTime = ++fs_.clock_;
        if (shortWrite) throw EInOutError(path_, std::strerror(ENOSPC), ENOSPC);
    }

    uint64_t Size() override {
        fs_.CheckAlive();
        return inode_->Data.size();
    }

    // The mutation is counted before the resize, so a fault raised here leaves the size unchanged.
    void Truncate(uint64_t size) override {
        CheckWritable();
        fs_.Mutate(path_);
        inode_->Data.resize(size);
    }

    // Sync is not counted as a mutation, so it can never be the chosen failing operation, but it
    // still throws after a crash.
    void Sync() override {
        fs_.CheckAlive();
        inode_->Durable = inode_->Data;
    }

private:
    // The crash check comes first, so a crashed file system reports the crash rather than EBADF.
    void CheckWritable() {
        fs_.CheckAlive();
        if (!writable_) throw EInOutError(path_, std::strerror(EBADF), EBADF);
    }

    TMemFileSystem& fs_;
    std::shared_ptr<TMemFileSystem::TInode> inode_;
    std::string path_;
    bool writable_;
};

void TMemFileSystem::CheckAlive() const {
    if (crashed_) throw TSimulatedCrash();
}

// The counter advances before any fault is raised, so operation numbers are the same from run to
// run. Only the exact matching count fails: FailAt(3, ...) fails the third mutation, and a fourth
// goes through unless the fault was a crash.
bool TMemFileSystem::Mutate(const std::string& path, bool isWrite) {
    CheckAlive();
    ++mutations_;
    if (failAt_ == 0 || mutations_ != failAt_) return false;
    switch (faultKind_) {
        case TFaultKind::fkCrash:
            crashed_ = true;
            throw TSimulatedCrash();
        case TFaultKind::fkIoError:
            throw EInOutError(path, std::strerror(EIO), EIO);
        case TFaultKind::fkDiskFull:
            throw EInOutError(path, std::strerror(ENOSPC), ENOSPC);
        case TFaultKind::fkShortWrite:
            if (isWrite) return true;
            throw EInOutError(path, std::strerror(ENOSPC), ENOSPC);
    }
    return false;
}

// With omCreate the mutation is counted before the map is touched, so a fault leaves the file
// neither created nor emptied. An existing file keeps its inode and is cleared in place, so
// handles already open see it empty. Every mode except omCreate needs the name to exist.
std::unique_ptr<TFileHandle> TMemFileSystem::Open(const std::string& path, TOpenMode mode) {
    CheckAlive();
    auto it = names_.find(path);
    if (mode == TOpenMode::omCreate) {
        Mutate(path);
        if (it == names_.end()) {
            it = names_.emplace(path, std::make_shared<TInode>()).first;
        } else {
            it->second->Data.clear();
        }
        it->second->ModTime = ++clock_;
    } else if (it == names_.end()) {
        throw EInOutError(path, std::strerror(ENOENT), ENOENT);
    }
    return std::make_unique<TMemFile>(*this, it->second, path, mode != TOpenMode::omRead);
}

bool TMemFileSystem::Exists(const std::string& path) {
    CheckAlive();
    return names_.count(path) != 0;
}

TFileInfo TMemFileSystem::Stat(const std::string& path) {
    CheckAlive();
    auto it = names_.find(path);
    if (it == names_.end()) throw EInOutError(path, std::strerror(ENOENT), ENOENT);
    return {it->second->Data.size(), it->second->ModTime};
}

// A missing name throws ENOENT before Mutate, so that failure does not use up an operation number.
void TMemFileSystem::Remove(const std::string& path) {
    CheckAlive();
    if (!names_.count(path)) throw EInOutError(path, std::strerror(ENOENT), ENOENT);
    Mutate(path);
    names_.erase(path);
}

void TMemFileSystem::Rename(const std::string& from, const std::string& to) {
    CheckAlive();
    auto it = names_.find(from);
    if (it == names_.end()) throw EInOutError(from, std::strerror(ENOENT), ENOENT);
    Mutate(from);
    // The shared pointer is copied before the erase invalidates the iterator. An inode already at
    // `to` is replaced.
    auto inode = it->second;
    names_.erase(it);
    names_[to] = inode;
}

// The path argument is ignored: the whole current name map becomes durable at once, while contents
// still depend on each file's Sync.
void TMemFileSystem::SyncDir(const std::string&) {
    CheckAlive();
    durableNames_ = names_;
}

// Both the crash flag and the fault are cleared, so a retry runs undisturbed. With power loss,
// names that were never synced vanish and every remaining file reverts to its last synced bytes.
void TMemFileSystem::Recover(bool powerLoss) {
    crashed_ = false;
    failAt_ = 0;
    if (!powerLoss) return;
    names_ = durableNames_;
    for (auto& [name, inode] : names_) inode->Data = inode->Durable;
}

// Creates an empty inode when the name is absent. This path neither checks for a crash nor counts
// a mutation, and edits made through the returned vector do not change Durable.
std::vector<uint8_t>& TMemFileSystem::Contents(const std::string& path) {
    auto& inode = names_[path];
    if (!inode) inode = std::make_shared<TInode>();
    return inode->Data;
}

// The new inode is durable at once, in both maps. It replaces any inode under that name, so
// handles opened earlier stay attached to the old inode.
void TMemFileSystem::SetContents(const std::string& path, std::vector<uint8_t> bytes) {
    auto inode = std::make_shared<TInode>();
    inode->Data = std::move(bytes);
    inode->Durable = inode->Data;
    inode->ModTime = ++clock_;
    names_[path] = inode;
    durableNames_[path] = inode;
}

std::vector<std::string> TMemFileSystem::List() const {
    std::vector<std::string> out;
    for (const auto& [name, inode] : names_) out.push_back(name);
    return out;
}

}  // namespace velmora
