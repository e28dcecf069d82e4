// Fuzz target for the geo database store (TGeoDB) on an in-memory file system.
//
// Input layout (kept stable: the seed corpus is written in it):
//   7 x uint16, little endian: the lengths of the database files in the order
//     .kvlgds .kvlgdd .kvlgi0 .kvlgi1 .kvlgi2 .kvlgi3 .kvlgi4;
//     0xFFFF means the file does not exist, a length beyond the input takes
//     what is left;
//   the seven file contents, one after the other;
//   the operation stream: a byte picks an operation (modulo their number),
//     which then reads its arguments; a stream that runs dry reads zeros.
//
// The target keeps a model of every entry (record and payload bytes) from the
// operations that returned. After every operation it checks what must always
// hold: each index has one element per entry and agrees with the entries,
// identifier lookups find every entry, name lookups agree with a plain scan,
// and entries and payloads equal the model. Closing and reopening, and a
// simulated crash with or without power loss, must give back the model: an
// operation that failed leaves only the entry it worked on undetermined, and
// without LazyWrite every returned operation survives a power loss.
//
// `geodb_fuzz --make-corpus DIR` writes the seed corpus into DIR and exits;
// GEODB_FUZZ_TRACE=1 prints every operation and the entry table behind it.
#include <algorithm>
#include <bit>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "KVL_GeoDB.h"
#include "MemFileSystem.h"

using namespace velmora;

namespace {

// The database name, without extension; each file is this name plus one of the seven extensions.
// CheckFileNames accepts it because it lies under /db/.
const char* const kBase = "/db/fz";
// The order of the extensions is the order of the seven lengths at the head of the input. Both Run
// and TSeedDB::Input index this array from 0 to 6, so reordering it changes the meaning of the
// seed corpus.
const char* const kExtensions[7] = {".kvlgds", ".kvlgdd", ".kvlgi0", ".kvlgi1",
                                    ".kvlgi2", ".kvlgi3", ".kvlgi4"};
// A length equal to this value creates no file. Any other length is taken as given, cut to what
// remains of the input.
constexpr uint16_t kAbsent = 0xFFFF;
// Each input runs at most 48 operations; Run then adds one final reopen.
constexpr int kMaxOps = 48;
constexpr size_t kMaxBlob = 20000;  // more than one 16384-byte copy block
// Polygon() draws from 0 to 40 points, as U8 % 41.
constexpr size_t kMaxPoints = 40;
// opRetrieveMemory derives the buffer size from the entry's Size only up to 1 MiB. Larger or
// negative sizes keep the raw byte 0..255, so the buffer stays small.
constexpr int64_t kMaxRetrieve = 1 << 20;

// Aborting after the message lets libFuzzer record the input that broke the invariant. The
// noreturn marking lets callers use it where no value follows.
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "geodb_fuzz: invariant violated: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// GEODB_FUZZ_TRACE=1 prints every operation, for reading a finding.
const bool kTrace = std::getenv("GEODB_FUZZ_TRACE") != nullptr;
// Indexed by operation number for the trace output, so the names must follow the order of TOp.
const char* const kOpNames[] = {
    "GetEntry",        "ReadBlobHeader",  "RetrieveMemory",    "RetrieveStream", "RetrieveFile",
    "ReadPolygon",     "FindEntry",       "FindEntryFiltered", "ItemIdLookups",  "AddBlob",
    "AddBlobFromFile", "AddPolygon",      "AddOther",          "UpdateData",     "UpdateEntryRecord",
    "DeleteEntry",     "WriteBlobHeader", "SetLazyWrite",      "CompactData",    "RebuildIndexes",
    "DumpToText",      "SetDescription",  "SetRevision",       "FailAt",         "Reopen"};

void Check(bool ok, const char* what) {
    if (!ok) Fail(what);
}

// ---------------------------------------------------------------- input

class TReader {
public:
    // Reads the fuzzer input front to back and never past its end.
    TReader(const uint8_t* data, size_t size) : p_(data), n_(size) {}
    bool Empty() const { return n_ == 0; }
    // Once the input is used up it returns 0 without moving. U16, U32, F32 and F64 are all built
    // on it, so they also read zero bytes at the end.
    uint8_t U8() {
        if (n_ == 0) return 0;
        --n_;
        return *p_++;
    }
    // Little endian: the first byte is the low one, so bytes 0x34 0x12 give 0x1234.
    uint16_t U16() {
        uint16_t lo = U8();
        return static_cast<uint16_t>(lo | U8() << 8);
    }
    // Two U16 values, the low half first.
    uint32_t U32() {
        uint32_t lo = U16();
        return lo | static_cast<uint32_t>(U16()) << 16;
    }
    // Takes at most what is left. At the end the string comes back shorter rather than padded with
    // zeros.
    std::string Bytes(size_t n) {
        n = std::min(n, n_);
        std::string s(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        n_ -= n;
        return s;
    }
    // Edge values come from a table so that the fuzzer meets them often.
    float F32() {
        static const float kSpecial[] = {0.0f,
                                         -0.0f,
                                         NAN,
                                         -NAN,
                                         INFINITY,
                                         -INFINITY,
                                         90,
                                         -90,
                                         180,
                                         -180,
                                         std::numeric_limits<float>::denorm_min(),
                                         FLT_MAX,
                                         -FLT_MAX,
                                         48.5f,
                                         10,
                                         5,
                                         7,
                                         -33.8688f};
        // A first byte below 18 picks one of the 18 table values. Up to 0xBF, the next byte is
        // read as a signed int8 and multiplied by 0.75, so 0x78 gives 90 and 0xFF gives -0.75.
        // From 0xC0 upward, four raw bytes give any bit pattern, NaN payloads included.
        uint8_t b = U8();
        if (b < std::size(kSpecial)) return kSpecial[b];
        if (b < 0xC0) return static_cast<float>(static_cast<int8_t>(U8())) * 0.75f;
        return std::bit_cast<float>(U32());
    }
    double F64() {
        static const double kSpecial[] = {0.0,       NAN,     INFINITY,          -INFINITY,
                                          1e300,     -1e300,  2958465.0,         2958465.9999999,
                                          -693594.0, 38000.5, 36526.99999999999, -0.5};
        // The same scheme as F32: 12 table values, then int8 × 1000.25, then eight raw bytes with
        // the low 32 bits first.
        uint8_t b = U8();
        if (b < std::size(kSpecial)) return kSpecial[b];
        if (b < 0xC0) return static_cast<double>(static_cast<int8_t>(U8())) * 1000.25;
        uint64_t lo = U32();
        return std::bit_cast<double>(lo | static_cast<uint64_t>(U32()) << 32);
    }

private:
    const uint8_t* p_;
    size_t n_;
};

// ---------------------------------------------------------------- model

enum class TKind { None, Polygon, Blob };
// The BLOB type carries a header plus data, polygon types carry points, and every other type
// carries no payload.
TKind KindOf(int itemType) {
    return itemType == itBLOB ? TKind::Blob : IsPolygonType(itemType) ? TKind::Polygon : TKind::None;
}

// The bytes an entry's payload occupies in the data file. For a BLOB this is the header plus Size
// bytes; for a polygon, Size points of kPolygonPointSize each. A negative Size counts as no
// payload.
uint64_t PayloadLength(const TGeoDBEntry& e) {
    if (e.Size < 0) return 0;
    switch (KindOf(e.ItemType)) {
        case TKind::Blob:
            return kBlobHeaderSize + static_cast<uint64_t>(e.Size);
        case TKind::Polygon:
            return kPolygonPointSize * static_cast<uint64_t>(e.Size);
        default:
            return 0;
    }
}

// Compares object bytes, so a NaN equals the same NaN, while 0.0 and -0.0 differ.
template <class T>
bool SameBits(T a, T b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every stored field but BlobOffs, which compaction changes; floats bitwise
// so that NaN keys compare.
bool SameRecord(const TGeoDBEntry& a, const TGeoDBEntry& b) {
    return a.ItemId == b.ItemId && a.Name == b.Name && SameBits(a.Altitude, b.Altitude) && a.CFg == b.CFg &&
           a.Tag == b.Tag && SameBits(a.DateTime, b.DateTime) && a.StateFlags == b.StateFlags &&
           SameBits(a.LowLat, b.LowLat) && SameBits(a.HighLat, b.HighLat) && SameBits(a.LowLong, b.LowLong) &&
           SameBits(a.HighLong, b.HighLong) && a.ItemType == b.ItemType && a.Size == b.Size &&
           a.PolyAttr == b.PolyAttr;
}

// A short identification of an entry for failure messages and the trace.
std::string Describe(const TGeoDBEntry& e) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "ItemId %d type %d Size %d BlobOffs %d", e.ItemId, e.ItemType, e.Size,
                  e.BlobOffs);
    return buf;
}

// Names can hold any bytes, so messages show them as two hex digits per byte; "ab" becomes "6162".
std::string Hex(std::string_view s) {
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X", c);
        out += buf;
    }
    return out;
}

