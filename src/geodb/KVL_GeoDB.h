#pragma once
// TGeoDB: the geo database store. One database is seven files sharing a base
// name: the entry file (".kvlgds", 120-byte records), the data file
// (".kvlgdd", 260-byte header then payloads) and five index files
// (".kvlgi0" to ".kvlgi4"). docs/file-formats.md describes every byte.
//
// Entries are addressed by entry number (1-based, changes on deletion: the
// last entry moves into the gap) or by ItemId (unique, stable).
//
// Durability: every public operation that changes files makes them durable
// before it returns, except inside a LazyWrite batch, which is made durable
// when it ends. Interrupted operations are completed or undone at the next
// open; indexes that disagree with the entry table are rebuilt then.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "FileSystem.h"
#include "GeoDBIndexes.h"
#include "GeoDBTypes.h"
#include "KVL_Error.h"
#include "NameSearch.h"

namespace velmora {

class EKVLGeoDBError : public EKVLError {
public:
    using EKVLError::EKVLError;
};

// Stored fields that AddData, UpdateData and the BLOB forms take.
struct TEntryFields {
    uint8_t ItemType = itBLOB;
    uint8_t CFg = 0;
    double DateTime = 0;
    uint32_t StateFlags = 0;
    float LowLat = 0, HighLat = 0, LowLong = 0, HighLong = 0;
    float Altitude = 0;
    int32_t Tag = 0;
};

// The stored fields of an entry as they stand, for an update that keeps them.
TEntryFields FieldsOf(const TGeoDBEntry& entry);

struct TMemoryStream {
    std::vector<uint8_t> Data;
    size_t Position = 0;
};

struct TItemIdIndexItem {
    int32_t ItemId = 0;
    int EntryNumber = 0;
};

class TGeoDB;
using TOnPercentDoneEvent = std::function<void(TGeoDB& sender, int percentDone)>;

class TGeoDB {
public:
    explicit TGeoDB(std::string componentName = "GeoDB1", TFileSystem& fs = DefaultFileSystem());
    ~TGeoDB();
    TGeoDB(const TGeoDB&) = delete;
    TGeoDB& operator=(const TGeoDB&) = delete;

    // --- properties
    bool LazyWrite() const { return lazyWrite_; }
    // Setting it false writes the indexes and makes the batch durable.
    void SetLazyWrite(bool value);
    // Base name (path without extension); empty when no database is open.
    std::string DBName() const { return baseName_; }
    // Opens or creates the database of that name (cut at the first dot of
    // its file-name part); an empty name closes. On failure nothing is open.
    void SetDBName(const std::string& name);
    int NumEntries() const { return static_cast<int>(entries_.size()); }
    TOnPercentDoneEvent OnPercentDone;
    const std::string& Name() const { return name_; }
    bool IsOpen() const { return !baseName_.empty(); }

    // --- header
    std::string Description() const;
    void SetDescription(std::string_view text);
    int32_t Revision() const { return header_.Revision; }
    void SetRevision(int32_t value);
    int32_t ItemCounter() const { return header_.ItemCounter; }
    int32_t FormatWord() const { return header_.FormatWord; }
    uint64_t DataFileSize();

    // --- entries
    int AddData(std::string_view name, const TgdbPolygon& polygon, uint8_t polyAttr,
                const TEntryFields& fields, const TBlobHeader& header, const void* data,
                size_t length, bool fromFile);
    void UpdateData(int n, std::string_view name, const TgdbPolygon& polygon, uint8_t polyAttr,
                    const TEntryFields& fields, const TBlobHeader& header, const void* data,
                    size_t length, bool fromFile);
    // Keeps the entry's payload and its ItemId (identifiers never change).
    void UpdateEntryRecord(int n, const TGeoDBEntry& record);
    TGeoDBEntry GetEntry(int n) const;
    void DeleteEntry(int n);

