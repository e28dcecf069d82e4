#pragma once
// In-memory file system for tests and fuzzing. It counts every mutating
// operation (create, write, truncate, rename, remove) and can fail or "crash"
// at a chosen one. It also models durability: file contents become durable on
// Sync, names (creations, renames, removals) on SyncDir, so a simulated power
// loss keeps exactly what a correct program has made durable.
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "FileSystem.h"

namespace velmora {

// Thrown at the simulated crash point; afterwards every operation throws it
// until Recover() is called, as if the process image had stopped.
class TSimulatedCrash : public std::runtime_error {
public:
    TSimulatedCrash() : std::runtime_error("simulated crash") {}
};

enum class TFaultKind {
    fkCrash,       // stop everything from this operation on
    fkIoError,     // this operation fails with EIO
    fkDiskFull,    // this operation fails with ENOSPC, nothing written
    fkShortWrite,  // a write stores half of its bytes, then fails with ENOSPC;
                   // any other operation fails with ENOSPC
};

class TMemFileSystem final : public TFileSystem {
public:
    std::unique_ptr<TFileHandle> Open(const std::string& path, TOpenMode mode) override;
    bool Exists(const std::string& path) override;
    TFileInfo Stat(const std::string& path) override;
    void Remove(const std::string& path) override;
    void Rename(const std::string& from, const std::string& to) override;
    void SyncDir(const std::string& path) override;

    // Fails the mutating operation with this 1-based number (0: never).
    void FailAt(uint64_t operation, TFaultKind kind) {
        failAt_ = operation;
        faultKind_ = kind;
    }
    uint64_t MutationCount() const { return mutations_; }
    bool Crashed() const { return crashed_; }
    // Ends a simulated crash. With powerLoss, everything that was not made
    // durable is lost, as after a power failure.
    void Recover(bool powerLoss);

    // Direct access for fixtures.
    std::vector<uint8_t>& Contents(const std::string& path);
    void SetContents(const std::string& path, std::vector<uint8_t> bytes);
    std::vector<std::string> List() const;

private:
    struct TInode {
        std::vector<uint8_t> Data;
        std::vector<uint8_t> Durable;
        int64_t ModTime = 0;
    };
    friend class TMemFile;

    // Counts a mutation; raises the configured fault when it is the chosen one.
    // Returns true when a short write must be simulated (writes only; other
    // operations fail outright).
    bool Mutate(const std::string& path, bool isWrite = false);
    void CheckAlive() const;

    std::map<std::string, std::shared_ptr<TInode>> names_;
    std::map<std::string, std::shared_ptr<TInode>> durableNames_;
    uint64_t mutations_ = 0;
    uint64_t failAt_ = 0;
    TFaultKind faultKind_ = TFaultKind::fkCrash;
    bool crashed_ = false;
    int64_t clock_ = 1'700'000'000;
};

}  // namespace velmora