// The fields in which `was` and `is` differ, for messages.
std::string Diff(const TGeoDBEntry& was, const TGeoDBEntry& is) {
    // Lists only the fields that differ, each as " name old -> new", for example " Size 3 -> 5";
    // integers are printed through to_string of a double.
    std::string out = Describe(was) + ":";
    auto field = [&](const char* name, bool same, const std::string& a, const std::string& b) {
        if (!same) out += std::string(" ") + name + " " + a + " -> " + b;
    };
    auto num = [](double v) { return std::to_string(v); };
    field("ItemId", was.ItemId == is.ItemId, num(was.ItemId), num(is.ItemId));
    field("Name", was.Name == is.Name, Hex(was.Name), Hex(is.Name));
    field("Altitude", SameBits(was.Altitude, is.Altitude), num(was.Altitude), num(is.Altitude));
    field("CFg", was.CFg == is.CFg, num(was.CFg), num(is.CFg));
    field("Tag", was.Tag == is.Tag, num(was.Tag), num(is.Tag));
    field("BlobOffs", was.BlobOffs == is.BlobOffs, num(was.BlobOffs), num(is.BlobOffs));
    field("DateTime", SameBits(was.DateTime, is.DateTime), num(was.DateTime), num(is.DateTime));
    field("StateFlags", was.StateFlags == is.StateFlags, num(was.StateFlags), num(is.StateFlags));
    field("LowLat", SameBits(was.LowLat, is.LowLat), num(was.LowLat), num(is.LowLat));
    field("HighLat", SameBits(was.HighLat, is.HighLat), num(was.HighLat), num(is.HighLat));
    field("LowLong", SameBits(was.LowLong, is.LowLong), num(was.LowLong), num(is.LowLong));
    field("HighLong", SameBits(was.HighLong, is.HighLong), num(was.HighLong), num(is.HighLong));
    field("ItemType", was.ItemType == is.ItemType, num(was.ItemType), num(is.ItemType));
    field("Size", was.Size == is.Size, num(was.Size), num(is.Size));
    field("PolyAttr", was.PolyAttr == is.PolyAttr, num(was.PolyAttr), num(is.PolyAttr));
    return out;
}

using TBytes = std::vector<uint8_t>;

// The payload bytes have the same layout ReadPayload produces: header bytes then data for a BLOB,
// or EncodePolygon's form for a polygon.
struct TExpected {
    TGeoDBEntry Rec;
    std::optional<TBytes> Payload;  // header and data, or the points; unknown when empty
};

// What the database must hold, by ItemId. Entries of failed operations are
// undetermined: they may exist or not, with any content.
struct TModel {
    // Known holds entries whose record is determined. Uncertain holds ItemIds that may or may not
    // exist, with any content. MakeUncertain moves an id from the first to the second.
    std::map<int32_t, TExpected> Known;
    std::set<int32_t> Uncertain;

    void MakeUncertain(int32_t id) {
        Known.erase(id);
        Uncertain.insert(id);
    }
    // Takes the state of `id` from `other`.
    void CopyFrom(const TModel& other, int32_t id) {
        Known.erase(id);
        Uncertain.erase(id);
        if (auto it = other.Known.find(id); it != other.Known.end()) Known[id] = it->second;
        if (other.Uncertain.count(id)) Uncertain.insert(id);
    }
};

// Eight bytes per point, latitude then longitude as 32-bit floats written by PutF32. Expected and
// read-back polygons both pass through here, so they are compared bitwise.
TBytes EncodePolygon(const TgdbPolygon& polygon) {
    TBytes out(polygon.size() * kPolygonPointSize);
    for (size_t k = 0; k < polygon.size(); ++k) {
        PutF32(&out[k * 8], polygon[k].Lat);
        PutF32(&out[k * 8 + 4], polygon[k].Long);
    }
    return out;
}

// Reference name matching: a plain scan in entry-number order.
struct TRefPattern {
    bool Exact;
    std::string Body;
};
// A leading '=' asks for a whole-name match; anything else is a substring search. The body is cut
// to kNameCapacity as UTF-8 and lower-cased, so "=Map.JPG" becomes an exact search for "map.jpg".
TRefPattern RefPattern(std::string_view pattern) {
    TRefPattern p;
    p.Exact = !pattern.empty() && pattern[0] == '=';
    if (p.Exact) pattern.remove_prefix(1);
    p.Body = LowerAscii(CutUtf8(pattern, kNameCapacity));
    return p;
}
// Patterns longer than the name field are cut or compared as stored, which
// depends on how names are encoded: the reference covers the others only.
bool RefCovers(std::string_view pattern) {
    if (!pattern.empty() && pattern[0] == '=') pattern.remove_prefix(1);
    return pattern.size() <= kNameCapacity;
}
// The comparison ignores ASCII case. In substring mode an empty body matches every name, so
// opFindEntry expects 0 for that case instead of calling this.
bool RefNameMatches(const TRefPattern& p, const std::string& name) {
    std::string lower = LowerAscii(name);
    return p.Exact ? lower == p.Body : lower.find(p.Body) != std::string::npos;
}

// ---------------------------------------------------------------- operations

enum TOp : uint8_t {
    // An input byte modulo opCount selects the operation. The seed corpus encodes operations by
    // these values, and kOpNames follows the same order.
    opGetEntry,
    opReadBlobHeader,
    opRetrieveMemory,
    opRetrieveStream,
    opRetrieveFile,
    opReadPolygon,
    opFindEntry,
    opFindEntryFiltered,
    opItemIdLookups,
    opAddBlob,
    opAddBlobFromFile,
    opAddPolygon,
    opAddOther,
    opUpdateData,
    opUpdateEntryRecord,
    opDeleteEntry,
    opWriteBlobHeader,
    opSetLazyWrite,
    opCompactData,
    opRebuildIndexes,
    opDumpToText,
    opSetDescription,
    opSetRevision,
    opFailAt,
    opReopen,
    opCount
};

// What an operation may change: the entries it works on. A failed
// operation leaves these undetermined.
struct TOpInfo {
    // Only mutating operations change the models. A failed read-only operation marks nothing
    // uncertain.
    bool Mutating = false;
    bool EndsBatch = false;  // ends a LazyWrite batch when it returns
    // The ItemIds the operation may change. On failure they become uncertain; on success they are
    // copied to durable_ or join the batch.
    std::set<int32_t> Touched;
};

// An expected failure: the store's own errors and simulated crashes.
template <class F>
bool Attempt(F&& f) {
    // Returns false for a simulated crash or the store's own errors. Any other exception leaves
    // LLVMFuzzerTestOneInput and ends the run as a finding.
    try {
        f();
        return true;
    } catch (const TSimulatedCrash& e) {
        if (kTrace) std::fprintf(stderr, "   crash: %s\n", e.what());
    } catch (const EInOutError& e) {
        if (kTrace) std::fprintf(stderr, "   EInOutError: %s\n", e.what());
    } catch (const EKVLError& e) {
        if (kTrace) std::fprintf(stderr, "   EKVLError: %s\n", e.what());
    }
    return false;
}

// One instance per input: it reads operations from the reader, runs them on the database over its
// own in-memory file system, and keeps the expected state beside it.
class TFuzzer {
public:
    explicit TFuzzer(TReader& r) : r_(r) {}

    void Run();

private:
    // --- set-up and checking
    void OpenDatabase();
    void Step(uint8_t op);
    void RunOp(uint8_t op, TOpInfo& info);
    void Succeeded(const TOpInfo& info, bool wasLazy);
    void Failed(const TOpInfo& info, bool wasLazy);
    void RecoverFromCrash(const TOpInfo& info);
    void CheckState(const TModel& m);
    void CheckReopen();
    std::optional<TBytes> ReadPayload(int n, const TGeoDBEntry& e);
    std::vector<TGeoDBEntry> Entries();
    void CheckFileNames();

