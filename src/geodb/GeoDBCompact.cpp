// Compaction of the data file, and completing or undoing an interrupted one.
#include <algorithm>
#include <limits>

#include "GeoDBInternal.h"
#include "KVL_GeoDB.h"

namespace velmora {

using namespace geodb_detail;

namespace {

// Whether `fresh` is the entry file that a compaction wrote for `current`:
// the same identifiers in the same places, every payload inside the data file
// of `dataSize` bytes.
bool IsCompactedEntryFile(const TBytes& fresh, const TBytes& current, uint64_t dataSize) {
    if (fresh.size() != current.size() || fresh.size() % kEntrySize) return false;
    for (size_t at = 0; at < fresh.size(); at += kEntrySize) {
        const TGeoDBEntry e = DecodeEntry(fresh.data() + at);
        if (e.ItemId != GetI32(current.data() + at)) return false;
        const uint64_t bytes = PayloadBytes(e);
        if (bytes && (e.BlobOffs < 0 || static_cast<uint64_t>(e.BlobOffs) + bytes > dataSize)) return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- compaction

void TGeoDB::CompactData() {
    if (!IsOpen()) return;
    Event(0);
    // Compaction replaces files: settle any batch state and close first.
    if (dataFile_ && dataDirty_) dataFile_->Sync();
    if (entryFile_ && entryDirty_) entryFile_->Sync();
    dataDirty_ = entryDirty_ = false;
    dataFile_.reset();
    entryFile_.reset();

    const std::string dataName = DataFileName(), entryName = EntryFileName();
    const std::string dataTmp = dataName + kTempSuffix, entryTmp = entryName + kTempSuffix;
    std::vector<TGeoDBEntry> moved = entries_;
    bool copied = false;
    try {
        auto source = fs_.Open(dataName, TOpenMode::omRead);
        const uint64_t sourceSize = source->Size();
        auto target = fs_.Open(dataTmp, TOpenMode::omCreate);
        uint8_t head[kHeaderSize];
        EncodeHeader(header_, head);
        target->Write(0, head, kHeaderSize);
        uint64_t targetSize = kHeaderSize;
        std::vector<uint8_t> buf(kBlock);
        const size_t count = moved.size();
        for (size_t i = 0; i < count; ++i) {
            auto& e = moved[i];
            if (e.BlobOffs == kNoBlob) continue;
            const uint64_t len = PayloadBytes(e);
            if (len == 0) continue;
            if (e.BlobOffs < static_cast<int32_t>(kHeaderSize) || e.Size < 0 ||
                static_cast<uint64_t>(e.BlobOffs) + len > sourceSize)
                throw EInOutError(dataName, "The payload of entry \"" + e.Name + "\" lies outside the data file's payloads");
            if (targetSize + len > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
                throw EInOutError(dataTmp, "The data file would exceed 2 GiB");
            copied = true;
            const auto from = static_cast<uint64_t>(e.BlobOffs);
            e.BlobOffs = static_cast<int32_t>(targetSize);
            for (uint64_t done = 0; done < len;) {
                size_t n = static_cast<size_t>(std::min<uint64_t>(kBlock, len - done));
                if (source->Read(from + done, buf.data(), n) != n)
                    throw EInOutError(dataName, "Unexpected end of the data file");
                target->Write(targetSize, buf.data(), n);
                targetSize += n;
                done += n;
                Event(Percent(i + 1, count));
            }
        }
        if (copied) {
            target->Sync();
            std::vector<uint8_t> records(count * kEntrySize);
            for (size_t i = 0; i < count; ++i) EncodeEntry(moved[i], records.data() + i * kEntrySize);
            auto entries = fs_.Open(entryTmp, TOpenMode::omCreate);
            entries->Write(0, records.data(), records.size());
            entries->Sync();
        }
    } catch (const EInOutError&) {
        try {
            if (fs_.Exists(entryTmp)) fs_.Remove(entryTmp);
            if (fs_.Exists(dataTmp)) fs_.Remove(dataTmp);
        } catch (...) {
        }
        throw;
    }
    if (copied) {
        // Replacing the data file commits; the next open completes the rest.
        fs_.SyncDir(dataTmp);
        fs_.Rename(dataTmp, dataName);
        entries_ = std::move(moved);
        tail_.clear();
        storedCounter_ = header_.ItemCounter;
        try {
            fs_.SyncDir(dataName);
            fs_.Rename(entryTmp, entryName);
            fs_.SyncDir(entryName);
        } catch (const EInOutError&) {
            // The old entry file must not stay beside the new data file.
            try {
                for (size_t i = 0; i < entries_.size(); ++i) WriteEntryRecord(static_cast<int32_t>(i), entries_[i]);
                EntryFile().Sync();
                fs_.Remove(entryTmp);
            } catch (...) {
            }
            throw;
        }
    } else {
        fs_.Remove(dataTmp);
        fs_.SyncDir(dataTmp);
    }
    if (!lazyWrite_ && indexesStale_) WriteIndexFiles();
    Event(100);
}

void TGeoDB::RecoverCompaction(const std::string& base) {
    const std::string rewrite = base + ".kvlgds" + kRewriteSuffix;
    if (fs_.Exists(rewrite)) fs_.Remove(rewrite);
    const std::string entryTmp = base + ".kvlgds" + kTempSuffix;
    const std::string dataTmp = base + ".kvlgdd" + kTempSuffix;
    if (fs_.Exists(dataTmp)) {
        // The new data file never replaced the old one: undo.
        fs_.Remove(dataTmp);
        if (fs_.Exists(entryTmp)) fs_.Remove(entryTmp);
        fs_.SyncDir(dataTmp);
    } else if (fs_.Exists(entryTmp)) {
        // The new data file is in place; its entry file holds the same entries
        // with new offsets. A file that is not that is not ours and goes.
        if (IsCompactedEntryFile(ReadWhole(fs_, entryTmp), ReadWhole(fs_, base + ".kvlgds"),
                                 fs_.Stat(base + ".kvlgdd").Size))
            fs_.Rename(entryTmp, base + ".kvlgds");
        else
            fs_.Remove(entryTmp);
        fs_.SyncDir(entryTmp);
    }
}

}  // namespace velmora
