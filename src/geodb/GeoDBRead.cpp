// Reading payloads, BLOB headers and polygons.
#include <algorithm>
#include <cstring>

#include "GeoDBInternal.h"
#include "KVL_GeoDB.h"

namespace velmora {

using namespace geodb_detail;

namespace {

constexpr const char* kInvalidFilenameMsg = "\": RetrieveBLOB: invalid filename.";
constexpr const char* kTooLargeMsg = "\": RetrieveBLOB: BLOB to be retrieved is larger than SizeOfBlobData.";

// Characters an entry name keeps in a file name; all others become '_'.
bool FileNameSafe(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    // std::strchr also matches the terminating NUL, so the c != 0 test keeps byte 0 out of the
    // set.
    return std::strchr("!#$%&'()-.@^_`{}~", c) != nullptr && c != 0;
}

}  // namespace

// Works byte by byte, so each byte of a multi-byte UTF-8 character becomes its own '_'. For
// example, "a/b" gives "a_b", and an empty name stays empty, which RetrieveBLOB then rejects.
std::string SafeEntryFileName(std::string_view name) {
    std::string safe(name);
    for (char& c : safe)
        if (!FileNameSafe(static_cast<unsigned char>(c))) c = '_';
    return safe;
}

// ---------------------------------------------------------------- reading payloads

void TGeoDB::CheckPayload(const TGeoDBEntry& e, uint64_t payloadBytes) {
    // Only a non-negative size can skip the checks; with nothing to read, the offset is not looked
    // at, so an entry with BlobOffs -1 and zero points passes, while a negative Size always
    // reaches the throw below.
    if (e.Size >= 0 && payloadBytes == 0) return;  // an empty polygon reads nothing
    // The checked range is BlobOffs up to BlobOffs + payloadBytes. A BLOB at offset 260 with 10
    // data bytes gives payloadBytes 1034 and needs a data file of at least 1294 bytes.
    const uint64_t size = DataFileSize();
    // A payload never overlaps the database header: writing there would
    // destroy the item counter.
    if (e.BlobOffs < static_cast<int32_t>(kHeaderSize) || e.Size < 0 ||
        static_cast<uint64_t>(e.BlobOffs) + payloadBytes > size)
        throw EInOutError(DataFileName(), "The payload of entry \"" + e.Name + "\" lies outside the data file's payloads");
}

// Streams the BLOB's data bytes to sink in pieces of at most kBlock bytes, starting behind the
// 1024-byte header, and reports progress after each piece; a Size of 0 never calls sink. Callers
// run CheckPayload first, since Size is cast to unsigned here.
void TGeoDB::CopyOut(const TGeoDBEntry& e, const std::function<void(const uint8_t*, size_t)>& sink) {
    auto& df = DataFile();
    const auto size = static_cast<uint64_t>(e.Size);
    // The buffer is no larger than the payload, so a small BLOB does not allocate a whole block.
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

// Clears the length bytes first, so on a false result (invalid n, not a BLOB, no offset) the
// header reads as five empty strings. It does not run CheckPayload itself, and a short read
// throws.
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

// Overwrites the 1024 header bytes in place; CheckPayload with just the header size keeps the
// write inside the data file and behind the database header.
bool TGeoDB::WriteBlobHeader(int n, const TBlobHeader& header) {
    if (!ValidEntry(n)) return false;
    const auto& e = entries_[n - 1];
    if (e.ItemType != itBLOB || e.BlobOffs < 0) return false;
    TOperation op(*this);
    CheckPayload(e, kBlobHeaderSize);
    auto& df = DataFile();
    df.Write(static_cast<uint64_t>(e.BlobOffs), header.Bytes.data(), kBlobHeaderSize);
    dataDirty_ = true;
    // Outside a batch (lazyWrite_ false), every write is flushed at once.
    if (!lazyWrite_) df.Sync();
    return true;
}

bool TGeoDB::RetrieveBLOB(int n, const std::string& fileName, TBlobHeader& header) {
    if (!IsOpen()) return false;
    // A number below 1 means the first entry, while a number past the count returns false rather
    // than being clamped.
    if (n < 1) n = 1;
    if (n > NumEntries() || entries_[n - 1].ItemType != itBLOB) return false;
    const TGeoDBEntry e = entries_[n - 1];
    TOperation op(*this);
    Event(0);
    CheckPayload(e, PayloadBytes(e));
    ReadBlobHeader(n, header);
    std::string target = fileName;
    // An empty name or one ending in '/' names a folder, so the entry's file-safe name is
    // appended: "out/" with an entry "map.png" gives "out/map.png".
    if (target.empty() || target.back() == '/') {
        const std::string safe = SafeEntryFileName(e.Name);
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

// Copies into a caller buffer of sizeOfBlobData bytes, and a buffer smaller than Size raises
// before any byte is copied. A missing or non-BLOB entry returns false with header untouched.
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

// Fills stream with the BLOB's data, leaving Position at its end. For an entry of another type,
// the stream is still resized to Size zero bytes, false is returned and header is not read.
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
        // Data is sized before the copy, so the memcpy below writes only into space the vector
        // already holds, with Position serving as the write cursor.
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

// Polygon payloads have no header: Size points of 8 bytes each sit at BlobOffs, each stored as
// latitude then longitude in little-endian floats.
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
        // Progress fires about 100 times. For 250 points step is 3 and events come at 3, 6, ...
        // points; below 100 points every point reports.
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

}  // namespace velmora