    // --- argument builders
    int PickEntry();
    int32_t PickItemId();
    // Text inside the program is UTF-8: fuzzed bytes are decoded as the
    // store decodes old files.
    std::string Text(size_t maxBytes) { return DecodeText(r_.Bytes(r_.U8() % maxBytes)); }
    std::string Name() { return Text(80); }
    std::string Pattern();
    TEntryFields Fields(uint8_t itemType);
    TBlobHeader Header();
    TBytes Data();
    TgdbPolygon Polygon();
    int32_t IdOf(int n) { return db_->GetEntry(n).ItemId; }
    // Entry numbers are 1-based and run up to NumEntries.
    bool Valid(int n) { return n >= 1 && n <= db_->NumEntries(); }

    // --- operations with their model updates
    void AddNew(TOpInfo& info, std::string_view name, const TgdbPolygon& polygon, uint8_t polyAttr,
                const TEntryFields& fields, const TBlobHeader& header, const TBytes& data, bool fromFile,
                std::optional<TBytes> expected);
    void Update(TOpInfo& info);
    void UpdateRecord(TOpInfo& info);
    void Delete(TOpInfo& info);
    void WriteHeader(TOpInfo& info);
    void Reopen(TOpInfo& info);

    TReader& r_;
    TMemFileSystem fs_;
    std::unique_ptr<TGeoDB> db_;
    TModel returned_;            // state after the operations that returned
    TModel durable_;             // what must survive a power loss
    std::set<int32_t> batch_;    // touched inside the current LazyWrite batch
    std::set<int32_t> pending_;  // durability unknown until a power loss settles it
    // Once set, Reopen no longer requires the entries to come back byte for byte identical.
    bool anyFailure_ = false;
    int32_t maxId_ = 0;  // largest ItemId of this session (ItemIds may be negative in damaged files)
};

void TFuzzer::OpenDatabase() {
    // The progress callback checks every percentage reported during opening and during later
    // operations.
    db_ = std::make_unique<TGeoDB>("GeoDB1", fs_);
    db_->OnPercentDone = [](TGeoDB&, int percent) {
        Check(percent >= 0 && percent <= 100, "progress outside 0..100");
    };
    db_->SetDBName(kBase);
    Check(db_->IsOpen() && db_->DBName() == kBase, "database not open after SetDBName");
    // Starting from the int32 minimum lets the first AddNew accept any ItemId. With entries
    // present, ItemCounter must not lie behind the largest ItemId, or a new entry could reuse one.
    maxId_ = std::numeric_limits<int32_t>::min();
    for (int n = 1; n <= db_->NumEntries(); ++n) maxId_ = std::max(maxId_, db_->GetEntry(n).ItemId);
    Check(db_->NumEntries() == 0 || db_->ItemCounter() >= maxId_, "item counter behind an ItemId");
}

std::vector<TGeoDBEntry> TFuzzer::Entries() {
    std::vector<TGeoDBEntry> out;
    for (int n = 1; n <= db_->NumEntries(); ++n) out.push_back(db_->GetEntry(n));
    return out;
}

// A BLOB is read twice, by header and by full retrieval, and the two headers must agree; the
// result is the header bytes followed by the data. A polygon is returned in EncodePolygon's form.
// No payload, or a read that returns false, gives nullopt.
std::optional<TBytes> TFuzzer::ReadPayload(int n, const TGeoDBEntry& e) {
    TBytes out;
    bool ok = false;
    if (KindOf(e.ItemType) == TKind::Blob) {
        TBlobHeader h1, h2;
        TMemoryStream s;
        ok = db_->ReadBlobHeader(n, h1) && db_->RetrieveBLOB(n, s, h2);
        if (ok) {
            Check(h1 == h2, "RetrieveBLOB and ReadBlobHeader disagree");
            out.assign(h1.Bytes.begin(), h1.Bytes.end());
            out.insert(out.end(), s.Data.begin(), s.Data.end());
        }
    } else if (KindOf(e.ItemType) == TKind::Polygon) {
        TgdbPolygon poly;
        ok = db_->ReadPolygon(n, poly);
        if (ok) out = EncodePolygon(poly);
    }
    if (!ok) return std::nullopt;
    return out;
}

// Structural checks come first: index sizes, index consistency, unique ItemIds, and lookups by
// ItemId. Then each entry is compared with the model. Uncertain ids are skipped, an id absent from
// Known has appeared, a differing record has changed, and a payload is compared only where the
// model holds one. Finally, every Known id must still exist.
void TFuzzer::CheckState(const TModel& m) {
    Check(db_ && db_->IsOpen(), "database closed unexpectedly");
    const auto entries = Entries();
    const size_t num = entries.size();
    const auto& idx = db_->Indexes();
    Check(idx.ItemId.size() == num, "ItemId index size differs from NumEntries");
    for (const auto& c : idx.Coord) Check(c.size() == num, "coordinate index size differs from NumEntries");
    Check(idx.ConsistentWith(entries), "indexes disagree with the entry table");

    std::map<int32_t, int> byId;
    for (size_t k = 0; k < num; ++k)
        Check(byId.emplace(entries[k].ItemId, static_cast<int>(k + 1)).second,
              "duplicate ItemId in the table");
    for (size_t k = 0; k < num; ++k)
        Check(db_->FindItemId(entries[k].ItemId) == static_cast<int>(k + 1), "FindItemId misses an entry");
    // byId is ordered by ItemId, so index place k holds the k-th smallest id. For ids 7, 3, 9 in
    // entries 1 to 3, the places hold (3,2), (7,1) and (9,3).
    int place = 1;
    for (const auto& [id, n] : byId) {
        auto item = db_->ItemIdIndexItem(place);
        Check(item.ItemId == id && item.EntryNumber == n, "ItemIdIndexItem disagrees with the entries");
        Check(db_->ItemIdIndexPos(id) == place, "ItemIdIndexPos disagrees with the entries");
        ++place;
    }

    for (size_t k = 0; k < num; ++k) {
        const auto& e = entries[k];
        if (m.Uncertain.count(e.ItemId)) continue;
        auto it = m.Known.find(e.ItemId);
        if (it == m.Known.end()) Fail("entry appeared: " + Describe(e));
        if (!SameRecord(it->second.Rec, e)) Fail("entry changed: " + Diff(it->second.Rec, e));
        if (!it->second.Payload || KindOf(e.ItemType) == TKind::None) continue;
        std::optional<TBytes> got;
        // A store error while reading an expected payload is treated as a finding, not as an
        // undetermined entry.
        bool read = Attempt([&] { got = ReadPayload(static_cast<int>(k + 1), e); });
        if (!read) Fail("payload cannot be read: " + Describe(e));
        if (got != it->second.Payload) Fail("payload changed: " + Describe(e));
    }
    for (const auto& [id, expected] : m.Known)
        if (!byId.count(id)) Fail("entry lost: " + Describe(expected.Rec));
}

// Files are written into the database folder, /out/ and the working folder
// only; an entry name must never lead elsewhere.
void TFuzzer::CheckFileNames() {
    // A bare name counts as the working folder. A fuzzed target such as "/out/" followed by "../x"
    // must not lead to a file outside these places.
    for (const auto& name : fs_.List()) {
        bool ok = name.rfind("/db/", 0) == 0 || name.rfind("/out/", 0) == 0 || name.rfind("/src/", 0) == 0 ||
                  name == "/dump.txt" || name.find('/') == std::string::npos;
        if (!ok) Fail("file written outside its folder: " + name);
        if (name.find('/') == std::string::npos) Check(name != "." && name != "..", "file named . or ..");
    }
}

// --- argument builders

int TFuzzer::PickEntry() {
    // Bytes 0xFB to 0xFF give out-of-range numbers: INT_MAX, INT_MIN, num+1, -1 and 0. Any other
    // byte maps onto 1..num (with 3 entries, byte 10 gives entry 2). On an empty table it gives 1,
    // which is itself out of range.
    const int num = db_->NumEntries();
    uint8_t b = r_.U8();
    switch (b) {
        case 0xFF:
            return 0;
        case 0xFE:
            return -1;
        case 0xFD:
            return num + 1;
        case 0xFC:
            return std::numeric_limits<int>::min();
        case 0xFB:
            return std::numeric_limits<int>::max();
        default:
            return num > 0 ? 1 + b % num : 1;
    }
}

int32_t TFuzzer::PickItemId() {
    uint8_t b = r_.U8();
    // Below 0xF0 the byte picks an existing ItemId, plus one from 0xC0 upward, which may name no
    // entry. On an empty table these bytes fall through to the default and read four raw bytes.
    if (b < 0xF0 && db_->NumEntries() > 0) return IdOf(1 + b % db_->NumEntries()) + (b >= 0xC0 ? 1 : 0);
    switch (b) {
        case 0xF0:
            return std::numeric_limits<int32_t>::min();
        case 0xF1:
            return std::numeric_limits<int32_t>::max();
        case 0xF2:
            return db_->ItemCounter() + 1;
        default:
            return static_cast<int32_t>(r_.U32());
    }
}