    int AddBlobFromFile(const std::string& fileName, const TEntryFields& fields, TBlobHeader header);
    int AddBlobFromFileNamed(const std::string& fileName, const std::string& nameSource,
                             const TEntryFields& fields, TBlobHeader header);
    int AddBlobFromFileWithOrigin(const std::string& fileName, const std::string& nameSource,
                                  std::string_view origin, const TEntryFields& fields,
                                  TBlobHeader header);
    int AddBlobFromStream(std::string_view name, const TMemoryStream& stream,
                          const TEntryFields& fields, const TBlobHeader& header);
    void UpdateBlobFromFile(int n, const std::string& fileName, const TEntryFields& fields,
                            TBlobHeader header);
    void UpdateBlobFromStream(int n, std::string_view name, const TMemoryStream& stream,
                              const TEntryFields& fields, const TBlobHeader& header);

    // --- payloads
    bool RetrieveBLOB(int n, const std::string& fileName, TBlobHeader& header);
    bool RetrieveBLOB(int n, int64_t sizeOfBlobData, void* buffer, TBlobHeader& header);
    bool RetrieveBLOB(int n, TMemoryStream& stream, TBlobHeader& header);
    bool ReadPolygon(int n, TgdbPolygon& polygon);
    bool ReadBlobHeader(int n, TBlobHeader& header);
    bool WriteBlobHeader(int n, const TBlobHeader& header);
    void CompactData();

    // --- indexes and lookups
    int FindItemId(int32_t itemId) const;
    int ItemIdIndexPos(int32_t itemId);
    TItemIdIndexItem ItemIdIndexItem(int k);
    int FindEntry(std::string_view pattern);
    int FindEntryFiltered(std::string_view pattern, int itemType, int cfg, int start);
    void RebuildIndexes();
    const TGeoDBIndexes& Indexes();

    // Keeps the database files open for a pass of many reads (every BLOB
    // header of a view rebuild); without it each read opens and closes the
    // data file. Sessions nest with operations and LazyWrite batches.
    class TReadSession;

    // --- diagnostics
    void DumpToText(const std::string& fileName);

    // File names of the open database.
    std::string EntryFileName() const { return baseName_.empty() ? "" : baseName_ + ".kvlgds"; }
    std::string DataFileName() const { return baseName_.empty() ? "" : baseName_ + ".kvlgdd"; }
    std::string IndexFileName(int i) const;

private:

    void Open(const std::string& base);
    void Close();
    void Event(int percent);
    [[noreturn]] void Raise(const char* text) const;

    TFileHandle& DataFile();
    TFileHandle& EntryFile();
    // Closes the cached files when the outermost operation ends, unless a
    // LazyWrite batch keeps them open; runs on failure too.
    class TOperation {
    public:
        explicit TOperation(TGeoDB& db) : db_(db) { ++db_.opDepth_; }
        ~TOperation() {
            if (--db_.opDepth_ == 0 && !db_.lazyWrite_) db_.CloseFiles();
        }
        TOperation(const TOperation&) = delete;
        TOperation& operator=(const TOperation&) = delete;

    private:
        TGeoDB& db_;
    };
    void CloseFiles();
    // Writes the header with the item counter raised by `reserve`.
    void WriteHeader(int32_t reserve = 0);
    void WriteEntryRecord(int32_t pos, const TGeoDBEntry& e);
    void WriteIndexFiles();
    void MaterializeIndexes();
    void IndexInsert(int32_t pos);
    void IndexRemove(int32_t pos);
    void DeleteInBatch(int32_t pos, int32_t last);
    // Writes entry `pos` anew and brings memory and indexes in line.
    void ReplaceRecord(int32_t pos, const TGeoDBEntry& e);

