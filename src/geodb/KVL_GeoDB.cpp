// Opening and closing databases, LazyWrite batches and the database header.
#include <algorithm>
#include <cstring>
#include <limits>

#include "GeoDBInternal.h"
#include "KVL_GeoDB.h"
#include "ReadAheadFile.h"

namespace velmora {

using namespace geodb_detail;

namespace {

// Raise puts this text right after the component name, which it opens with a quote, so the text
// starts by closing it, giving for example Component "GeoDB1": SetDescription: cannot open
// database.
constexpr const char* kSetDescriptionMsg = "\": SetDescription: cannot open database.";
constexpr const char* kSetRevisionMsg = "\": SetRevision: cannot open database.";

}  // namespace

// The dot search starts after the last slash, so a dot in a folder name is kept:
// "/d.x/trip.kvlgds" gives "/d.x/trip". A name without a dot comes back whole.
std::string GeoDBBaseName(const std::string& name) {
    auto slash = name.find_last_of('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    auto dot = name.find('.', start);
    return dot == std::string::npos ? name : name.substr(0, dot);
}

TGeoDB::TGeoDB(std::string componentName, TFileSystem& fs) : name_(std::move(componentName)), fs_(fs) {}

TGeoDB::~TGeoDB() {
    try {
        // An exception escaping a destructor would end the program, so any failure of Close is
        // swallowed here.
        Close();
    } catch (...) {
        // A destructor cannot report; the next open repairs the indexes.
    }
}

void TGeoDB::Raise(const char* text) const { throw EKVLGeoDBError("Component \"" + name_ + text); }

void TGeoDB::Event(int percent) {
    if (OnPercentDone) OnPercentDone(*this, percent);
}

std::string TGeoDB::IndexFileName(int i) const {
    // Gives "base.kvlgi0" to "base.kvlgi4" for i from 0 to 4, and an empty name while no database
    // is open.
    return baseName_.empty() ? "" : baseName_ + ".kvlgi" + std::to_string(i);
}

// ---------------------------------------------------------------- files

TFileHandle& TGeoDB::DataFile() {
    // The data file is opened lazily through the read-ahead wrapper. Its size is read once here
    // and kept in dataSize_ by the writers afterwards.
    if (!dataFile_) {
        dataFile_ = std::make_unique<TReadAheadFile>(fs_.Open(DataFileName(), TOpenMode::omReadWrite));
        dataSize_ = dataFile_->Size();
    }
    return *dataFile_;
}

TFileHandle& TGeoDB::EntryFile() {
    if (!entryFile_) entryFile_ = fs_.Open(EntryFileName(), TOpenMode::omReadWrite);
    return *entryFile_;
}

void TGeoDB::CloseFiles() {
    dataFile_.reset();
    entryFile_.reset();
}

uint64_t TGeoDB::DataFileSize() {
    // With the file cached, the tracked size covers writes made through it. Otherwise the size is
    // taken from the file system.
    if (!IsOpen()) return 0;
    if (dataFile_) return dataSize_;
    return fs_.Stat(DataFileName()).Size;
}

void TGeoDB::WriteHeader(int32_t reserve) {
    TDBHeader h = header_;
    // The reserve raises only the stored copy, saturating at the int32 maximum. For example,
    // counter 10 with reserve 5 writes 15 while header_ keeps 10. storedCounter_ records what the
    // file holds, so SetLazyWrite can tell whether the file lags.
    h.ItemCounter = static_cast<int32_t>(
        std::min<int64_t>(int64_t{h.ItemCounter} + reserve, std::numeric_limits<int32_t>::max()));
    uint8_t buf[kHeaderSize];
    EncodeHeader(h, buf);
    DataFile().Write(0, buf, kHeaderSize);
    storedCounter_ = h.ItemCounter;
    // The header fills the first kHeaderSize bytes, so a file that was shorter grows to at least
    // that size.
    dataSize_ = std::max<uint64_t>(dataSize_, kHeaderSize);
    dataDirty_ = true;
}

void TGeoDB::WriteEntryRecord(int32_t pos, const TGeoDBEntry& e) {
    uint8_t buf[kEntrySize];
    EncodeEntry(e, buf);
    // pos is 0-based, so record pos starts at pos * kEntrySize. With 120-byte records, pos 3
    // starts at byte 360.
    EntryFile().Write(static_cast<uint64_t>(pos) * kEntrySize, buf, kEntrySize);
    entryDirty_ = true;
}

void TGeoDB::MaterializeIndexes() {
    if (!indexesStale_) return;
    indexes_.Rebuild(entries_);
    indexesStale_ = false;
}

void TGeoDB::WriteIndexFiles() {
    MaterializeIndexes();
    std::vector<uint8_t> buf;
    // File 0 holds (ItemId, position) pairs. Files 1 to 4 hold (float key, position) pairs from
    // Coord[0] to Coord[3]. Each element is kIndexElementSize bytes, with the position at offset
    // 4.
    for (int i = 0; i < 5; ++i) {
        size_t count = entries_.size();
        buf.resize(count * kIndexElementSize);
        for (size_t k = 0; k < count; ++k) {
            uint8_t* p = buf.data() + k * kIndexElementSize;
            if (i == 0) {
                PutI32(p, indexes_.ItemId[k].ItemId);
                PutI32(p + 4, indexes_.ItemId[k].Pos);
            } else {
                PutF32(p, indexes_.Coord[i - 1][k].Key);
                PutI32(p + 4, indexes_.Coord[i - 1][k].Pos);
            }
        }
        // Not flushed: index files are checked against the entries at open
        // and rebuilt when they disagree, so they need no durability.
        fs_.Open(IndexFileName(i), TOpenMode::omCreate)->Write(0, buf.data(), buf.size());
    }
}

void TGeoDB::IndexInsert(int32_t pos) {
    // Inside a batch, or once the indexes are stale, single changes are skipped and
    // MaterializeIndexes later rebuilds everything. Otherwise entries_[pos] is read, so it must
    // already hold the new entry on insert and still hold the old one on remove.
    if (lazyWrite_ || indexesStale_) {
        indexesStale_ = true;
        return;
    }
    indexes_.Insert(pos, entries_[pos]);
}

void TGeoDB::IndexRemove(int32_t pos) {
    if (lazyWrite_ || indexesStale_) {
        indexesStale_ = true;
        return;
    }
    indexes_.Remove(pos, entries_[pos]);
}

// ---------------------------------------------------------------- open and close

void TGeoDB::SetDBName(const std::string& name) {
    // The open database is closed first, so an empty name leaves nothing open.
    if (IsOpen()) Close();
    if (name.empty()) return;
    std::string base = GeoDBBaseName(name);
    if (FileNamePart(base).empty()) throw EInOutError(name, "Invalid database name");
    try {
        Open(base);
    } catch (...) {
        // Clearing baseName_ first makes IsOpen false, so Close skips ending a batch and only
        // resets the state.
        baseName_.clear();
        dataFile_.reset();
        entryFile_.reset();
        Close();
        throw;
    }
}

void TGeoDB::Open(const std::string& base) {
    baseName_ = base;
    lazyWrite_ = false;
    RecoverCompaction(base);
    const std::string entryName = EntryFileName(), dataName = DataFileName();
    const bool haveEntries = fs_.Exists(entryName);
    const bool haveData = fs_.Exists(dataName);
    // An entry file shorter than one record counts as empty, so only whole records without a data
    // file are an error.
    if (haveEntries && !haveData && fs_.Stat(entryName).Size >= kEntrySize)
        throw EInOutError(dataName, "The data file of this database is missing");

    // Entry table.
    header_ = TDBHeader{};
    TBytes raw;
    if (haveEntries) raw = ReadWhole(fs_, entryName);
    const size_t physical = raw.size() / kEntrySize;
    entries_.clear();
    entries_.reserve(physical);
    idToPos_.clear();
    idToPos_.reserve(physical);
    // A deletion that stopped between moving the last record and cutting
    // the file leaves that record twice. Records only ever move to lower
    // places, so the first copy of an ItemId is the live one.
    for (size_t i = 0; i < physical; ++i) {
        TGeoDBEntry e = DecodeEntry(raw.data() + i * kEntrySize);
        // emplace refuses a second copy of an ItemId, so that copy is dropped and idToPos_ maps
        // each ItemId to its place in entries_.
        if (idToPos_.emplace(e.ItemId, static_cast<int32_t>(entries_.size())).second) entries_.push_back(std::move(e));
    }

    // Data file header.
    bool created = false;
    if (haveData) {
        std::vector<uint8_t> head(kHeaderSize);
        auto f = fs_.Open(dataName, TOpenMode::omRead);
        size_t got = f->Read(0, head.data(), kHeaderSize);
        if (got == kHeaderSize) {
            header_ = DecodeHeader(head.data());
        } else if (!entries_.empty()) {
            throw EInOutError(dataName, "The data file of this database is damaged");
        }
    }
    if (!haveData || fs_.Stat(dataName).Size < kHeaderSize) {
        uint8_t buf[kHeaderSize];
        EncodeHeader(header_, buf);
        auto f = fs_.Open(dataName, TOpenMode::omCreate);
        f->Write(0, buf, kHeaderSize);
        f->Sync();
        created = true;
    }
    if (!haveEntries) {
        fs_.Open(entryName, TOpenMode::omCreate)->Sync();
        created = true;
    } else if (raw.size() != entries_.size() * kEntrySize) {
        // Cut partial or duplicate records by writing the file anew.
        const std::string fresh = entryName + kRewriteSuffix;
        std::vector<uint8_t> records(entries_.size() * kEntrySize);
        for (size_t i = 0; i < entries_.size(); ++i) EncodeEntry(entries_[i], records.data() + i * kEntrySize);
        auto f = fs_.Open(fresh, TOpenMode::omCreate);
        f->Write(0, records.data(), records.size());
        f->Sync();
        f.reset();
        fs_.Rename(fresh, entryName);
        created = true;
    }
    // The entry file now holds exactly the live entries, so nothing stands behind them.
    tail_.clear();

    // Indexes: read as stored, rebuilt when they disagree with the entries.
    bool indexFilesPresent = true;  // and made of whole elements
    indexes_.Clear();
    for (int i = 0; i < 5; ++i) {
        const std::string file = IndexFileName(i);
        if (!fs_.Exists(file)) {
            indexFilesPresent = false;
            continue;
        }
        auto bytes = ReadWhole(fs_, file);
        // A partial element marks the set unusable. The whole elements are still read, but Rebuild
        // replaces them.
        if (bytes.size() % kIndexElementSize) indexFilesPresent = false;
        size_t count = bytes.size() / kIndexElementSize;
        for (size_t k = 0; k < count; ++k) {
            const uint8_t* p = bytes.data() + k * kIndexElementSize;
            if (i == 0) indexes_.ItemId.push_back({GetI32(p), GetI32(p + 4)});
            else indexes_.Coord[i - 1].push_back({GetF32(p), GetI32(p + 4)});
        }
    }
    indexesStale_ = false;
    if (!indexFilesPresent || !indexes_.ConsistentWith(entries_)) {
        indexes_.Rebuild(entries_);
        WriteIndexFiles();
        created = true;
    }
    // New or renamed files need their directory synced for their names to survive.
    if (created) fs_.SyncDir(dataName);

    names_.Clear();
    names_.Reserve(entries_.size());
    for (const auto& e : entries_) names_.Append(e.Name);
    // The counter must stay ahead of every identifier handed out.
    int32_t largest = header_.ItemCounter;
    for (const auto& e : entries_) largest = std::max(largest, e.ItemId);
    storedCounter_ = header_.ItemCounter;
    // The counter is raised only when some ItemId exceeds it. For example, counter 10 with ItemIds
    // up to 12 writes 12. A counter already ahead of every ItemId is left alone.
    if (largest != header_.ItemCounter) {
        header_.ItemCounter = largest;
        TOperation op(*this);
        WriteHeader();
        DataFile().Sync();
    }
}

void TGeoDB::Close() {
    if (IsOpen()) {
        try {
            // Ending the batch writes the indexes and makes pending writes durable. If that
            // throws, the recursive Close, with baseName_ cleared, resets every field before the
            // error is rethrown.
            SetLazyWrite(false);
        } catch (...) {
            baseName_.clear();
            Close();
            throw;
        }
    }
    dataFile_.reset();
    entryFile_.reset();
    lazyWrite_ = false;
    header_ = TDBHeader{};
    baseName_.clear();
    entries_.clear();
    indexes_.Clear();
    indexesStale_ = false;
    idToPos_.clear();
    names_.Clear();
    tail_.clear();
    dataDirty_ = entryDirty_ = false;
}

void TGeoDB::SetLazyWrite(bool value) {
    if (value == lazyWrite_) return;
    // Starting a batch, or changing the flag with no database open, only sets the flag. Files stay
    // cached until the batch ends.
    if (value || !IsOpen()) {
        lazyWrite_ = value;
        return;
    }
    // End of a batch: counter and data before records, records before cutting
    // the file.
    struct TEndBatch {
        TGeoDB& db;
        // This runs even when a step below throws, so the batch always ends. The cached files are
        // closed only when no operation is still running.
        ~TEndBatch() {
            db.lazyWrite_ = false;
            if (db.opDepth_ == 0) db.CloseFiles();
        }
    } endBatch{*this};
    if (storedCounter_ != header_.ItemCounter) WriteHeader();
    if (dataDirty_ && dataFile_) dataFile_->Sync();
    dataDirty_ = false;
    if (entryDirty_ || !tail_.empty()) {
        auto& f = EntryFile();
        f.Sync();
        if (!tail_.empty()) {
            // Cutting the file to the live entries drops the tail copies left by deletions in the
            // batch. The second sync makes the cut durable before tail_ forgets those copies.
            f.Truncate(entries_.size() * kEntrySize);
            f.Sync();
            tail_.clear();
        }
    }
    entryDirty_ = false;
    // Stale indexes are rebuilt here before they are written.
    WriteIndexFiles();
}

// ---------------------------------------------------------------- header

std::string TGeoDB::Description() const {
    // The first byte holds the length. Clamping it to the capacity keeps a damaged length byte
    // from reading past the array.
    size_t len = std::min<size_t>(header_.Description[0], kDescriptionCapacity);
    return DecodeText({reinterpret_cast<const char*>(&header_.Description[1]), len});
}

void TGeoDB::SetDescription(std::string_view text) {
    if (!IsOpen()) return;
    auto cut = CutUtf8(text, kDescriptionStoredMax);
    // Zeroing the array first clears any bytes left over from a longer earlier description.
    header_.Description.fill(0);
    header_.Description[0] = static_cast<uint8_t>(cut.size());
    std::memcpy(&header_.Description[1], cut.data(), cut.size());
    // The operation keeps the data file cached for the write and closes it afterwards unless a
    // batch keeps it open. Inside a batch the sync waits for the batch end. Only I/O errors are
    // turned into the component error.
    TOperation op(*this);
    try {
        WriteHeader();
        if (!lazyWrite_) DataFile().Sync();
    } catch (const EInOutError&) {
        Raise(kSetDescriptionMsg);
    }
}

void TGeoDB::SetRevision(int32_t value) {
    if (!IsOpen()) return;
    header_.Revision = value;
    // Same order as SetDescription: header_ changes first, and it keeps the new value even when
    // the write fails.
    TOperation op(*this);
    try {
        WriteHeader();
        if (!lazyWrite_) DataFile().Sync();
    } catch (const EInOutError&) {
        Raise(kSetRevisionMsg);
    }
}

}  // namespace velmora