// Modes 0 and 1 use fuzzed text, mode 1 with '='. Mode 2 is '=' plus an existing name, mode 3 a
// slice of that name, and mode 4 that slice in upper case. The slice start and length bytes are
// read in mode 2 as well, and substr clips an overlong length.
std::string TFuzzer::Pattern() {
    const uint8_t mode = r_.U8() % 5;
    std::string p;
    if (mode >= 2 && db_->NumEntries() > 0) {
        // From an existing name: exact, a part, or with changed case.
        std::string name = db_->GetEntry(1 + r_.U8() % db_->NumEntries()).Name;
        const size_t from = name.empty() ? 0 : r_.U8() % name.size();
        const size_t len = r_.U8();
        if (mode == 2)
            p = "=" + name;
        else
            p = name.substr(from, len);
        if (mode == 4)
            for (char& c : p) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else {
        p = (mode == 1 ? "=" : "") + Text(70);
    }
    return p;
}

// With all-zero input this reads 15 bytes: CFg 1, DateTime 1, StateFlags 4, five floats 1 each,
// and Tag 4.
TEntryFields TFuzzer::Fields(uint8_t itemType) {
    TEntryFields f;
    f.ItemType = itemType;
    f.CFg = r_.U8();
    f.DateTime = r_.F64();
    f.StateFlags = r_.U32();
    f.LowLat = r_.F32();
    f.HighLat = r_.F32();
    f.LowLong = r_.F32();
    f.HighLong = r_.F32();
    f.Altitude = r_.F32();
    f.Tag = static_cast<int32_t>(r_.U32());
    return f;
}

// Zero to three writes, each placing up to 63 fuzzed bytes at the start of one of five slots.
TBlobHeader TFuzzer::Header() {
    static const size_t kSlots[5] = {TBlobHeader::kSlot0, TBlobHeader::kSlot1, TBlobHeader::kSourcePath,
                                     TBlobHeader::kSlot3, TBlobHeader::kSlot4};
    TBlobHeader h;
    for (int count = r_.U8() % 4; count > 0; --count) {
        const size_t at = kSlots[r_.U8() % 5];
        const std::string raw = r_.Bytes(r_.U8() % 64);  // length byte included, unchecked
        std::memcpy(&h.Bytes[at], raw.data(), raw.size());
    }
    return h;
}

// Byte i is seed + 31i modulo 256, so seed 7 gives 7, 38, 69 and so on. The length is U16 % 20001.
TBytes TFuzzer::Data() {
    const size_t len = r_.U16() % (kMaxBlob + 1);
    const uint8_t seed = r_.U8();
    TBytes data(len);
    for (size_t i = 0; i < len; ++i) data[i] = static_cast<uint8_t>(seed + i * 31);
    return data;
}

TgdbPolygon TFuzzer::Polygon() {
    TgdbPolygon poly(r_.U8() % (kMaxPoints + 1));
    for (auto& pt : poly) {
        pt.Lat = r_.F32();
        pt.Long = r_.F32();
    }
    return poly;
}

// --- operations

void TFuzzer::AddNew(TOpInfo& info, std::string_view name, const TgdbPolygon& polygon, uint8_t polyAttr,
                     const TEntryFields& fields, const TBlobHeader& header, const TBytes& data, bool fromFile,
                     std::optional<TBytes> expected) {
    // The ItemId the store should assign next is put into Touched before the call, so if AddData
    // fails, that id becomes uncertain. After success, the new id must equal it, which makes
    // ItemIds consecutive from ItemCounter.
    info.Mutating = true;
    const int before = db_->NumEntries();
    info.Touched.insert(static_cast<int32_t>(static_cast<int64_t>(db_->ItemCounter()) + 1));
    // When the data comes from a file, no pointer or length is passed; the source path travels in
    // the header.
    const int n = db_->AddData(name, polygon, polyAttr, fields, header, fromFile ? nullptr : data.data(),
                               fromFile ? 0 : data.size(), fromFile);
    Check(n == before + 1 && db_->NumEntries() == n, "AddData returned a wrong entry number");
    const TGeoDBEntry e = db_->GetEntry(n);
    Check(e.ItemId > maxId_, "AddData reused an ItemId");
    Check(info.Touched.count(e.ItemId) == 1, "AddData skipped an ItemId");
    maxId_ = e.ItemId;
    // An entry of a type without payload must point at no data and have Size 0.
    if (KindOf(e.ItemType) == TKind::None)
        Check(e.BlobOffs == kNoBlob && e.Size == 0, "payload on a type without one");
    // A returned add makes the entry fully known, replacing any uncertainty left on the same id.
    returned_.Known[e.ItemId] = {e, std::move(expected)};
    returned_.Uncertain.erase(e.ItemId);
}

// Kind 0 replaces an entry with a BLOB, kind 1 with a polygon of a fuzzed type, and kind 2 with a
// town or a type from 8 to 255 without payload. For kind 2 the model keeps no payload to compare.
void TFuzzer::Update(TOpInfo& info) {
    const int n = PickEntry();
    const uint8_t kind = r_.U8() % 3;
    const std::string name = Name();
    TgdbPolygon poly;
    TBytes data;
    TBlobHeader header;
    uint8_t type = itBLOB, attr = 0;
    if (kind == 0) {
        header = Header();
        data = Data();
    } else if (kind == 1) {
        static const uint8_t kTypes[] = {0, 2, 3, 4, 5, 6};
        type = kTypes[r_.U8() % 6];
        attr = r_.U8();
        poly = Polygon();
    } else {
        type = r_.U8() % 2 ? itTown : static_cast<uint8_t>(8 + r_.U8() % 248);
    }
    const TEntryFields fields = Fields(type);
    info.Mutating = true;
    const int before = db_->NumEntries();
    int32_t id = 0;
    if (Valid(n)) info.Touched.insert(id = IdOf(n));
    db_->UpdateData(n, name, poly, attr, fields, header, data.data(), data.size(), false);
    Check(db_->NumEntries() == before, "UpdateData changed the number of entries");
    // An out-of-range number must change nothing, so the model stays as it was.
    if (!Valid(n)) return;
    const TGeoDBEntry e = db_->GetEntry(n);
    Check(e.ItemId == id, "UpdateData changed the ItemId");
    std::optional<TBytes> expected;
    if (kind == 0) {
        expected = TBytes(header.Bytes.begin(), header.Bytes.end());
        expected->insert(expected->end(), data.begin(), data.end());
    } else if (kind == 1) {
        expected = EncodePolygon(poly);
    }
    returned_.Known[id] = {e, std::move(expected)};
    returned_.Uncertain.erase(id);
}

// Each of the low 15 mask bits replaces one record field with fuzzed values, including BlobOffs,
// Size and ItemId. The store must keep ItemId and BlobOffs as they were.
void TFuzzer::UpdateRecord(TOpInfo& info) {
    const int n = PickEntry();
    TGeoDBEntry rec = db_->GetEntry(n);
    const uint32_t mask = r_.U16();
    if (mask & 1) rec.Name = Name();
    if (mask & 2) rec.Altitude = r_.F32();
    if (mask & 4) rec.CFg = r_.U8();
    if (mask & 8) rec.Tag = static_cast<int32_t>(r_.U32());
    if (mask & 16) rec.BlobOffs = static_cast<int32_t>(r_.U32());
    if (mask & 32) rec.DateTime = r_.F64();
    if (mask & 64) rec.StateFlags = r_.U32();
    if (mask & 128) rec.LowLat = r_.F32();
    if (mask & 256) rec.HighLat = r_.F32();
    if (mask & 512) rec.LowLong = r_.F32();
    if (mask & 1024) rec.HighLong = r_.F32();
    if (mask & 2048) rec.ItemType = r_.U8() % 12;
    if (mask & 4096) rec.Size = static_cast<int32_t>(r_.U32());
    if (mask & 8192) rec.PolyAttr = r_.U8();
    if (mask & 16384) rec.ItemId = PickItemId();
    info.Mutating = true;
    const int before = db_->NumEntries();
    // Out of range, GetEntry has given a record that is written nowhere, and the table must keep
    // its size.
    if (!Valid(n)) {
        db_->UpdateEntryRecord(n, rec);
        Check(db_->NumEntries() == before, "UpdateEntryRecord out of range changed the table");
        return;
    }
    const TGeoDBEntry old = db_->GetEntry(n);
    info.Touched.insert(old.ItemId);
    db_->UpdateEntryRecord(n, rec);
    const TGeoDBEntry e = db_->GetEntry(n);
    Check(e.ItemId == old.ItemId && e.BlobOffs == old.BlobOffs,
          "UpdateEntryRecord moved the payload or ItemId");
    // The model's payload stays known only when the payload kind and Size are unchanged. Otherwise
    // the same bytes would be read with another length or meaning.
    std::optional<TBytes> payload;
    if (auto it = returned_.Known.find(old.ItemId);
        it != returned_.Known.end() && KindOf(old.ItemType) == KindOf(e.ItemType) && old.Size == e.Size)
        payload = it->second.Payload;
    returned_.Known[e.ItemId] = {e, std::move(payload)};
    returned_.Uncertain.erase(e.ItemId);
}

// Deletion moves the last entry into the gap: with 5 entries, deleting entry 2 puts the former
// entry 5 at number 2. The last ItemId is therefore taken before the call.
void TFuzzer::Delete(TOpInfo& info) {
    const int n = PickEntry();
    const int before = db_->NumEntries();
    info.Mutating = true;
    if (!Valid(n)) {
        db_->DeleteEntry(n);
        Check(db_->NumEntries() == before, "DeleteEntry out of range changed the table");
        return;
    }
    const int32_t id = IdOf(n);
    const int32_t lastId = IdOf(before);
    info.Touched.insert(id);
    db_->DeleteEntry(n);
    Check(db_->NumEntries() == before - 1, "DeleteEntry did not remove one entry");
    Check(db_->FindItemId(id) == 0, "deleted ItemId still found");
    // When the last entry itself is deleted there is nothing to move.
    if (n != before) Check(IdOf(n) == lastId, "DeleteEntry did not move the last entry into the gap");
    returned_.Known.erase(id);
    returned_.Uncertain.erase(id);
}

void TFuzzer::WriteHeader(TOpInfo& info) {
    const int n = PickEntry();
    const TBlobHeader header = Header();
    info.Mutating = true;
    if (!Valid(n)) {
        Check(!db_->WriteBlobHeader(n, header), "WriteBlobHeader succeeded out of range");
        return;
    }
    const TGeoDBEntry target = db_->GetEntry(n);
    info.Touched.insert(target.ItemId);
    // Damaged files may let payloads overlap: bytes under the header change.
    std::set<int32_t> overlapping;
    // Two ranges overlap when each begins before the other ends. For a header written at offset
    // 1000, a payload starting at 1000 + kBlobHeaderSize - 1 overlaps, while one starting at 1000
    // + kBlobHeaderSize does not.
    if (target.BlobOffs >= 0) {
        const auto lo = static_cast<uint64_t>(target.BlobOffs), hi = lo + kBlobHeaderSize;
        for (int k = 1; k <= db_->NumEntries(); ++k) {
            const TGeoDBEntry e = db_->GetEntry(k);
            const uint64_t len = PayloadLength(e);
            const auto from = static_cast<uint64_t>(e.BlobOffs);
            if (k != n && len > 0 && e.BlobOffs >= 0 && from < hi && lo < from + len)
                overlapping.insert(e.ItemId);
        }
    }
    info.Touched.insert(overlapping.begin(), overlapping.end());
    if (!db_->WriteBlobHeader(n, header)) return;
    Check(target.ItemType == itBLOB, "WriteBlobHeader wrote to an entry that is no BLOB");
    // A BLOB's model payload begins with its header, so the new header replaces its first
    // kBlobHeaderSize bytes. Overlapping payloads become unknown.
    if (auto it = returned_.Known.find(target.ItemId); it != returned_.Known.end() && it->second.Payload)
        std::copy(header.Bytes.begin(), header.Bytes.end(), it->second.Payload->begin());
    for (int32_t id : overlapping)
        if (auto it = returned_.Known.find(id); it != returned_.Known.end()) it->second.Payload.reset();
}

// Close and open again: the entries must come back as the model says and,
// when nothing failed in this run, exactly as they were.
void TFuzzer::Reopen(TOpInfo& info) {
    // Closing writes what a LazyWrite batch held, so a returned reopen ends the batch.
    info.Mutating = true;
    info.EndsBatch = true;
    const auto before = Entries();
    const std::string description = db_->Description();
    const int32_t revision = db_->Revision();
    if (!Attempt([&] { db_->SetDBName(""); })) {
        // Rethrowing lets Step see the crash through Attempt and run RecoverFromCrash.
        if (fs_.Crashed()) throw TSimulatedCrash();
        // The batch did not end cleanly: its durability stays open.
        anyFailure_ = true;
        pending_.insert(batch_.begin(), batch_.end());
        batch_.clear();
    }
    Check(!db_->IsOpen() && db_->NumEntries() == 0, "database still open after closing");
    bool opened = Attempt([&] { db_->SetDBName(kBase); });
    if (!opened) {
        if (fs_.Crashed()) throw TSimulatedCrash();
        // An injected fault may stop one open; the next must succeed.
        fs_.FailAt(0, TFaultKind::fkIoError);
        anyFailure_ = true;
        if (!Attempt([&] { db_->SetDBName(kBase); })) Fail("database cannot be opened again");
    }
    // BlobOffs is compared as well, since closing and opening must not move payloads.
    if (!anyFailure_) {
        const auto after = Entries();
        Check(after.size() == before.size(), "reopening changed the number of entries");
        for (size_t k = 0; k < after.size(); ++k)
            if (!SameRecord(after[k], before[k]) || after[k].BlobOffs != before[k].BlobOffs)
                Fail("reopening changed entry " + std::to_string(k + 1) + ": " + Diff(before[k], after[k]));
        Check(db_->Description() == description && db_->Revision() == revision,
              "reopening changed the description or revision");
    }
}

void TFuzzer::RunOp(uint8_t op, TOpInfo& info) {
    TBlobHeader h;
    switch (op) {
        case opGetEntry: {
            const int n = PickEntry();
            const TGeoDBEntry e = db_->GetEntry(n);
            if (db_->NumEntries() == 0) Check(e == TGeoDBEntry{}, "GetEntry on an empty table is not zero");
            break;
        }
        case opReadBlobHeader: {
            const int n = PickEntry();
            // Filling with 0xA5 shows whether a failed read cleared the header; five offsets are
            // sampled.
            h.Bytes.fill(0xA5);
            if (!db_->ReadBlobHeader(n, h))
                for (size_t at : {0, 256, 384, 512, 768})
                    Check(h.Bytes[at] == 0, "ReadBlobHeader did not clear the header");
            break;
        }
        case opRetrieveMemory: {
            const int n = PickEntry();
            const TGeoDBEntry e = db_->GetEntry(n);
            const uint8_t variant = r_.U8() % 3;
            int64_t declared = r_.U8();
            if (e.Size >= 0 && e.Size <= kMaxRetrieve) {
                // Variant 0 declares exactly Size, variant 1 one byte less (which must fail), and
                // variant 2 Size plus the fuzzed byte. The buffer has one guard byte more: Size 10
                // with byte 4 gives 14 declared and 15 allocated.
                declared = variant == 0 ? e.Size : variant == 1 ? int64_t{e.Size} - 1 : e.Size + declared;
                declared = std::max<int64_t>(declared, 0);
            }
            TBytes buffer(static_cast<size_t>(declared) + 1, 0x5A);
            if (db_->RetrieveBLOB(n, declared, buffer.data(), h)) {
                Check(e.ItemType == itBLOB && declared >= e.Size,
                      "RetrieveBLOB to memory wrote past the buffer");
                auto it = returned_.Known.find(e.ItemId);
                if (it != returned_.Known.end() && it->second.Payload)
                    Check(std::equal(it->second.Payload->begin() + kBlobHeaderSize, it->second.Payload->end(),
                                     buffer.begin()),
                          "RetrieveBLOB to memory gave other bytes");
                // The byte just after the BLOB must keep 0x5A.
                Check(buffer[static_cast<size_t>(e.Size)] == 0x5A,
                      "RetrieveBLOB to memory wrote past the BLOB");
            }
            break;
        }
        case opRetrieveStream: {
            const int n = PickEntry();
            TMemoryStream s;
            // The stream starts with junk and position 3, so retrieval must replace its contents,
            // not append.
            s.Data.assign(r_.U8(), 0x77);
            s.Position = 3;
            const bool ok = db_->RetrieveBLOB(n, s, h);
            // Every n up to NumEntries, 0 and negatives included when the table has entries, must
            // leave the stream sized to GetEntry(n).Size. Only numbers past the end must fail.
            if (Valid(std::max(n, 1))) {
                Check(s.Data.size() == static_cast<size_t>(db_->GetEntry(n).Size),
                      "stream not sized to the entry");
            } else {
                Check(!ok, "RetrieveBLOB to a stream succeeded out of range");
            }
            break;
        }
        case opRetrieveFile: {
            const int n = PickEntry();
            std::string target;
            switch (r_.U8() % 4) {
                case 0:
                    target = "/out/blob.bin";
                    break;
                case 1:
                    target = "/out/";
                    break;
                case 2:
                    target = "";
                    break;
                default:
                    target = "/out/" + Text(16);
            }
            info.Mutating = false;  // creates a file outside the database only
            if (db_->RetrieveBLOB(n, target, h) && target == "/out/blob.bin") {
                const TGeoDBEntry e = db_->GetEntry(n);
                auto it = returned_.Known.find(e.ItemId);
                if (it != returned_.Known.end() && it->second.Payload) {
                    TBytes expected(it->second.Payload->begin() + kBlobHeaderSize, it->second.Payload->end());
                    Check(fs_.Contents(target) == expected, "RetrieveBLOB to a file wrote other bytes");
                }
            }
            CheckFileNames();
            break;
        }
        case opReadPolygon: {
            const int n = PickEntry();
            // The result is not checked; the read only has to pass CheckState afterwards.
            TgdbPolygon poly(3);
            db_->ReadPolygon(n, poly);
            break;
        }
        case opFindEntry: {
            const std::string p = Pattern();
            const int got = db_->FindEntry(p);
            const TRefPattern ref = RefPattern(p);
            int want = 0;
            // The reference is the first entry, in number order, whose name matches. A non-exact
            // empty pattern expects 0.
            if (ref.Exact || !ref.Body.empty())
                for (int k = 1; k <= db_->NumEntries() && !want; ++k)
                    if (RefNameMatches(ref, db_->GetEntry(k).Name)) want = k;
            Check(got >= 0 && got <= db_->NumEntries(), "FindEntry gave no entry number");
            // Patterns longer than the name field are left to the range check.
            if (got != want && RefCovers(p))
                Fail("FindEntry(" + Hex(p) + ") gave " + std::to_string(got) + ", a plain scan " +
                     std::to_string(want));
            break;
        }
        case opFindEntryFiltered: {
            const std::string p = Pattern();
            // The type is itUndefined or 0..11; a cfg of 255 accepts any CFg; the start is a
            // signed byte from -128 to 127.
            const int type = r_.U8() % 2 ? itUndefined : r_.U8() % 12;
            const int cfg = r_.U8() % 2 ? 255 : r_.U8();
            const int start = static_cast<int8_t>(r_.U8());
            const int got = db_->FindEntryFiltered(p, type, cfg, start);
            const TRefPattern ref = RefPattern(p);
            int want = 0;
            for (int k = std::max(start, 1); k <= db_->NumEntries() && !want; ++k) {
                const TGeoDBEntry e = db_->GetEntry(k);
                if ((cfg == 255 || e.CFg == cfg) && (type == itUndefined || e.ItemType == type) &&
                    (ref.Body.empty() || RefNameMatches(ref, e.Name)))
                    want = k;
            }
            // A hit must lie at or after the start; 0 means no hit.
            Check(got >= 0 && got <= db_->NumEntries() && (got == 0 || got >= start),
                  "FindEntryFiltered gave no entry number at or after the start");
            if (got != want && RefCovers(p))
                Fail("FindEntryFiltered(" + Hex(p) + ", " + std::to_string(type) + ", " +
                     std::to_string(cfg) + ", " + std::to_string(start) + ") gave " + std::to_string(got) +
                     ", a plain scan " + std::to_string(want));
            break;
        }
        case opItemIdLookups: {
            const int32_t id = PickItemId();
            const int n = db_->FindItemId(id);
            int want = 0, less = 0;
            for (int k = 1; k <= db_->NumEntries(); ++k) {
                const int32_t other = IdOf(k);
                if (other == id) want = k;
                if (other < id) ++less;
            }
            Check(n == want, "FindItemId disagrees with a plain scan");
            // The position is the count of smaller ids plus one: with ids 3, 7, 9, id 8 has
            // position 3.
            Check(db_->ItemIdIndexPos(id) == less + 1, "ItemIdIndexPos disagrees with a plain scan");
            // Any int16 place, out of range included, must still name an entry whose ItemId
            // matches.
            const int k = static_cast<int16_t>(r_.U16());
            const auto item = db_->ItemIdIndexItem(k);
            if (db_->NumEntries() > 0)
                Check(item.EntryNumber >= 1 && item.EntryNumber <= db_->NumEntries() &&
                          IdOf(item.EntryNumber) == item.ItemId,
                      "ItemIdIndexItem gave a wrong entry");
            break;
        }
        case opAddBlob: {
            const std::string name = Name();
            const TEntryFields fields = Fields(itBLOB);
            const TBlobHeader header = Header();
            const TBytes data = Data();
            TBytes expected(header.Bytes.begin(), header.Bytes.end());
            expected.insert(expected.end(), data.begin(), data.end());
            AddNew(info, name, {}, 0, fields, header, data, false, expected);
            break;
        }
        case opAddBlobFromFile: {
            const std::string name = Name();
            const TEntryFields fields = Fields(itBLOB);
            TBlobHeader header = Header();
            const TBytes data = Data();
            // One time in four the source file does not exist. The expected bytes include the
            // header with the source path, since it is set before they are built.
            const bool exists = r_.U8() % 4 != 0;
            const std::string source = exists ? "/src/blob" : "/src/missing";
            if (exists) fs_.SetContents(source, data);
            header.SetSourcePath(source);
            TBytes expected(header.Bytes.begin(), header.Bytes.end());
            expected.insert(expected.end(), data.begin(), data.end());
            AddNew(info, name, {}, 0, fields, header, data, true, expected);
            break;
        }
        case opAddPolygon: {
            static const uint8_t kTypes[] = {0, 2, 3, 4, 5, 6};
            const std::string name = Name();
            const uint8_t type = kTypes[r_.U8() % 6];
            const uint8_t attr = r_.U8();
            const TgdbPolygon poly = Polygon();
            const TEntryFields fields = Fields(type);
            AddNew(info, name, poly, attr, fields, {}, {}, false, EncodePolygon(poly));
            break;
        }
        case opAddOther: {
            const std::string name = Name();
            const uint8_t type = r_.U8() % 2 ? itTown : static_cast<uint8_t>(8 + r_.U8() % 248);
            const TEntryFields fields = Fields(type);
            const TBytes data = Data();  // ignored by these types
            AddNew(info, name, {}, 0, fields, Header(), data, false, std::nullopt);
            break;
        }
        case opUpdateData:
            Update(info);
            break;
        case opUpdateEntryRecord:
            UpdateRecord(info);
            break;
        case opDeleteEntry:
            Delete(info);
            break;
        case opWriteBlobHeader:
            WriteHeader(info);
            break;
        case opSetLazyWrite: {
            const bool value = r_.U8() % 2;
            info.Mutating = true;
            // Only switching LazyWrite off ends a batch; switching it on, or setting the same
            // value, does not.
            info.EndsBatch = db_->LazyWrite() && !value;
            db_->SetLazyWrite(value);
            Check(db_->LazyWrite() == value, "LazyWrite not set");
            break;
        }
        case opCompactData:
            info.Mutating = true;
            db_->CompactData();
            break;
        case opRebuildIndexes:
            info.Mutating = true;
            db_->RebuildIndexes();
            break;
        case opDumpToText:
            db_->DumpToText("/dump.txt");
            break;
        case opSetDescription: {
            const std::string text = Text(90);
            info.Mutating = true;
            db_->SetDescription(text);
            // The description must stay within three times kDescriptionStoredMax bytes.
            Check(db_->Description().size() <= 3 * kDescriptionStoredMax, "description too long");
            break;
        }
        case opSetRevision: {
            const auto value = static_cast<int32_t>(r_.U32());
            info.Mutating = true;
            db_->SetRevision(value);
            Check(db_->Revision() == value, "revision not set");
            break;
        }
        case opFailAt: {
            // The fault is placed 1 to 24 file-system mutations ahead, with one of four kinds.
            const uint64_t at = fs_.MutationCount() + 1 + r_.U8() % 24;
            fs_.FailAt(at, static_cast<TFaultKind>(r_.U8() % 4));
            break;
        }
        case opReopen:
            Reopen(info);
            break;
        default:
            break;
    }
}

// If LazyWrite was on and this operation ended the batch, everything changed in the batch becomes
// durable. After that, touched ids join the new batch if LazyWrite is still on, or become durable
// at once. Example: lazy on, add id 5 (batch {5}); then SetLazyWrite(0) makes 5 durable.
void TFuzzer::Succeeded(const TOpInfo& info, bool wasLazy) {
    if (!info.Mutating) return;
    if (info.EndsBatch && wasLazy) {
        for (int32_t id : batch_) durable_.CopyFrom(returned_, id);
        batch_.clear();
    }
    if (db_->LazyWrite()) {
        batch_.insert(info.Touched.begin(), info.Touched.end());
    } else {
        for (int32_t id : info.Touched) durable_.CopyFrom(returned_, id);
    }
}

// Touched ids become undetermined both now and after a power loss. If LazyWrite is now off, the
// batch ended without a clean close, and its ids move to pending_.
void TFuzzer::Failed(const TOpInfo& info, bool wasLazy) {
    if (!info.Mutating) return;
    anyFailure_ = true;
    for (int32_t id : info.Touched) {
        returned_.MakeUncertain(id);
        durable_.MakeUncertain(id);
    }
    if (wasLazy) batch_.insert(info.Touched.begin(), info.Touched.end());
    if (!db_->LazyWrite()) {
        // The batch did not end cleanly: its durability stays open.
        pending_.insert(batch_.begin(), batch_.end());
        batch_.clear();
    }
}

// Without power loss every returned operation must be visible, so returned_ is expected. With
// power loss only durable_ counts, and the batch and pending ids stay open as well. The entries of
// the crashing operation are uncertain either way.
void TFuzzer::RecoverFromCrash(const TOpInfo& info) {
    const bool powerLoss = r_.U8() % 2;
    if (kTrace) std::fprintf(stderr, "   recovering, power loss %d\n", powerLoss);
    db_.reset();  // the destructor meets the crash and must swallow it
    fs_.Recover(powerLoss);
    anyFailure_ = true;
    // The models are copied, so expect can be changed before it replaces them.
    TModel expect = powerLoss ? durable_ : returned_;
    std::set<int32_t> open = info.Touched;
    if (powerLoss) {
        open.insert(batch_.begin(), batch_.end());
        open.insert(pending_.begin(), pending_.end());
    }
    for (int32_t id : open) expect.MakeUncertain(id);
    if (!Attempt([&] { OpenDatabase(); }))
        Fail(powerLoss ? "database unreadable after a power loss" : "database unreadable after a crash");
    CheckState(expect);
    returned_ = expect;
    // After a power loss what is on disk is all that is durable, so the batch and pending sets
    // start empty.
    if (powerLoss) {
        durable_ = expect;
        batch_.clear();
        pending_.clear();
    } else {
        // Without power loss, nothing yet shows whether the crash's writes reached the disk; the
        // batch moves to pending_.
        for (int32_t id : info.Touched) durable_.MakeUncertain(id);
        pending_.insert(batch_.begin(), batch_.end());
        batch_.clear();
    }
}

void TFuzzer::Step(uint8_t op) {
    TOpInfo info;
    // Captured before the operation, since opSetLazyWrite may change it.
    const bool wasLazy = db_->LazyWrite();
    if (kTrace)
        std::fprintf(stderr, "op %s (entries %d, lazy %d, mutations %llu)\n", kOpNames[op], db_->NumEntries(),
                     wasLazy, static_cast<unsigned long long>(fs_.MutationCount()));
    const bool ok = Attempt([&] { RunOp(op, info); });
    if (fs_.Crashed()) {
        // A crashed file system must surface as an exception from the operation.
        Check(!ok, "operation returned although the file system crashed");
        RecoverFromCrash(info);
        return;
    }
    // Operations close the database only inside Reopen, which opens it again.
    if (!db_->IsOpen()) Fail("an operation closed the database");
    if (kTrace) {
        std::fprintf(stderr, "   %s; data file %llu bytes\n", ok ? "returned" : "failed",
                     static_cast<unsigned long long>(fs_.Stat(db_->DataFileName()).Size));
        for (int n = 1; n <= db_->NumEntries(); ++n)
            std::fprintf(stderr, "   %d: %s\n", n, Describe(db_->GetEntry(n)).c_str());
    }
    if (ok)
        Succeeded(info, wasLazy);
    else
        Failed(info, wasLazy);
    // The whole state is checked after every operation, so a finding points at the operation that
    // caused it.
    CheckState(returned_);
}

void TFuzzer::Run() {
    // The database files.
    uint16_t lengths[7];
    // All seven lengths are read before any contents.
    for (auto& len : lengths) len = r_.U16();
    for (int i = 0; i < 7; ++i) {
        if (lengths[i] == kAbsent) continue;
        const std::string bytes = r_.Bytes(lengths[i]);
        fs_.SetContents(kBase + std::string(kExtensions[i]), TBytes(bytes.begin(), bytes.end()));
    }
    // Damaged files may be refused, cleanly.
    if (!Attempt([&] { OpenDatabase(); })) {
        // db_ already exists here, since OpenDatabase creates it before opening, and a refused
        // database must leave it closed and empty.
        Check(!db_->IsOpen() && db_->NumEntries() == 0, "a refused database stays half open");
        return;
    }
    // The payloads as they lie in the data file, where they lie inside it
    // and behind the database header (which every AddData rewrites).
    const TBytes& data = fs_.Contents(db_->DataFileName());
    for (const auto& e : Entries()) {
        TExpected x{e, std::nullopt};
        const uint64_t len = PayloadLength(e);
        // A payload is taken from the raw file only when it starts past the header and ends inside
        // the file; otherwise it stays unknown.
        if (KindOf(e.ItemType) != TKind::None && e.BlobOffs >= static_cast<int32_t>(kHeaderSize) &&
            e.Size >= 0 && static_cast<uint64_t>(e.BlobOffs) + len <= data.size())
            x.Payload =
                TBytes(data.begin() + e.BlobOffs, data.begin() + static_cast<int64_t>(e.BlobOffs + len));
        returned_.Known[e.ItemId] = std::move(x);
    }
    // Everything in the starting files counts as durable.
    durable_ = returned_;
    CheckState(returned_);

    for (int i = 0; i < kMaxOps && !r_.Empty(); ++i) Step(r_.U8() % opCount);
    // The final reopen runs with faults off and checks that all entries survive closing and
    // opening.
    fs_.FailAt(0, TFaultKind::fkIoError);
    Step(opReopen);
}

// ---------------------------------------------------------------- seed corpus

// Operation streams for the seeds, in the layout that TFuzzer reads.
struct TOps {
    // Builds bytes in exactly the order TFuzzer reads them.
    TBytes Bytes;
    TOps& U8(uint8_t v) {
        Bytes.push_back(v);
        return *this;
    }
    // Little endian, as TReader::U16 reads it.
    TOps& U16(uint16_t v) { return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8)); }
    // A length byte, then the bytes. Name() reads the length modulo 80, so names up to 79 bytes
    // keep the stream in step.
    TOps& Text(std::string_view s) {
        U8(static_cast<uint8_t>(s.size()));
        Bytes.insert(Bytes.end(), s.begin(), s.end());
        return *this;
    }
    TOps& Zeros(size_t n) {
        Bytes.insert(Bytes.end(), n, 0);
        return *this;
    }
    // 15 zero bytes: CFg 1, DateTime 1, StateFlags 4, five floats 1 each, and Tag 4.
    static constexpr size_t kZeroFields = 15;  // Fields() of zero values
    TOps& AddBlob(std::string_view name, uint16_t size) {
        // After the zero fields, a 0 gives a header with no writes, then the length and the seed 7
        // for Data().
        return U8(opAddBlob).Text(name).Zeros(kZeroFields).U8(0).U16(size).U8(7);
    }
    TOps& AddPolygon(std::string_view name, uint8_t points) {
        // Type byte 1 selects kTypes[1], which is 2, then attribute 0. Each point uses 0xBF so the
        // next byte is scaled by 0.75, giving latitude 0.75k and longitude 2.25k. The fields
        // follow the polygon, as opAddPolygon reads them.
        U8(opAddPolygon).Text(name).U8(1).U8(0).U8(points);
        for (uint8_t k = 0; k < points; ++k) U8(0xC0 - 1).U8(k).U8(0xC0 - 1).U8(static_cast<uint8_t>(k * 3));
        return Zeros(kZeroFields);
    }
    // Entry byte n picks entry 1 + n % NumEntries, so 0 picks entry 1.
    TOps& Entry(TOp op, uint8_t n) { return U8(op).U8(n); }
};

