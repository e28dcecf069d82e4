#include "KVL_GeoDB.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>

#include "OleDate.h"

namespace velmora {

namespace {

constexpr size_t kBlock = 16384;
constexpr int32_t kCounterReserve = 1024;
constexpr const char* kAddDataMsg = "\": AddData: cannot open database.";
constexpr const char* kNoMoreIdsMsg = "\": AddData: no ItemId is left.";
constexpr const char* kSetDescriptionMsg = "\": SetDescription: cannot open database.";
constexpr const char* kSetRevisionMsg = "\": SetRevision: cannot open database.";
constexpr const char* kInvalidFilenameMsg = "\": RetrieveBLOB: invalid filename.";
constexpr const char* kTooLargeMsg = "\": RetrieveBLOB: BLOB to be retrieved is larger than SizeOfBlobData.";
constexpr const char* kTempSuffix = "_$aux";
constexpr const char* kRewriteSuffix = "_$new";

int Percent(uint64_t done, uint64_t total) {
    return total == 0 ? 100 : static_cast<int>(std::llround(static_cast<double>(done) * 100.0 / static_cast<double>(total)));
}

std::string FileNamePart(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}


// Characters an entry name keeps in a file name; all others become '_'.
bool FileNameSafe(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::strchr("!#$%&'()-.@^_`{}~", c) != nullptr && c != 0;
}

struct TBytes {
    std::unique_ptr<uint8_t[]> Data;
    size_t Size = 0;
    const uint8_t* data() const { return Data.get(); }
    size_t size() const { return Size; }
};

TBytes ReadWhole(TFileSystem& fs, const std::string& path) {
    auto f = fs.Open(path, TOpenMode::omRead);
    TBytes bytes;
    const auto size = static_cast<size_t>(f->Size());
    bytes.Data = std::make_unique_for_overwrite<uint8_t[]>(size);
    bytes.Size = f->Read(0, bytes.Data.get(), size);
    return bytes;
}

// Whether `fresh` is the entry file that a compaction wrote for `current`:
// the same identifiers in the same places, every payload inside the data file
// of `dataSize` bytes.
bool IsCompactedEntryFile(const TBytes& fresh, const TBytes& current, uint64_t dataSize) {
    if (fresh.size() != current.size() || fresh.size() % kEntrySize) return false;
    for (size_t at = 0; at < fresh.size(); at += kEntrySize) {
        const TGeoDBEntry e = DecodeEntry(fresh.data() + at);
        if (e.ItemId != GetI32(current.data() + at)) return false;
        uint64_t bytes = 0;
        if (e.ItemType == itBLOB) bytes = kBlobHeaderSize + static_cast<uint64_t>(std::max(e.Size, 0));
        else if (IsPolygonType(e.ItemType)) bytes = kPolygonPointSize * static_cast<uint64_t>(std::max(e.Size, 0));
        if (bytes && (e.BlobOffs < 0 || static_cast<uint64_t>(e.BlobOffs) + bytes > dataSize)) return false;
    }
    return true;
}

uint64_t PayloadBytes(const TGeoDBEntry& e) {
    if (e.ItemType == itBLOB) return static_cast<uint64_t>(std::max<int32_t>(e.Size, 0)) + kBlobHeaderSize;
    if (IsPolygonType(e.ItemType)) return static_cast<uint64_t>(std::max<int32_t>(e.Size, 0)) * kPolygonPointSize;
    return 0;
}

}  // namespace

std::string GeoDBBaseName(const std::string& name) {
    auto slash = name.find_last_of('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    auto dot = name.find('.', start);
    return dot == std::string::npos ? name : name.substr(0, dot);
}

TGeoDB::TGeoDB(std::string componentName, TFileSystem& fs) : name_(std::move(componentName)), fs_(fs) {}

TGeoDB::~TGeoDB() {
    try {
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
    return baseName_.empty() ? "" : baseName_ + ".kvlgi" + std::to_string(i);
}

// ---------------------------------------------------------------- files

TFileHandle& TGeoDB::DataFile() {
    if (!dataFile_) {
        dataFile_ = fs_.Open(DataFileName(), TOpenMode::omReadWrite);
        dataSize_ = dataFile_->Size();
    }
    return *dataFile_;
}

TFileHandle& TGeoDB::EntryFile() {
    if (!entryFile_) entryFile_ = fs_.Open(EntryFileName(), TOpenMode::omReadWrite);
    return *entryFile_;
}

// Closes the cached files when the outermost operation ends, unless a
// LazyWrite batch keeps them open; runs on failure too.
class TGeoDB::TOperation {
public:
    explicit TOperation(TGeoDB& db) : db_(db) { ++db_.opDepth_; }
    ~TOperation() {
        if (--db_.opDepth_ == 0 && !db_.lazyWrite_) db_.CloseFiles();
    }

private:
    TGeoDB& db_;
};

void TGeoDB::CloseFiles() {
    dataFile_.reset();
    entryFile_.reset();
}

uint64_t TGeoDB::DataFileSize() {
    if (!IsOpen()) return 0;
    if (dataFile_) return dataSize_;
    return fs_.Stat(DataFileName()).Size;
}

void TGeoDB::WriteHeader(int32_t reserve) {
    TDBHeader h = header_;
    h.ItemCounter = static_cast<int32_t>(
        std::min<int64_t>(int64_t{h.ItemCounter} + reserve, std::numeric_limits<int32_t>::max()));
    uint8_t buf[kHeaderSize];
    EncodeHeader(h, buf);
    DataFile().Write(0, buf, kHeaderSize);
    storedCounter_ = h.ItemCounter;
    dataSize_ = std::max<uint64_t>(dataSize_, kHeaderSize);
    dataDirty_ = true;
}

void TGeoDB::WriteEntryRecord(int32_t pos, const TGeoDBEntry& e) {
    uint8_t buf[kEntrySize];
    EncodeEntry(e, buf);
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

void TGeoDB::SetDBName(const std::string& name) {
    if (IsOpen()) Close();
    if (name.empty()) return;
    std::string base = GeoDBBaseName(name);
    if (FileNamePart(base).empty()) throw EInOutError(name, "Invalid database name");
    try {
        Open(base);
    } catch (...) {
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
    if (created) fs_.SyncDir(dataName);

    names_.Clear();
    names_.Reserve(entries_.size());
    for (const auto& e : entries_) names_.Append(e.Name);
    // The counter must stay ahead of every identifier handed out.
    int32_t largest = header_.ItemCounter;
    for (const auto& e : entries_) largest = std::max(largest, e.ItemId);
    storedCounter_ = header_.ItemCounter;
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
    if (value || !IsOpen()) {
        lazyWrite_ = value;
        return;
    }
    // End of a batch: counter and data before records, records before cutting
    // the file.
    struct TEndBatch {
        TGeoDB& db;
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
            f.Truncate(entries_.size() * kEntrySize);
            f.Sync();
            tail_.clear();
        }
    }
    entryDirty_ = false;
    WriteIndexFiles();
}

// ---------------------------------------------------------------- header

std::string TGeoDB::Description() const {
    size_t len = std::min<size_t>(header_.Description[0], kDescriptionCapacity);
    return DecodeText({reinterpret_cast<const char*>(&header_.Description[1]), len});
}

void TGeoDB::SetDescription(std::string_view text) {
    if (!IsOpen()) return;
    auto cut = CutUtf8(text, kDescriptionStoredMax);
    header_.Description.fill(0);
    header_.Description[0] = static_cast<uint8_t>(cut.size());
    std::memcpy(&header_.Description[1], cut.data(), cut.size());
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
    TOperation op(*this);
    try {
        WriteHeader();
        if (!lazyWrite_) DataFile().Sync();
    } catch (const EInOutError&) {
        Raise(kSetRevisionMsg);
    }
}

// ---------------------------------------------------------------- adding and updating

TGeoDBEntry TGeoDB::BuildRecord(std::string_view name, const TEntryFields& f) const {
    TGeoDBEntry e;
    e.Name = StoredText(name, kNameCapacity);
    e.Altitude = f.Altitude;
    e.CFg = f.CFg;
    e.Tag = f.Tag;
    e.DateTime = f.DateTime;
    e.StateFlags = f.StateFlags;
    e.LowLat = f.LowLat;
    e.HighLat = f.HighLat;
    e.LowLong = f.LowLong;
    e.HighLong = f.HighLong;
    e.ItemType = f.ItemType;
    e.BlobOffs = kNoBlob;
    e.Size = 0;
    e.PolyAttr = 0;
    return e;
}

void TGeoDB::StorePayload(TGeoDBEntry& e, const TgdbPolygon& polygon, uint8_t polyAttr,
                          const TBlobHeader& header, const void* data, size_t length, TSource* source) {
    const int type = e.ItemType;
    if (type != itBLOB && !IsPolygonType(type)) return;
    auto& df = DataFile();
    const uint64_t start = dataSize_;
    auto appendLimitCheck = [&](uint64_t bytes) {
        if (start + bytes > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            throw EInOutError(DataFileName(), "The data file would exceed 2 GiB");
    };
    std::vector<uint8_t> buf;
    if (type == itBLOB) {
        uint64_t size = length;
        if (source) {
            e.DateTime = UnixToOleLocal(source->Info.ModTime);
            size = source->Info.Size;
        }
        appendLimitCheck(kBlobHeaderSize + size);
        e.Size = static_cast<int32_t>(size);
        e.BlobOffs = static_cast<int32_t>(start);
        // The BLOB header goes out with the first block: one write for a
        // small payload.
        copyBuf_.resize(kBlobHeaderSize + kBlock);
        std::memcpy(copyBuf_.data(), header.Bytes.data(), kBlobHeaderSize);
        size_t pending = kBlobHeaderSize;
        uint64_t done = 0;
        do {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(kBlock, size - done));
            uint8_t* dst = copyBuf_.data() + pending;
            if (source) {
                if (source->File->Read(done, dst, n) != n)
                    throw EInOutError(source->Path, "The file became shorter while it was read");
            } else if (n) {
                std::memcpy(dst, static_cast<const uint8_t*>(data) + done, n);
            }
            df.Write(start + kBlobHeaderSize + done - pending, copyBuf_.data(), pending + n);
            pending = 0;
            done += n;
            // Files report every block, memory blocks only full ones.
            if (n && (source || n == kBlock)) Event(Percent(done, size));
        } while (done < size);
        dataSize_ = start + kBlobHeaderSize + size;
    } else {
        const size_t count = polygon.size();
        appendLimitCheck(count * kPolygonPointSize);
        e.PolyAttr = polyAttr;
        e.Size = static_cast<int32_t>(count);
        e.BlobOffs = static_cast<int32_t>(start);
        e.LowLat = 90, e.HighLat = -90, e.LowLong = 180, e.HighLong = -180;
        buf.resize(count * kPolygonPointSize);
        for (size_t k = 0; k < count; ++k) {
            Event(Percent(k, count));
            const auto& pt = polygon[k];
            e.LowLat = std::min(e.LowLat, pt.Lat);
            e.HighLat = std::max(e.HighLat, pt.Lat);
            e.LowLong = std::min(e.LowLong, pt.Long);
            e.HighLong = std::max(e.HighLong, pt.Long);
            PutF32(buf.data() + k * kPolygonPointSize, pt.Lat);
            PutF32(buf.data() + k * kPolygonPointSize + 4, pt.Long);
        }
        if (count) df.Write(start, buf.data(), buf.size());
        dataSize_ = start + buf.size();
    }
    dataDirty_ = true;
    if (!lazyWrite_) df.Sync();
}

TGeoDB::TSource TGeoDB::OpenSource(const std::string& path) {
    TSource source;
    source.Path = path;
    source.File = fs_.Open(path, TOpenMode::omRead);
    source.Info = fs_.Stat(path);
    return source;
}

int TGeoDB::AddData(std::string_view name, const TgdbPolygon& polygon, uint8_t polyAttr,
                    const TEntryFields& fields, const TBlobHeader& header, const void* data,
                    size_t length, bool fromFile) {
    return AddDataFrom(name, polygon, polyAttr, fields, header, data, length, fromFile ? header.SourcePath() : "");
}

int TGeoDB::AddDataFrom(std::string_view name, const TgdbPolygon& polygon, uint8_t polyAttr,
                        const TEntryFields& fields, const TBlobHeader& header, const void* data,
                        size_t length, const std::string& sourcePath) {
    if (!IsOpen()) return -1;
    TOperation op(*this);
    Event(0);
    // A source that cannot be read fails before anything changes.
    std::optional<TSource> source;
    if (!sourcePath.empty() && fields.ItemType == itBLOB) source = OpenSource(sourcePath);
    if (header_.ItemCounter == std::numeric_limits<int32_t>::max()) Raise(kNoMoreIdsMsg);
    ++header_.ItemCounter;
    // Inside a batch the stored counter runs ahead by a reserve, so that the
    // header is written once per reserve and yet no ItemId handed out before
    // a crash can come again; the batch end stores the exact value.
    if (!lazyWrite_ || header_.ItemCounter > storedCounter_) {
        try {
            WriteHeader(lazyWrite_ ? kCounterReserve : 0);
        } catch (const EInOutError&) {
            Raise(kAddDataMsg);
        }
    }
    TGeoDBEntry e = BuildRecord(name, fields);
    e.ItemId = header_.ItemCounter;
    StorePayload(e, polygon, polyAttr, header, data, length, source ? &*source : nullptr);
    const auto pos = static_cast<int32_t>(entries_.size());
    try {
        WriteEntryRecord(pos, e);
        if (!lazyWrite_) EntryFile().Sync();
    } catch (const EInOutError&) {
        try {  // do not leave a torn record behind
            EntryFile().Truncate(static_cast<uint64_t>(pos) * kEntrySize);
        } catch (...) {
        }
        throw;
    }
    if (!tail_.empty()) tail_.pop_front();
    entries_.push_back(e);
    idToPos_[e.ItemId] = pos;
    names_.Append(e.Name);
    if (!lazyWrite_ && !indexesStale_) {
        indexes_.Insert(pos, e);
    } else {
        indexesStale_ = true;
    }
    if (!lazyWrite_) WriteIndexFiles();
    Event(100);
    return NumEntries();
}

void TGeoDB::UpdateData(int n, std::string_view name, const TgdbPolygon& polygon, uint8_t polyAttr,
                        const TEntryFields& fields, const TBlobHeader& header, const void* data,
                        size_t length, bool fromFile) {
    UpdateDataFrom(n, name, polygon, polyAttr, fields, header, data, length, fromFile ? header.SourcePath() : "");
}

void TGeoDB::UpdateDataFrom(int n, std::string_view name, const TgdbPolygon& polygon, uint8_t polyAttr,
                            const TEntryFields& fields, const TBlobHeader& header, const void* data,
                            size_t length, const std::string& sourcePath) {
    if (!ValidEntry(n)) return;
    TOperation op(*this);
    Event(0);
    std::optional<TSource> source;
    if (!sourcePath.empty() && fields.ItemType == itBLOB) source = OpenSource(sourcePath);
    const int32_t pos = n - 1;
    TGeoDBEntry e = BuildRecord(name, fields);
    e.ItemId = entries_[pos].ItemId;
    StorePayload(e, polygon, polyAttr, header, data, length, source ? &*source : nullptr);
    try {
        WriteEntryRecord(pos, e);
        if (!lazyWrite_) EntryFile().Sync();
    } catch (const EInOutError&) {
        try {
            WriteEntryRecord(pos, entries_[pos]);
        } catch (...) {
        }
        throw;
    }
    IndexRemove(pos);
    entries_[pos] = e;
    names_.Set(pos, e.Name);
    IndexInsert(pos);
    if (!lazyWrite_) WriteIndexFiles();
    Event(100);
}

void TGeoDB::UpdateEntryRecord(int n, const TGeoDBEntry& record) {
    if (!ValidEntry(n)) return;
    TOperation op(*this);
    const int32_t pos = n - 1;
    TGeoDBEntry e = record;
    // The payload and the identity stay: offset, size and ItemId describe
    // what is stored, not what the caller edits.
    e.BlobOffs = entries_[pos].BlobOffs;
    e.Size = entries_[pos].Size;
    e.ItemId = entries_[pos].ItemId;
    e.Name = StoredText(e.Name, kNameCapacity);
    try {
        WriteEntryRecord(pos, e);
        if (!lazyWrite_) EntryFile().Sync();
    } catch (const EInOutError&) {
        try {
            WriteEntryRecord(pos, entries_[pos]);
        } catch (...) {
        }
        throw;
    }
    IndexRemove(pos);
    entries_[pos] = e;
    names_.Set(pos, e.Name);
    IndexInsert(pos);
    if (!lazyWrite_) WriteIndexFiles();
}

int TGeoDB::Clamp(int n) const { return std::clamp(n, 1, std::max(1, NumEntries())); }

TGeoDBEntry TGeoDB::GetEntry(int n) const {
    if (entries_.empty()) return TGeoDBEntry{};
    return entries_[Clamp(n) - 1];
}

void TGeoDB::DeleteEntry(int n) {
    if (!ValidEntry(n)) return;
    TOperation op(*this);
    const auto pos = static_cast<int32_t>(n - 1);
    const auto last = static_cast<int32_t>(entries_.size() - 1);
    auto& f = EntryFile();
    if (lazyWrite_) {
        DeleteInBatch(pos, last);
    } else {
        try {
            if (pos != last) WriteEntryRecord(pos, entries_[last]);
            // The moved record must be durable before the cut can be.
            if (pos != last || !tail_.empty()) f.Sync();
            f.Truncate(static_cast<uint64_t>(last) * kEntrySize);
            f.Sync();
            tail_.clear();
        } catch (const EInOutError&) {
            try {  // keep the file as the table still is
                if (pos != last) WriteEntryRecord(pos, entries_[pos]);
            } catch (...) {
            }
            throw;
        }
    }
    const TGeoDBEntry removed = entries_[pos];
    if (!lazyWrite_ && !indexesStale_) {
        indexes_.Remove(pos, removed);
        if (pos != last) indexes_.Renumber(last, pos, entries_[last]);
    } else {
        indexesStale_ = true;
    }
    idToPos_.erase(removed.ItemId);
    if (pos != last) {
        entries_[pos] = entries_[last];
        idToPos_[entries_[pos].ItemId] = pos;
    }
    entries_.pop_back();
    names_.MoveLastTo(pos);
    if (!lazyWrite_) WriteIndexFiles();
}

// Inside a batch nothing is flushed, so the file is not cut either: a power
// loss could keep the cut and lose the moved record. The places behind the
// last entry (the tail) are cut when the batch ends; until then each holds a
// copy of a live record, which the next open drops, so that a crash can bring
// no deleted entry back.
void TGeoDB::DeleteInBatch(int32_t pos, int32_t last) {
    const int32_t deleted = entries_[pos].ItemId;
    if (last == 0) {
        // Nothing stays that a cut could lose.
        EntryFile().Truncate(0);
        tail_.clear();
        return;
    }
    const TGeoDBEntry& live = entries_[pos != last ? last : 0];
    for (size_t i = 0; i < tail_.size(); ++i)
        if (tail_[i] == deleted) {
            WriteEntryRecord(static_cast<int32_t>(entries_.size() + i), live);
            tail_[i] = live.ItemId;
        }
    if (pos != last) {
        WriteEntryRecord(pos, live);
    } else {
        WriteEntryRecord(last, live);
    }
    tail_.push_front(live.ItemId);
}

// ---------------------------------------------------------------- BLOB forms

int TGeoDB::AddBlobFromFile(const std::string& fileName, const TEntryFields& fields, TBlobHeader header) {
    return AddBlobFromFileNamed(fileName, fileName, fields, header);
}

int TGeoDB::AddBlobFromFileNamed(const std::string& fileName, const std::string& nameSource,
                                 const TEntryFields& fields, TBlobHeader header) {
    header.SetSourcePath(fileName);
    TEntryFields f = fields;
    f.ItemType = itBLOB;
    // The header keeps the name cut to its capacity; the file is read by its full name.
    return AddDataFrom(FileNamePart(nameSource), {}, 0, f, header, nullptr, 0, fileName);
}

int TGeoDB::AddBlobFromFileWithOrigin(const std::string& fileName, const std::string& nameSource,
                                      std::string_view origin, const TEntryFields& fields,
                                      TBlobHeader header) {
    int n = AddBlobFromFileNamed(fileName, nameSource, fields, header);
    if (n > 0 && ReadBlobHeader(n, header)) {
        header.SetSourcePath(origin);
        WriteBlobHeader(n, header);
    }
    return n;
}

int TGeoDB::AddBlobFromStream(std::string_view name, const TMemoryStream& stream,
                              const TEntryFields& fields, const TBlobHeader& header) {
    TEntryFields f = fields;
    f.ItemType = itBLOB;
    return AddData(name, {}, 0, f, header, stream.Data.data(), stream.Data.size(), false);
}

void TGeoDB::UpdateBlobFromFile(int n, const std::string& fileName, const TEntryFields& fields,
                                TBlobHeader header) {
    header.SetSourcePath(fileName);
    TEntryFields f = fields;
    f.ItemType = itBLOB;
    UpdateDataFrom(n, FileNamePart(fileName), {}, 0, f, header, nullptr, 0, fileName);
}

void TGeoDB::UpdateBlobFromStream(int n, std::string_view name, const TMemoryStream& stream,
                                  const TEntryFields& fields, const TBlobHeader& header) {
    TEntryFields f = fields;
    f.ItemType = itBLOB;
    UpdateData(n, name, {}, 0, f, header, stream.Data.data(), stream.Data.size(), false);
}

// ---------------------------------------------------------------- reading payloads

void TGeoDB::CheckPayload(const TGeoDBEntry& e, uint64_t payloadBytes) {
    if (e.Size >= 0 && payloadBytes == 0) return;  // an empty polygon reads nothing
    const uint64_t size = DataFileSize();
    if (e.BlobOffs < 0 || e.Size < 0 || static_cast<uint64_t>(e.BlobOffs) + payloadBytes > size)
        throw EInOutError(DataFileName(), "The payload of entry \"" + e.Name + "\" lies beyond the end of the data file");
}

void TGeoDB::CopyOut(const TGeoDBEntry& e, const std::function<void(const uint8_t*, size_t)>& sink) {
    auto& df = DataFile();
    const auto size = static_cast<uint64_t>(e.Size);
    std::vector<uint8_t> buf(static_cast<size_t>(std::min<uint64_t>(kBlock, size)));
    uint64_t done = 0;
    while (done < size) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(kBlock, size - done));
        if (df.Read(static_cast<uint64_t>(e.BlobOffs) + kBlobHeaderSize + done, buf.data(), n) != n)
            throw EInOutError(DataFileName(), "Unexpected end of the data file");
        sink(buf.data(), n);
        done += n;
        Event(Percent(done, size));
    }
}

bool TGeoDB::ReadBlobHeader(int n, TBlobHeader& header) {
    header.Clear();
    if (!ValidEntry(n)) return false;
    const auto& e = entries_[n - 1];
    if (e.ItemType != itBLOB || e.BlobOffs < 0) return false;
    TOperation op(*this);
    if (DataFile().Read(static_cast<uint64_t>(e.BlobOffs), header.Bytes.data(), kBlobHeaderSize) != kBlobHeaderSize)
        throw EInOutError(DataFileName(), "Unexpected end of the data file");
    return true;
}

bool TGeoDB::WriteBlobHeader(int n, const TBlobHeader& header) {
    if (!ValidEntry(n)) return false;
    const auto& e = entries_[n - 1];
    if (e.ItemType != itBLOB || e.BlobOffs < 0) return false;
    TOperation op(*this);
    CheckPayload(e, kBlobHeaderSize);
    auto& df = DataFile();
    df.Write(static_cast<uint64_t>(e.BlobOffs), header.Bytes.data(), kBlobHeaderSize);
    dataDirty_ = true;
    if (!lazyWrite_) df.Sync();
    return true;
}

bool TGeoDB::RetrieveBLOB(int n, const std::string& fileName, TBlobHeader& header) {
    if (!IsOpen()) return false;
    if (n < 1) n = 1;
    if (n > NumEntries() || entries_[n - 1].ItemType != itBLOB) return false;
    const TGeoDBEntry e = entries_[n - 1];
    TOperation op(*this);
    Event(0);
    CheckPayload(e, PayloadBytes(e));
    ReadBlobHeader(n, header);
    std::string target = fileName;
    if (target.empty() || target.back() == '/') {
        std::string safe = e.Name;
        for (char& c : safe)
            if (!FileNameSafe(static_cast<unsigned char>(c))) c = '_';
        // An entry name must never name a folder: "." and ".." stay out.
        if (safe.empty() || safe == "." || safe == "..") Raise(kInvalidFilenameMsg);
        target += safe;
    }
    if (target.empty()) Raise(kInvalidFilenameMsg);
    auto out = fs_.Open(target, TOpenMode::omCreate);
    try {
        uint64_t at = 0;
        CopyOut(e, [&](const uint8_t* p, size_t len) {
            out->Write(at, p, len);
            at += len;
        });
    } catch (const EInOutError&) {
        out.reset();
        try {
            fs_.Remove(target);
        } catch (...) {
        }
        throw;
    }
    Event(100);
    return true;
}

bool TGeoDB::RetrieveBLOB(int n, int64_t sizeOfBlobData, void* buffer, TBlobHeader& header) {
    if (!IsOpen()) return false;
    TOperation op(*this);
    Event(0);
    if (n < 1) n = 1;
    bool result = false;
    if (n <= NumEntries() && entries_[n - 1].ItemType == itBLOB) {
        const TGeoDBEntry e = entries_[n - 1];
        CheckPayload(e, PayloadBytes(e));
        ReadBlobHeader(n, header);
        if (sizeOfBlobData < e.Size) Raise(kTooLargeMsg);
        auto* dest = static_cast<uint8_t*>(buffer);
        CopyOut(e, [&](const uint8_t* p, size_t len) {
            std::memcpy(dest, p, len);
            dest += len;
        });
        result = true;
    }
    Event(100);
    return result;
}

bool TGeoDB::RetrieveBLOB(int n, TMemoryStream& stream, TBlobHeader& header) {
    if (!IsOpen()) return false;
    TOperation op(*this);
    Event(0);
    if (n < 1) n = 1;
    bool result = false;
    if (n <= NumEntries()) {
        const TGeoDBEntry e = entries_[n - 1];
        // Size the stream only from a size that the data file can hold.
        if (e.ItemType == itBLOB) CheckPayload(e, PayloadBytes(e));
        else if (e.Size < 0 || static_cast<uint64_t>(e.Size) > DataFileSize())
            throw EInOutError(DataFileName(), "Entry \"" + e.Name + "\" is damaged");
        stream.Data.assign(static_cast<size_t>(e.Size), 0);
        stream.Position = 0;
        if (e.ItemType == itBLOB) {
            ReadBlobHeader(n, header);
            CopyOut(e, [&](const uint8_t* p, size_t len) {
                std::memcpy(stream.Data.data() + stream.Position, p, len);
                stream.Position += len;
            });
            result = true;
        }
    }
    Event(0);
    return result;
}

bool TGeoDB::ReadPolygon(int n, TgdbPolygon& polygon) {
    if (!IsOpen()) return false;
    TOperation op(*this);
    Event(0);
    if (n < 1) n = 1;
    bool result = false;
    if (n <= NumEntries() && IsPolygonType(entries_[n - 1].ItemType)) {
        const TGeoDBEntry e = entries_[n - 1];
        CheckPayload(e, PayloadBytes(e));
        const auto count = static_cast<size_t>(e.Size);
        std::vector<uint8_t> raw(count * kPolygonPointSize);
        if (count && DataFile().Read(static_cast<uint64_t>(e.BlobOffs), raw.data(), raw.size()) != raw.size())
            throw EInOutError(DataFileName(), "Unexpected end of the data file");
        polygon.resize(count);
        const size_t step = count / 100 + 1;
        for (size_t k = 0; k < count; ++k) {
            polygon[k] = {GetF32(&raw[k * 8]), GetF32(&raw[k * 8 + 4])};
            if ((k + 1) % step == 0) Event(Percent(k + 1, count));
        }
        result = true;
    }
    Event(100);
    return result;
}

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
            if (e.BlobOffs < 0 || e.Size < 0 || static_cast<uint64_t>(e.BlobOffs) + len > sourceSize)
                throw EInOutError(dataName, "The payload of entry \"" + e.Name + "\" lies beyond the end of the data file");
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

// ---------------------------------------------------------------- indexes and lookups

const TGeoDBIndexes& TGeoDB::Indexes() {
    MaterializeIndexes();
    return indexes_;
}

void TGeoDB::RebuildIndexes() {
    if (!IsOpen()) return;
    indexes_.Rebuild(entries_);
    indexesStale_ = false;
    WriteIndexFiles();
}

int TGeoDB::FindItemId(int32_t itemId) const {
    auto it = idToPos_.find(itemId);
    return it == idToPos_.end() ? 0 : it->second + 1;
}

int TGeoDB::ItemIdIndexPos(int32_t itemId) {
    if (!IsOpen()) return 0;
    return ItemIdInsertPlace(Indexes().ItemId, itemId, nullptr);
}

TItemIdIndexItem TGeoDB::ItemIdIndexItem(int k) {
    if (!IsOpen() || entries_.empty()) return {};
    const auto& idx = Indexes().ItemId;
    const auto& el = idx[Clamp(k) - 1];
    return {el.ItemId, el.Pos + 1};
}

namespace {

// A name pattern, lower-cased into a buffer of its own (lookups are hot).
struct TPattern {
    bool Exact = false;
    char Short[kNameCapacity];
    size_t Length = 0;
    std::string Long;  // an exact name that had to be stored first
    std::string_view Body() const { return Long.empty() ? std::string_view(Short, Length) : Long; }
};

// A leading "=" asks for the exact name. It is dropped before the pattern is
// cut to a name's length, so that names of full length can be found too.
TPattern ParsePattern(std::string_view pattern) {
    TPattern p;
    p.Exact = !pattern.empty() && pattern[0] == '=';
    if (p.Exact) pattern.remove_prefix(1);
    if (p.Exact && pattern.size() > kNameCapacity) {
        // An exact name too long for the field is compared as it would be stored.
        p.Long = LowerAscii(StoredText(pattern, kNameCapacity));
        return p;
    }
    const auto cut = CutUtf8(pattern, kNameCapacity);
    for (char c : cut) p.Short[p.Length++] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return p;
}

}  // namespace

int TGeoDB::FindEntry(std::string_view pattern) {
    if (!IsOpen()) return 0;
    TPattern p = ParsePattern(pattern);
    auto any = [](int32_t) { return true; };
    if (p.Exact) return names_.FindExact(p.Body(), 0, any) + 1;
    if (p.Body().empty()) return 0;
    return names_.FindSubstring(p.Body(), 0, any) + 1;
}

int TGeoDB::FindEntryFiltered(std::string_view pattern, int itemType, int cfg, int start) {
    if (!IsOpen()) return 0;
    const int32_t from = std::max(start, 1) - 1;
    auto accept = [&](int32_t pos) {
        const auto& e = entries_[pos];
        return (cfg == 255 || e.CFg == cfg) && (itemType == itUndefined || e.ItemType == itemType);
    };
    TPattern p = ParsePattern(pattern);
    if (p.Body().empty()) {
        for (int32_t i = from; i < NumEntries(); ++i)
            if (accept(i)) return i + 1;
        return 0;
    }
    if (p.Exact) return names_.FindExact(p.Body(), from, accept) + 1;
    return names_.FindSubstring(p.Body(), from, accept) + 1;
}

}  // namespace velmora
