// Adding, updating and deleting entries.
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "OleDate.h"
#include "GeoDBInternal.h"
#include "KVL_GeoDB.h"

namespace velmora {

using namespace geodb_detail;

namespace {

constexpr const char* kAddDataMsg = "\": AddData: cannot open database.";
constexpr const char* kNoMoreIdsMsg = "\": AddData: no ItemId is left.";
constexpr int32_t kCounterReserve = 1024;

}  // namespace

// ---------------------------------------------------------------- adding and updating

TEntryFields FieldsOf(const TGeoDBEntry& e) {
    // Copies the fields a caller may set on an entry, the same ones BuildRecord takes back. Name,
    // ItemId and payload fields stay out.
    return {.ItemType = e.ItemType,
            .CFg = e.CFg,
            .DateTime = e.DateTime,
            .StateFlags = e.StateFlags,
            .LowLat = e.LowLat,
            .HighLat = e.HighLat,
            .LowLong = e.LowLong,
            .HighLong = e.HighLong,
            .Altitude = e.Altitude,
            .Tag = e.Tag};
}

// The name is stored as it will read back from the file, so the entry in memory matches a reopened
// database. The record starts with no payload and ItemId 0; callers set the ItemId, and
// StorePayload fills the payload fields.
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

// Appends the payload at dataSize_, the end of the data file, and points e at it. Bytes at earlier
// offsets are not touched, so an update leaves the previous payload where it was. Types without a
// payload return with e unchanged.
void TGeoDB::StorePayload(TGeoDBEntry& e, const TgdbPolygon& polygon, uint8_t polyAttr,
                          const TBlobHeader& header, const void* data, size_t length, TSource* source) {
    const int type = e.ItemType;
    if (type != itBLOB && !IsPolygonType(type)) return;
    auto& df = DataFile();
    const uint64_t start = dataSize_;
    // BlobOffs and Size are 32-bit, so the new payload must end at or below INT32_MAX. With
    // dataSize_ at 2147000000, 483647 bytes remain; 1024 go to the header, so a BLOB of more than
    // 482623 data bytes fails before anything is written.
    auto appendLimitCheck = [&](uint64_t bytes) {
        if (start + bytes > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            throw EInOutError(DataFileName(), "The data file would exceed 2 GiB");
    };
    std::vector<uint8_t> buf;
    if (type == itBLOB) {
        uint64_t size = length;
        // A file source overrides length and date: the entry takes the file's size and its
        // modification time, converted to a local OLE date.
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
        // pending counts header bytes still in front of the block. The first write starts at start
        // + 1024 + 0 - 1024 = start and covers the header plus the first block; later writes start
        // at start + 1024 + done.
        size_t pending = kBlobHeaderSize;
        uint64_t done = 0;
        // A do-while loop makes a BLOB of 0 bytes still write its header.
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
        // dataSize_ moves only after every write went through, so after a throw the next append
        // starts at the same offset.
        dataSize_ = start + kBlobHeaderSize + size;
    } else {
        const size_t count = polygon.size();
        appendLimitCheck(count * kPolygonPointSize);
        e.PolyAttr = polyAttr;
        e.Size = static_cast<int32_t>(count);
        e.BlobOffs = static_cast<int32_t>(start);
        // A polygon's box always comes from its points. The limits start inverted so the first
        // point sets them, and an empty polygon keeps LowLat 90 above HighLat -90.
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
        // BlobOffs points at start even when the polygon has no points and nothing is written.
        if (count) df.Write(start, buf.data(), buf.size());
        dataSize_ = start + buf.size();
    }
    dataDirty_ = true;
    if (!lazyWrite_) df.Sync();
}

// Info supplies the size and modification time StorePayload uses, while the open handle is read
// block by block there.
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
    // With fromFile set, the bytes come from the file at the header's source path, which is held
    // to 127 bytes; AddBlobFromFileNamed passes the full name instead.
    return AddDataFrom(name, polygon, polyAttr, fields, header, data, length, fromFile ? header.SourcePath() : "");
}

// Returns -1 when the database is closed, and otherwise the new entry's number, which equals the
// new count. The ItemId is the incremented counter, and a later failure does not take it back, so
// a failed add uses up its ItemId.
int TGeoDB::AddDataFrom(std::string_view name, const TgdbPolygon& polygon, uint8_t polyAttr,
                        const TEntryFields& fields, const TBlobHeader& header, const void* data,
                        size_t length, const std::string& sourcePath) {
    if (!IsOpen()) return -1;
    TOperation op(*this);
    Event(0);
    // A source that cannot be read fails before anything changes.
    std::optional<TSource> source;
    if (!sourcePath.empty() && fields.ItemType == itBLOB) source = OpenSource(sourcePath);
    // ItemIds run up to INT32_MAX; once that is reached, every further add raises before the
    // counter moves.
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
    // The new record goes right behind the last entry, at byte pos * 120 of the entry file.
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
    // The record just written took the place of the first tail slot, which therefore leaves the
    // tail.
    if (!tail_.empty()) tail_.pop_front();
    entries_.push_back(e);
    idToPos_[e.ItemId] = pos;
    names_.Append(e.Name);
    // Indexes are updated one insert at a time only outside a batch and while they are current; in
    // every other case they are just marked stale.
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

// Keeps the ItemId and replaces everything else, appending a new payload; an invalid n does
// nothing.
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
    ReplaceRecord(pos, e);
    Event(100);
}

// Changes only the descriptive fields, so a caller cannot move the payload or change the identity
// through record.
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
    ReplaceRecord(pos, e);
}