// The seed files are made by the store itself on its own in-memory file system.
struct TSeedDB {
    TMemFileSystem fs;
    TGeoDB db{"GeoDB1", fs};
    TSeedDB() { db.SetDBName(kBase); }

    // Data byte i is 7i modulo 256.
    int Blob(const std::string& name, size_t size, int32_t tag) {
        TEntryFields f;
        f.Tag = tag;
        f.DateTime = 39000.25;
        f.LowLat = f.HighLat = 48.5f;
        f.LowLong = f.HighLong = 9.25f;
        TBlobHeader h;
        h.SetString(TBlobHeader::kSlot0, TBlobHeader::kSlot0Cap, "seed");
        TBytes data(size);
        for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 7);
        return db.AddData(name, {}, 0, f, h, data.data(), data.size(), false);
    }
    int Polygon(const std::string& name, uint8_t type, int points) {
        TgdbPolygon poly;
        for (int k = 0; k < points; ++k) poly.push_back({45.0f + k, 7.0f - 0.5f * k});
        TEntryFields f;
        f.ItemType = type;
        return db.AddData(name, poly, 1, f, {}, nullptr, 0, false);
    }
    int Town(const std::string& name) {
        TEntryFields f;
        f.ItemType = itTown;
        f.LowLat = f.HighLat = 10;
        f.LowLong = f.HighLong = 5;
        return db.AddData(name, {}, 0, f, {}, nullptr, 0, false);
    }

    // The framed input: the seven files, then the operations.
    TBytes Input(const TOps& ops, const std::set<int>& absent = {}) {
        // Closing first makes sure the files are complete before they are copied into the input.
        db.SetDBName("");
        TBytes head, body;
        for (int i = 0; i < 7; ++i) {
            const std::string file = kBase + std::string(kExtensions[i]);
            uint16_t len = kAbsent;
            if (!absent.count(i) && fs.Exists(file)) {
                const auto& bytes = fs.Contents(file);
                len = static_cast<uint16_t>(bytes.size());
                body.insert(body.end(), bytes.begin(), bytes.end());
            }
            // Each length is little endian; a file left out gets kAbsent.
            head.push_back(static_cast<uint8_t>(len));
            head.push_back(static_cast<uint8_t>(len >> 8));
        }
        head.insert(head.end(), body.begin(), body.end());
        head.insert(head.end(), ops.Bytes.begin(), ops.Bytes.end());
        return head;
    }
};