    struct TSource {
        std::string Path;
        std::unique_ptr<TFileHandle> File;
        TFileInfo Info;
    };
    TSource OpenSource(const std::string& path);
    // AddData and UpdateData reading a BLOB from the named file (none: from
    // memory or a polygon).
    int AddDataFrom(std::string_view name, const TgdbPolygon& polygon, uint8_t polyAttr,
                    const TEntryFields& fields, const TBlobHeader& header, const void* data,
                    size_t length, const std::string& sourcePath);
    void UpdateDataFrom(int n, std::string_view name, const TgdbPolygon& polygon, uint8_t polyAttr,
                        const TEntryFields& fields, const TBlobHeader& header, const void* data,
                        size_t length, const std::string& sourcePath);
    // Appends the payload of a new or updated entry; fills BlobOffs and Size.
    void StorePayload(TGeoDBEntry& e, const TgdbPolygon& polygon, uint8_t polyAttr,
                      const TBlobHeader& header, const void* data, size_t length, TSource* source);
    TGeoDBEntry BuildRecord(std::string_view name, const TEntryFields& fields) const;
    // Checks that the payload of entry `e` lies inside the data file.
    void CheckPayload(const TGeoDBEntry& e, uint64_t payloadBytes);
    void CopyOut(const TGeoDBEntry& e, const std::function<void(const uint8_t*, size_t)>& sink);
    bool ValidEntry(int n) const { return IsOpen() && n >= 1 && n <= NumEntries(); }
    int Clamp(int n) const;
    void RecoverCompaction(const std::string& base);

    std::string name_;
    TFileSystem& fs_;
    std::string baseName_;
    bool lazyWrite_ = false;
    TDBHeader header_;
    std::vector<TGeoDBEntry> entries_;
    TGeoDBIndexes indexes_;
    bool indexesStale_ = false;
    std::unordered_map<int32_t, int32_t> idToPos_;
    TNameSearch names_;
    // ItemIds of the records that stand behind the last entry in the entry
    // file (deletions inside a LazyWrite batch); cut off when it ends. Each
    // is a copy of a live entry.
    struct TTail {
        std::deque<int32_t> Ids;                   // front: the place behind the last entry
        std::unordered_map<int32_t, int> Copies;   // how often each ItemId stands there
        bool empty() const { return Ids.empty(); }
        void clear() { Ids.clear(), Copies.clear(); }
        void push_front(int32_t id) { Ids.push_front(id), ++Copies[id]; }
        void pop_front() {
            if (--Copies[Ids.front()] == 0) Copies.erase(Ids.front());
            Ids.pop_front();
        }
    } tail_;
    int32_t storedCounter_ = 0;     // the item counter in the file
    std::vector<uint8_t> copyBuf_;  // reused for every payload
    std::unique_ptr<TFileHandle> dataFile_, entryFile_;
    uint64_t dataSize_ = 0;
    bool dataDirty_ = false, entryDirty_ = false;
    int opDepth_ = 0;
};

class TGeoDB::TReadSession {
public:
    explicit TReadSession(TGeoDB& db) : op_(db) {}

private:
    TOperation op_;
};

// The base name of a database: the folder is kept, the file name is cut at
// its first dot ("/d/trip.2006.kvlgds" gives "/d/trip").
std::string GeoDBBaseName(const std::string& name);

// The file name RetrieveBLOB gives an entry in a folder: every character but
// letters, digits and !#$%&'()-.@^_`{}~ becomes "_" ("Beach 1.jpg" ->
// "Beach_1.jpg").
std::string SafeEntryFileName(std::string_view name);

// Position texts. format: 0 decimal degrees with the degree sign, 1 degrees
// and decimal minutes, 2 degrees, minutes and decimal seconds, 3 bare
// decimal degrees; decimals 0..8. Values are clamped to the valid range.
std::string LatToText(int format, int decimals, double value);
std::string LongToText(int format, int decimals, double value);
// An angle in the same formats, not clamped, its sign written first ("-").
std::string AngleToText(int format, int decimals, double value);

}  // namespace velmora