// Writes the record first, and brings entries_, names and indexes in line only after the write
// succeeded. IndexRemove runs while entries_[pos] still holds the old entry, and IndexInsert runs
// once it holds the new one.
void TGeoDB::ReplaceRecord(int32_t pos, const TGeoDBEntry& e) {
    try {
        WriteEntryRecord(pos, e);
        if (!lazyWrite_) EntryFile().Sync();
    } catch (const EInOutError&) {
        try {  // do not leave a torn record behind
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

// With no entries the range is 1..1, so a count of 0 gives 1; with 5 entries, 0 maps to 1 and 9
// maps to 5.
int TGeoDB::Clamp(int n) const { return std::clamp(n, 1, std::max(1, NumEntries())); }

TGeoDBEntry TGeoDB::GetEntry(int n) const {
    // An empty table gives a default entry; otherwise an out-of-range n yields the first or the
    // last entry.
    if (entries_.empty()) return TGeoDBEntry{};
    return entries_[Clamp(n) - 1];
}

// Removes an entry by moving the last record into the gap and cutting one record off the end. With
// 5 entries, deleting n = 2 copies entry 5 into slot 2 and cuts the file to 4 * 120 = 480 bytes,
// so positions stay dense and entry 5 becomes entry 2.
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
            // The cut also drops any tail slots, which is why tail_ is cleared after it.
            f.Truncate(static_cast<uint64_t>(last) * kEntrySize);
            f.Sync();
            tail_.clear();
        } catch (const EInOutError&) {
            try {  // keep the file as the table still is
                // Puts the deleted record back in its slot so the file matches entries_, which has
                // not changed yet.
                if (pos != last) WriteEntryRecord(pos, entries_[pos]);
            } catch (...) {
            }
            throw;
        }
    }
    // A copy is taken before entries_[pos] is overwritten, because the indexes and idToPos_ still
    // need the deleted entry.
    const TGeoDBEntry removed = entries_[pos];
    if (!lazyWrite_ && !indexesStale_) {
        indexes_.Remove(pos, removed);
        // The moved entry keeps its index keys and only changes position from last to pos.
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
    // Deleting the only entry leaves no record to lose, so the file is cut at once even inside a
    // batch.
    if (last == 0) {
        // Nothing stays that a cut could lose.
        EntryFile().Truncate(0);
        tail_.clear();
        return;
    }
    // live is the record the deleted slot will hold: the moved last entry or, when the last entry
    // itself goes, a copy of entry 0 as filler.
    const TGeoDBEntry& live = entries_[pos != last ? last : 0];
    // Tail slots holding a copy of the deleted entry are rewritten with live, so no slot in the
    // file keeps the deleted record. Tail slot i lies at position entries_.size() + i.
    if (tail_.Copies.count(deleted)) {
        for (size_t i = 0; i < tail_.Ids.size(); ++i)
            if (tail_.Ids[i] == deleted) {
                WriteEntryRecord(static_cast<int32_t>(entries_.size() + i), live);
                tail_.Ids[i] = live.ItemId;
                ++tail_.Copies[live.ItemId];
            }
        tail_.Copies.erase(deleted);
    }
    if (pos != last) {
        WriteEntryRecord(pos, live);
    } else {
        WriteEntryRecord(last, live);
    }
    // The slot at last becomes the first tail slot once DeleteEntry pops the entry. For example,
    // with ids 1, 2 and 3, deleting 2 writes 3 into slot 1 and leaves slots 1, 3, 3 with tail
    // front 3.
    tail_.push_front(live.ItemId);
}

// ---------------------------------------------------------------- BLOB forms

int TGeoDB::AddBlobFromFile(const std::string& fileName, const TEntryFields& fields, TBlobHeader header) {
    // The full path serves both as the file to read and as the source of the entry name.
    return AddBlobFromFileNamed(fileName, fileName, fields, header);
}

int TGeoDB::AddBlobFromFileNamed(const std::string& fileName, const std::string& nameSource,
                                 const TEntryFields& fields, TBlobHeader header) {
    // The source path in the header is cut to 127 bytes.
    header.SetSourcePath(fileName);
    TEntryFields f = fields;
    f.ItemType = itBLOB;
    // The header keeps the name cut to its capacity; the file is read by its full name.
    return AddDataFrom(FileNamePart(nameSource), {}, 0, f, header, nullptr, 0, fileName);
}

int TGeoDB::AddBlobFromFileWithOrigin(const std::string& fileName, const std::string& nameSource,
                                      std::string_view origin, const TEntryFields& fields,
                                      TBlobHeader header) {
    // AddBlobFromFileNamed returns -1 on a closed database, so only a real entry gets its header
    // rewritten with origin in place of the file name.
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
    // fromFile is false, so the bytes come from the stream's memory.
    return AddData(name, {}, 0, f, header, stream.Data.data(), stream.Data.size(), false);
}

void TGeoDB::UpdateBlobFromFile(int n, const std::string& fileName, const TEntryFields& fields,
                                TBlobHeader header) {
    header.SetSourcePath(fileName);
    TEntryFields f = fields;
    f.ItemType = itBLOB;
    // The entry name comes from the file name, as in AddBlobFromFile.
    UpdateDataFrom(n, FileNamePart(fileName), {}, 0, f, header, nullptr, 0, fileName);
}

void TGeoDB::UpdateBlobFromStream(int n, std::string_view name, const TMemoryStream& stream,
                                  const TEntryFields& fields, const TBlobHeader& header) {
    TEntryFields f = fields;
    f.ItemType = itBLOB;
    UpdateData(n, name, {}, 0, f, header, stream.Data.data(), stream.Data.size(), false);
}

}  // namespace velmora