int MakeCorpus(const std::string& dir) {
    std::map<std::string, TBytes> seeds;
    {
        TSeedDB s;
        TOps ops;
        // Add a 40-byte BLOB, read it to a stream starting empty (length byte 0), get entry 1,
        // then reopen.
        ops.AddBlob("first.jpg", 40).Entry(opRetrieveStream, 0).U8(0).Entry(opGetEntry, 0).U8(opReopen);
        seeds["empty"] = s.Input(ops);
    }
    {
        TSeedDB s;
        s.Blob("photo.jpg", 100, 3);
        TOps ops;
        // Entry 1, variant 0 (exact size), extra byte 0.
        ops.Entry(opRetrieveMemory, 0).U8(0).U8(0);
        ops.Entry(opRetrieveFile, 0).U8(0);
        ops.Entry(opReadBlobHeader, 0);
        // One header write (count 1) into slot 2, the source path. It has 6 raw bytes: the length
        // 5 that Text writes, then "again".
        ops.Entry(opWriteBlobHeader, 0).U8(1).U8(2).U8(6).Text("again");
        ops.U8(opCompactData).U8(opReopen);
        seeds["one_blob"] = s.Input(ops);
    }
    {
        TSeedDB s;
        s.Polygon("Lake Constance", itLake, 5);
        TOps ops;
        ops.Entry(opReadPolygon, 0);
        // The mask selects LowLat and HighLong; byte 2 picks NAN from the float table for both.
        ops.Entry(opUpdateEntryRecord, 0).U16(128 | 1024).U8(2).U8(2);  // NaN keys
        ops.U8(opDumpToText).U8(opCompactData).U8(opRebuildIndexes);
        seeds["polygon"] = s.Input(ops);
    }
    auto several = [](TSeedDB& s) {
        s.Town("Townsville");
        s.Blob("Map.JPG", 16, 4);
        s.Polygon("route", 6, 3);
        s.Blob("map.jpg.bak", 8, 4);
    };
    {
        TSeedDB s;
        several(s);
        TOps ops;
        // Mode 2 builds '=' plus a name; byte 1 gives entry 1 + 1 % 4 = 2, "Map.JPG"; then slice
        // start and length 0.
        ops.U8(opFindEntry).U8(2).U8(1).U8(0).U8(0);  // "=" and the name of entry 2
        // Pattern mode 0 with an empty text, type 7, cfg 255 (any), and start 0.
        ops.U8(opFindEntryFiltered).U8(0).U8(0).U8(0).U8(7).U8(1).U8(0);
        // Id of entry 2, then index place 2.
        ops.U8(opItemIdLookups).U8(1).U16(2);
        // Delete entry 2, then turn entry 1 into a BLOB named "Map.JPG" with no header writes and
        // 20 data bytes from seed 1.
        ops.Entry(opDeleteEntry, 1).Entry(opUpdateData, 0).U8(0).Text("Map.JPG").U8(0).U16(20).U8(1);
        ops.Zeros(TOps::kZeroFields).U8(opCompactData).U8(opReopen);
        seeds["several"] = s.Input(ops);
    }
    {
        TSeedDB s;
        several(s);
        TOps ops;
        ops.U8(opSetLazyWrite).U8(1).Entry(opDeleteEntry, 0);
        ops.AddPolygon("border", 2).U8(opSetLazyWrite).U8(0);
        // A fault of kind 0 at the fourth mutation from now hits the BLOB add. The trailing 1 is
        // the byte RecoverFromCrash reads, and it chooses power loss.
        ops.U8(opFailAt).U8(3).U8(0).AddBlob("crash.jpg", 10).U8(1);  // crash, then power loss
        ops.Entry(opGetEntry, 0);
        seeds["lazy_crash"] = s.Input(ops);
    }
    {
        TSeedDB s;
        several(s);
        // Damaged indexes: one element short, two swapped.
        auto& i1 = s.fs.Contents(std::string(kBase) + ".kvlgi1");
        i1.resize(i1.size() - 8);
        auto& i0 = s.fs.Contents(std::string(kBase) + ".kvlgi0");
        std::swap_ranges(i0.begin(), i0.begin() + 8, i0.begin() + 8);
        TOps ops;
        // Id of entry 1, index place 1, then a reopen over the damaged indexes.
        ops.U8(opItemIdLookups).U8(0).U16(1).U8(opReopen);
        seeds["stale_index"] = s.Input(ops);
    }
    {
        TSeedDB s;
        s.Blob("a", 3, 1);
        s.Town("b");
        TOps ops;
        // A fault of kind 1 at the next mutation hits the deletion. The input holds only the first
        // two files.
        ops.U8(opFailAt).U8(0).U8(1).Entry(opDeleteEntry, 0).U8(opReopen);
        seeds["no_indexes"] = s.Input(ops, {2, 3, 4, 5, 6});
    }

    std::filesystem::create_directories(dir);
    // Any seed that cannot be written makes the result 1.
    for (const auto& [name, bytes] : seeds) {
        std::ofstream out(std::filesystem::path(dir) / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name.c_str());
            return 1;
        }
        std::printf("%s: %zu bytes\n", name.c_str(), bytes.size());
    }
    return 0;
}

}  // namespace

// Runs before fuzzing; with --make-corpus DIR it writes the seeds and exits with MakeCorpus's
// result.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i + 1 < *argc; ++i)
        if (std::strcmp((*argv)[i], "--make-corpus") == 0) std::exit(MakeCorpus((*argv)[i + 1]));
    return 0;
}

// Each input gets a new reader and fuzzer, with its own in-memory file system, so nothing carries
// over between inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TReader reader(data, size);
    TFuzzer fuzzer(reader);
    fuzzer.Run();
    return 0;
}
