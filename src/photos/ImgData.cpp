/*
 * Reads the metadata of JPEG and TIFF files, chosen by file extension, from an open file or from
 * bytes in memory; both paths reach Process through a TSource. For a JPEG, ScanJpeg collects the
 * marker segments up to the start of scan, remembers the EXIF, IPTC, comment and JFIF segments by
 * index, and hands the first early APP1 to DecodeExifSegment. For a TIFF, ReadTiff loads the head
 * of the file as one block. Both paths fill a TImageInfo through DirectoryDecoder, which walks
 * IFD0 and the directories it points to within fixed limits. Every run starts with Reset, and the
 * first error text set is the one kept.
 */
#include "ImgData.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <set>

#include "FileSystem.h"
#include "GeoDBTypes.h"
#include "OleDate.h"

namespace velmora {

// Random-access byte source. ReadAt returns how many bytes it copied, which is 0 at or past the
// end.
class TimgData::TSource {
public:
    virtual ~TSource() = default;
    // Reads up to n bytes at offset; fewer only at the end.
    virtual size_t ReadAt(uint64_t offset, uint8_t* dst, size_t n) = 0;
    virtual uint64_t Size() = 0;
};

namespace {

class SpanSource final : public TimgData::TSource {
public:
    explicit SpanSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    size_t ReadAt(uint64_t offset, uint8_t* dst, size_t n) override {
        if (offset >= bytes_.size()) return 0;
        // The count is at most n, so narrowing it back to size_t loses nothing.
        const size_t count = std::min<uint64_t>(n, bytes_.size() - offset);
        std::memcpy(dst, bytes_.data() + offset, count);
        return count;
    }
    uint64_t Size() override { return bytes_.size(); }

private:
    std::span<const uint8_t> bytes_;
};

// Holds only a reference, so the handle must outlive this source. ProcessFile keeps both in the
// same scope.
class HandleSource final : public TimgData::TSource {
public:
    explicit HandleSource(TFileHandle& handle) : handle_(handle) {}
    size_t ReadAt(uint64_t offset, uint8_t* dst, size_t n) override { return handle_.Read(offset, dst, n); }
    uint64_t Size() override { return handle_.Size(); }

private:
    TFileHandle& handle_;
};

// Sequential reading with a small cache, so that fill bytes between JPEG
// segments do not cost one file read each.
class Cursor {
public:
    // Reads forward from offset 0. ReadByte goes through a 4096-byte window, while Read goes
    // straight to the source.
    explicit Cursor(TimgData::TSource& source) : source_(source) {}

    bool ReadByte(uint8_t& b) {
        // The cache is refilled from the current position whenever that position falls outside the
        // cached window.
        if (pos_ < cacheStart_ || pos_ >= cacheStart_ + cache_.size()) {
            cache_.resize(kCacheSize);
            // Resizing to full size first gives ReadAt room to write. The second resize shrinks
            // the cache to what was actually read, so an empty result means end of data.
            cache_.resize(source_.ReadAt(pos_, cache_.data(), kCacheSize));
            cacheStart_ = pos_;
            if (cache_.empty()) return false;
        }
        b = cache_[size_t(pos_ - cacheStart_)];
        ++pos_;
        return true;
    }

    // Exactly n bytes; on a short read the position still moves past them.
    bool Read(uint8_t* dst, size_t n) {
        // A zero-length read touches no source and always succeeds.
        const size_t got = n == 0 ? 0 : source_.ReadAt(pos_, dst, n);
        pos_ += n;
        return got == n;
    }

private:
    static constexpr size_t kCacheSize = 4096;
    TimgData::TSource& source_;
    uint64_t pos_ = 0;
    uint64_t cacheStart_ = 0;
    std::vector<uint8_t> cache_;
};

// The directory part is cut off first, so a dot in a folder name is never taken for an extension.
// The result keeps the dot and is lower-cased, so "a/B.JPG" gives ".jpg"; a name without a dot
// gives an empty string.
std::string LowerExtension(std::string_view fileName) {
    const size_t slash = fileName.find_last_of("/\\");
    const std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = base.rfind('.');
    if (dot == std::string_view::npos) return {};
    return LowerAscii(base.substr(dot));
}

enum class FileKind { fkNone, fkJpeg, fkTiff };

// Decides by name alone and never looks at the content. ".nef" files are read as TIFF.
FileKind KindOf(std::string_view fileName) {
    const std::string ext = LowerExtension(fileName);
    if (ext == ".jpg" || ext == ".jpeg" || ext == ".jpe") return FileKind::fkJpeg;
    if (ext == ".tif" || ext == ".tiff" || ext == ".nef") return FileKind::fkTiff;
    return FileKind::fkNone;
}

// Bytes of one component of the TIFF types 1 to 12; 0 for unknown types.
uint32_t ComponentSize(uint16_t type) {
    // Indexed by TIFF type: 1 BYTE, 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL, 6 SBYTE, 7 UNDEFINED, 8
    // SSHORT, 9 SLONG, 10 SRATIONAL, 11 FLOAT, 12 DOUBLE.
    static constexpr std::array<uint8_t, 13> kSizes = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type < kSizes.size() ? kSizes[type] : 0;
}

// Caps the total number of directories decoded, so nested pointer tags cannot multiply the work.
constexpr int kMaxDirectories = 32;
// Caps the nesting depth; IFD0 has depth 0.
constexpr int kMaxDepth = 6;
constexpr uint32_t kMaxShownNumbers = 16;  // components shown of a numeric value
constexpr uint32_t kMaxShownBytes = 64;    // bytes shown of an undefined value

// Gives names for the dump text only. GPS tags have their own table. Interop tags other than 1 and
// 2 fall through to the general table, and anything unlisted is "Unknown".
std::string_view TagName(uint16_t tag, TDirectoryKind kind) {
    if (kind == dkGPS) {
        switch (tag) {
            case 0x0000:
                return "GPSVersionID";
            case 0x0001:
                return "GPSLatitudeRef";
            case 0x0002:
                return "GPSLatitude";
            case 0x0003:
                return "GPSLongitudeRef";
            case 0x0004:
                return "GPSLongitude";
            case 0x0005:
                return "GPSAltitudeRef";
            case 0x0006:
                return "GPSAltitude";
            case 0x0007:
                return "GPSTimeStamp";
            case 0x0012:
                return "GPSMapDatum";
            case 0x001D:
                return "GPSDateStamp";
            default:
                return "Unknown";
        }
    }
    if (kind == dkInterop) {
        switch (tag) {
            case 0x0001:
                return "InteropIndex";
            case 0x0002:
                return "InteropVersion";
            default:
                break;
        }
    }
    switch (tag) {
        case 0x00FE:
            return "NewSubfileType";
        case 0x0100:
            return "ImageWidth";
        case 0x0101:
            return "ImageLength";
        case 0x0102:
            return "BitsPerSample";
        case 0x0103:
            return "Compression";
        case 0x0106:
            return "PhotometricInterpretation";
        case 0x010E:
            return "ImageDescription";
        case 0x010F:
            return "Make";
        case 0x0110:
            return "Model";
        case 0x0111:
            return "StripOffsets";
        case 0x0112:
            return "Orientation";
        case 0x0115:
            return "SamplesPerPixel";
        case 0x0116:
            return "RowsPerStrip";
        case 0x0117:
            return "StripByteCounts";
        case 0x011A:
            return "XResolution";
        case 0x011B:
            return "YResolution";
        case 0x011C:
            return "PlanarConfiguration";
        case 0x0128:
            return "ResolutionUnit";
        case 0x0131:
            return "Software";
        case 0x0132:
            return "DateTime";
        case 0x013B:
            return "Artist";
        case 0x014A:
            return "SubIFDs";
        case 0x0201:
            return "JPEGInterchangeFormat";
        case 0x0202:
            return "JPEGInterchangeFormatLength";
        case 0x0213:
            return "YCbCrPositioning";
        case 0x8298:
            return "Copyright";
        case 0x829A:
            return "ExposureTime";
        case 0x829D:
            return "FNumber";
        case 0x8769:
            return "ExifOffset";
        case 0x8822:
            return "ExposureProgram";
        case 0x8825:
            return "GPSInfo";
        case 0x8827:
            return "ISOSpeedRatings";
        case 0x9000:
            return "ExifVersion";
        case 0x9003:
            return "DateTimeOriginal";
        case 0x9004:
            return "DateTimeDigitized";
        case 0x9101:
            return "ComponentsConfiguration";
        case 0x9201:
            return "ShutterSpeedValue";
        case 0x9202:
            return "ApertureValue";
        case 0x9204:
            return "ExposureBiasValue";
        case 0x9207:
            return "MeteringMode";
        case 0x9209:
            return "Flash";
        case 0x920A:
            return "FocalLength";
        case 0x927C:
            return "MakerNote";
        case 0x9286:
            return "UserComment";
        case 0xA000:
            return "FlashPixVersion";
        case 0xA001:
            return "ColorSpace";
        case 0xA002:
            return "ExifImageWidth";
        case 0xA003:
            return "ExifImageHeight";
        case 0xA005:
            return "InteroperabilityOffset";
        case 0xA405:
            return "FocalLengthIn35mmFilm";
        default:
            return "Unknown";
    }
}

// Decodes the directories of one TIFF structure; every read is checked
// against the block.
class DirectoryDecoder {
public:
    // Writes straight into info_, which must outlive the decoder. listMode decides whether the
    // dump text and the tag list are filled.
    DirectoryDecoder(TImageInfo& info, int listMode) : info_(info), listMode_(listMode) {}

    // Stops on too much depth, too many directories, or an offset already seen, so offsets that
    // point back cannot loop. The offset counts as visited, and the directory as decoded, before
    // the bounds checks.
    void Directory(uint64_t offset, TDirectoryKind kind, int depth) {
        if (depth > kMaxDepth || directories_ >= kMaxDirectories || !visited_.insert(offset).second) return;
        ++directories_;
        const std::vector<uint8_t>& raw = info_.Raw;
        // An offset past the block, or too little room for the two-byte entry count, records
        // damage and reads nothing more.
        if (offset > raw.size() || raw.size() - offset < 2) return Damage();
        const uint32_t count = U16(offset);
        // The whole entry table must fit before any entry is read; for example, 3 entries need 2 +
        // 36 = 38 bytes. The 64-bit arithmetic keeps 12 * count from overflowing.
        if (2 + 12 * uint64_t(count) > raw.size() - offset) return Damage();
        for (uint32_t i = 0; i < count; ++i) Entry(offset + 2 + 12 * uint64_t(i), kind, depth);
    }

    // The first damage message met, or empty when there is none.
    std::string error;

private:
    // Reads 2 bytes at `at` with no bounds check; callers have already checked the range.
    // MotorolaOrder means big-endian.
    uint16_t U16(uint64_t at) const {
        const uint8_t* p = info_.Raw.data() + at;
        return info_.MotorolaOrder ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
    }
    uint32_t U32(uint64_t at) const {
        const uint8_t* p = info_.Raw.data() + at;
        return info_.MotorolaOrder ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                                   : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    // Joins two 32-bit halves; which one is high depends on the byte order.
    uint64_t U64(uint64_t at) const {
        const uint64_t a = U32(at), b = U32(at + 4);
        return info_.MotorolaOrder ? a << 32 | b : b << 32 | a;
    }

    // Only the first damage is reported.
    void Damage() {
        if (error.empty()) error = kExifErrDirectory;
    }

    // Component i of an integer type as an unsigned number (signed types
    // keep their bit pattern); 0 for other types.
    uint32_t Unsigned(uint16_t type, uint64_t value, uint32_t i) const {
        // `value` is an offset into Raw. Types 1, 6 and 7 are one byte wide, 3 and 8 two bytes,
        // and 4 and 9 four. Entry has checked that the value lies inside Raw, and callers keep i
        // below the component count.
        switch (type) {
            case 1:
            case 6:
            case 7:
                return info_.Raw[value + i];
            case 3:
            case 8:
                return U16(value + 2 * uint64_t(i));
            case 4:
            case 9:
                return U32(value + 4 * uint64_t(i));
            default:
                return 0;
        }
    }

    // Writes at most 16 components, separated by commas, and adds ",..." when there are more. Raw
    // text and formatted text differ only for rationals: 1/250 is raw "1/250" and formatted
    // "0.004", and a zero denominator leaves the formatted text equal to the raw one.
    void Numbers(uint16_t type, uint64_t value, uint32_t components, std::string& raw,
                 std::string& formatted) const {
        const uint32_t shown = std::min(components, kMaxShownNumbers);
        char buf[64];
        for (uint32_t i = 0; i < shown; ++i) {
            std::string r, f;
            switch (type) {
                case 1:
                case 3:
                case 4:
                    r = std::to_string(Unsigned(type, value, i));
                    break;
                case 6:
                    r = std::to_string(int8_t(Unsigned(type, value, i)));
                    break;
                case 8:
                    r = std::to_string(int16_t(Unsigned(type, value, i)));
                    break;
                case 9:
                    r = std::to_string(int32_t(Unsigned(type, value, i)));
                    break;
                case 5:
                case 10: {
                    const uint64_t at = value + 8 * uint64_t(i);
                    const uint32_t n = U32(at), d = U32(at + 4);
                    // For SRATIONAL the same bits are read as signed numbers, so 0xFFFFFFFF shows
                    // as -1.
                    const double num = type == 5 ? double(n) : double(int32_t(n));
                    const double den = type == 5 ? double(d) : double(int32_t(d));
                    r = (type == 5 ? std::to_string(n) : std::to_string(int32_t(n))) + "/" +
                        (type == 5 ? std::to_string(d) : std::to_string(int32_t(d)));
                    if (d != 0) {
                        std::snprintf(buf, sizeof buf, "%.6g", num / den);
                        f = buf;
                    }
                    break;
                }
                case 11:
                    std::snprintf(buf, sizeof buf, "%g",
                                  double(std::bit_cast<float>(U32(value + 4 * uint64_t(i)))));
                    r = buf;
                    break;
                case 12:
                    std::snprintf(buf, sizeof buf, "%g", std::bit_cast<double>(U64(value + 8 * uint64_t(i))));
                    r = buf;
                    break;
                // Types 2 and 7 are handled in Entry. Unknown types never get here, because their
                // size is 0.
                default:
                    break;
            }
            if (f.empty()) f = r;
            if (i > 0) {
                raw += ',';
                formatted += ',';
            }
            raw += r;
            formatted += f;
        }
        if (shown < components) {
            raw += ",...";
            formatted += ",...";
        }
    }

    // One 12-byte entry holds tag, type, component count and a value field. A value of at most 4
    // bytes is stored inline at at+8; a larger one is found at the offset in that field, counted
    // from the start of Raw. So two SHORTs sit inline, while one RATIONAL of 8 bytes is reached by
    // offset.
    void Entry(uint64_t at, TDirectoryKind kind, int depth) {
        const uint16_t tag = U16(at);
        const uint16_t type = U16(at + 2);
        const uint32_t components = U32(at + 4);
        // A 64-bit product, so a count near 2^32 times 8 cannot overflow.
        const uint64_t size = uint64_t(components) * ComponentSize(type);
        // An unknown type or a zero count gives size 0, and such entries are skipped without
        // counting as damage.
        if (size == 0) return;
        const uint64_t value = size <= 4 ? at + 8 : U32(at + 8);
        // A value outside the block (often a maker note cut off by an editor)
        // is unusable, but the rest of the directory may still be sound.
        if (value > info_.Raw.size() || size > info_.Raw.size() - value) return;

        TTagEntry e;
        e.Tag = tag;
        e.Kind = kind;
        e.Type = type;
        e.Size = uint32_t(size);
        e.Start = uint32_t(value);
        const char* bytes = reinterpret_cast<const char*>(info_.Raw.data() + value);
        if (type == 2) {
            // The text ends at its terminating zero; a camera that leaves it
            // out loses no character.
            const std::string_view text(bytes, size);
            // Cut at the first zero inside the stated size, so trailing zeros and anything after
            // them are dropped.
            e.RawValue = DecodeText(text.substr(0, text.find('\0')));
            e.Value = e.RawValue;
        } else if (type == 7) {
            // UNDEFINED bytes are shown quoted. Printable ASCII is kept, except quote and
            // backslash, which are escaped as \xNN like all other bytes. After 64 bytes the text
            // ends with "...". ExifVersion's four bytes thus become six characters, quotes
            // included.
            const uint32_t shown = uint32_t(std::min<uint64_t>(size, kMaxShownBytes));
            std::string text = "\"";
            for (uint32_t i = 0; i < shown; ++i) {
                const unsigned char c = static_cast<unsigned char>(bytes[i]);
                if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
                    text += char(c);
                } else {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02X", c);
                    text += hex;
                }
            }
            text += shown < size ? "...\"" : "\"";
            e.RawValue = text;
            e.Value = text;
        } else {
            Numbers(type, value, components, e.RawValue, e.Value);
        }

        // Entries in a GPS directory never set the info fields.
        if (kind != dkGPS) Act(e, components);
        // Each line reads like `tag[$0112]: Orientation = 1 [size: 2] [start: N]`, with the start
        // counted within Raw.
        if (listMode_ == kListDump || listMode_ == kListAll) {
            char head[16];
            std::snprintf(head, sizeof head, "tag[$%04X]: ", unsigned(tag));
            info_.Dump += head;
            info_.Dump += TagName(tag, kind);
            info_.Dump += " = " + e.Value + " [size: " + std::to_string(e.Size) +
                          "] [start: " + std::to_string(e.Start) + "]\n";
        }
        const bool list = listMode_ == kListTags || listMode_ == kListAll;
        if (list) info_.Tags.push_back(e);
        // The pointer tag is recorded before the directory it points to is decoded, so nested
        // entries appear after it in Dump and Tags.
        Follow(e, components, depth);
    }

    // Copies chosen values into info_, with text cut to fixed lengths. Width and height come from
    // either ImageWidth or ExifImageWidth, and the entry met last wins. Numbers count only as
    // SHORT or LONG and are masked to 31 bits, so the int never goes negative.
    void Act(const TTagEntry& e, uint32_t components) {
        auto cut = [](const std::string& text, size_t n) { return std::string(CutUtf8(text, n)); };
        const bool integer = e.Type == 3 || e.Type == 4;
        switch (e.Tag) {
            case 0x0132:
                dateTime_ = cut(e.Value, 20);
                // Offsets are positions in Raw, that is, counted from the TIFF header.
                info_.DateTimeOffset = e.Start;
                break;
            case 0x9003:
                dateTimeOriginal_ = cut(e.Value, 20);
                hasOriginal_ = true;
                info_.DateTimeOriginalOffset = e.Start;
                break;
            case 0x9004:
                info_.DateTimeDigitizedOffset = e.Start;
                break;
            case 0x010F:
                info_.CameraMake = cut(e.Value, 32);
                break;
            case 0x0110:
                info_.CameraModel = cut(e.Value, 40);
                break;
            case 0x9000:
                info_.ExifVersion = cut(e.Value, 6);
                break;
            case 0x0100:
            case 0xA002:
                if (integer && components > 0) info_.Width = int(Unsigned(e.Type, e.Start, 0) & 0x7FFFFFFF);
                break;
            case 0x0101:
            case 0xA003:
                if (integer && components > 0) info_.Height = int(Unsigned(e.Type, e.Start, 0) & 0x7FFFFFFF);
                break;
            case 0x0103:
                if (integer && components > 0)
                    info_.Compression = int(Unsigned(e.Type, e.Start, 0) & 0x7FFFFFFF);
                break;
            default:
                break;
        }
    }

    // Only SHORT or LONG pointer tags outside GPS directories are followed, and each component is
    // taken as a directory offset in Raw. A GPS directory is never searched for further pointers.
    void Follow(const TTagEntry& e, uint32_t components, int depth) {
        if (e.Kind == dkGPS || !(e.Type == 3 || e.Type == 4)) return;
        TDirectoryKind sub;
        switch (e.Tag) {
            case 0x8769:
                sub = dkExif;
                break;
            case 0xA005:
                sub = dkInterop;
                break;
            case 0x014A:
                sub = dkSubIFD;
                break;
            case 0x8825:
                sub = dkGPS;
                break;
            default:
                return;
        }
        // SubIFDs may list several directories; the others point at one.
        const uint32_t n = e.Tag == 0x014A ? components : 1;
        // The loop also stops once the directory limit is reached, so a SubIFDs list with many
        // components is cut short.
        for (uint32_t i = 0; i < n && directories_ < kMaxDirectories; ++i) {
            Directory(Unsigned(e.Type, e.Start, i), sub, depth + 1);
        }
    }

public:
    // The capture time: DateTimeOriginal wins over DateTime whatever the
    // order in which the directories were met.
    std::string CaptureTime() const { return hasOriginal_ ? dateTimeOriginal_ : dateTime_; }

private:
    TImageInfo& info_;
    int listMode_;
    int directories_ = 0;
    // Directory offsets already decoded, so each one is read at most once.
    std::set<uint64_t> visited_;
    std::string dateTime_, dateTimeOriginal_;
    // Tells an empty DateTimeOriginal apart from a missing one, so an empty original still wins
    // over DateTime.
    bool hasOriginal_ = false;
};

}  // namespace

// IFD0 is an offset into Raw. DateTime is set from the decoder even when it is empty. The returned
// text is the first damage message, or empty.
std::string TImageInfo::Decode(uint32_t ifd0, int listMode) {
    DirectoryDecoder decoder(*this, listMode);
    decoder.Directory(ifd0, dkIFD0, 0);
    DateTime = decoder.CaptureTime();
    return decoder.error;
}

TimgData::TimgData(int listMode) : listMode_(listMode) {}

TimgData::~TimgData() = default;

// Clears every per-file field, so one object can read file after file. Both ProcessFile and
// ProcessBytes call it first.
void TimgData::Reset() {
    fileName_.clear();
    fileDateTime_ = 0;
    fileSize_ = 0;
    errorText_.clear();
    segments_.clear();
    // -1 means no such segment was kept.
    exifSeg_ = iptcSeg_ = commentSeg_ = jfifSeg_ = -1;
    imageInfo_.reset();
    iptcData_.reset();
    motorolaOrder_ = false;
    hasExif_ = false;
}

// The first text wins, so Process's closing SetError(kExifErrNone) only takes effect when nothing
// earlier set an error.
void TimgData::SetError(std::string_view text) {
    if (errorText_.empty()) errorText_ = text;
}

bool TimgData::ProcessFile(const std::string& fileName) {
    return ProcessFile(fileName, DefaultFileSystem());
}

// A missing file returns false with no name, date or error set. An existing file has its date and
// size recorded before the extension check, so an unsupported file still reports them. Any
// exception replaces the error text with kExifErrConstruction.
bool TimgData::ProcessFile(const std::string& fileName, TFileSystem& fs) {
    Reset();
    try {
        if (!fs.Exists(fileName)) return false;
        const TFileInfo stat = fs.Stat(fileName);
        fileName_ = fileName;
        fileDateTime_ = UnixToOleLocal(stat.ModTime);
        fileSize_ = int64_t(stat.Size);
        if (KindOf(fileName) == FileKind::fkNone) {
            errorText_ = kExifErrNotExif;
            return false;
        }
        const std::unique_ptr<TFileHandle> handle = fs.Open(fileName, TOpenMode::omRead);
        // The source refers to *handle, which stays open until Process returns.
        HandleSource source(*handle);
        return Process(fileName, source);
    } catch (...) {
        errorText_ = kExifErrConstruction;
        return false;
    }
}

// There is no file date here. The name is still needed, because the file kind is decided by its
// extension.
bool TimgData::ProcessBytes(std::string_view fileName, std::span<const uint8_t> bytes) {
    Reset();
    try {
        fileName_ = fileName;
        fileSize_ = int64_t(bytes.size());
        SpanSource source(bytes);
        return Process(fileName, source);
    } catch (...) {
        errorText_ = kExifErrConstruction;
        return false;
    }
}

// A name that is neither JPEG nor TIFF reaches the error branch.
bool TimgData::Process(std::string_view fileName, TSource& source) {
    bool ok = false;
    switch (KindOf(fileName)) {
        case FileKind::fkJpeg:
            ok = ScanJpeg(source);
            break;
        case FileKind::fkTiff:
            ok = ReadTiff(source);
            break;
        case FileKind::fkNone:
            break;
    }
    if (!ok) {
        SetError(kExifErrNotExif);
        return false;
    }
    SetError(kExifErrNone);
    return true;
}

// Reads segments from SOI until SOS, EOI, end of data or kImgMaxSegments. Returns whether an EXIF,
// IPTC or comment segment was kept, even when decoding it reported damage.
bool TimgData::ScanJpeg(TSource& source) {
    Cursor cursor(source);
    uint8_t soi[2];
    if (!cursor.Read(soi, 2) || soi[0] != 0xFF || soi[1] != 0xD8) return false;

    int read = 0;
    bool found = false;
    while (read < kImgMaxSegments) {
        uint8_t marker = 0xFF;
        do {
            // Any number of 0xFF fill bytes may come before a marker. Running out of data ends the
            // scan with what was found so far.
            if (!cursor.ReadByte(marker)) return found;
        } while (marker == 0xFF);
        if (marker == 0xD9 || marker == 0xDA) break;

        uint8_t lengthBytes[2];
        if (!cursor.Read(lengthBytes, 2)) break;
        const uint16_t length = uint16_t(lengthBytes[0] << 8 | lengthBytes[1]);
        // The length counts its own two bytes; less cannot be followed.
        if (length < 2) break;
        ++read;
        TJpegSegment segment;
        segment.Marker = marker;
        segment.Length = length;
        // The length is a uint16 of at least 2, so a body holds 0 to 65533 bytes.
        segment.Data.resize(length - 2u);
        // Read moves past the body even on a short read, so the scan stays in step with the stated
        // lengths.
        const bool complete = cursor.Read(segment.Data.data(), segment.Data.size());
        // `read` already counts this segment. Once five segments are read and none of the earlier
        // four held metadata, the scan stops and the fifth is dropped without being examined.
        if (read >= 5 && !found) break;
        // A truncated body is not kept; the following reads then run at or past the end of data.
        if (!complete) continue;

        // The index is taken before the push, so it is the position this segment will have.
        const int index = int(segments_.size());
        switch (marker) {
            case 0xE0:
                segments_.push_back(std::move(segment));
                jfifSeg_ = index;
                break;
            case 0xE1:
                // Only the first APP1 among the first five segments is kept and decoded. Any other
                // APP1 is not stored in segments_ at all.
                if (!hasExif_ && read <= 5) {
                    segments_.push_back(std::move(segment));
                    exifSeg_ = index;
                    hasExif_ = true;
                    DecodeExifSegment(segments_.back());
                }
                break;
            case 0xED:
                segments_.push_back(std::move(segment));
                if (iptcSeg_ < 0) {
                    iptcSeg_ = index;
                    // Only the first APP13 sets iptcSeg_ and creates the IPTC reader; later ones
                    // are stored as plain segments.
                    iptcData_ = std::make_unique<TIPTCdata>(this);
                }
                break;
            case 0xFE:
                segments_.push_back(std::move(segment));
                // Every comment segment is kept, and the index points at the last one.
                commentSeg_ = index;
                break;
            default:
                segments_.push_back(std::move(segment));
                break;
        }
        // Recomputed after every segment; the five-segment cutoff above depends on it.
        found = hasExif_ || iptcSeg_ >= 0 || commentSeg_ >= 0;
    }
    return found;
}

// imageInfo_ is created before any check, so a bad header still leaves an empty TImageInfo behind.
// Only "Exif" and a zero are compared; byte 5 is not checked. Raw starts at the TIFF header, which
// makes every directory offset relative to Raw.
void TimgData::DecodeExifSegment(const TJpegSegment& segment) {
    imageInfo_ = std::make_unique<TImageInfo>();
    const std::vector<uint8_t>& data = segment.Data;
    static constexpr uint8_t kExifHeader[5] = {'E', 'x', 'i', 'f', 0};
    if (data.size() < 6 || std::memcmp(data.data(), kExifHeader, 5) != 0) return SetError(kExifErrHeader);
    if (data.size() < 8) return SetError(kExifErrAlignment);
    const bool intel = data[6] == 'I' && data[7] == 'I';
    const bool motorola = data[6] == 'M' && data[7] == 'M';
    if (!intel && !motorola) return SetError(kExifErrAlignment);
    motorolaOrder_ = motorola;
    TImageInfo& info = *imageInfo_;
    info.MotorolaOrder = motorola;
    info.Raw.assign(data.begin() + 6, data.end());
    // Eight bytes hold the byte-order mark, two more bytes and the IFD0 offset at byte 4.
    if (info.Raw.size() < 8) return SetError(kExifErrDirectory);
    const uint8_t* p = info.Raw.data() + 4;
    uint32_t ifd0 = motorola ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                             : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    // An IFD0 offset of 0 is read as 8, the first byte after the header.
    if (ifd0 == 0) ifd0 = 8;
    const std::string error = info.Decode(ifd0, listMode_);
    if (!error.empty()) SetError(error);
}

bool TimgData::ReadTiff(TSource& source) {
    // Reads at most 8 + kTiffReadLimit bytes from the start of the file. Directories or values
    // beyond that fall outside the block and are treated as damage or skipped.
    std::vector<uint8_t> raw(size_t(std::min<uint64_t>(source.Size(), 8 + kTiffReadLimit)));
    // Shrinks the buffer to the bytes actually read.
    raw.resize(source.ReadAt(0, raw.data(), raw.size()));
    if (raw.size() < 2) return false;
    const bool intel = raw[0] == 'I' && raw[1] == 'I';
    const bool motorola = raw[0] == 'M' && raw[1] == 'M';
    if (!intel && !motorola) return false;
    motorolaOrder_ = motorola;
    // From this point the file counts as processed, and the result is true even when the
    // directories are damaged or missing.
    hasExif_ = true;
    imageInfo_ = std::make_unique<TImageInfo>();
    TImageInfo& info = *imageInfo_;
    info.MotorolaOrder = motorola;
    info.Raw = std::move(raw);
    if (info.Raw.size() < 8) {
        SetError(kExifErrDirectory);
        return true;
    }
    // IFD0 is where the header says: writers that put it behind the image
    // data are common, and reading the bytes behind the header as a
    // directory would give garbage there.
    const uint8_t* p = info.Raw.data() + 4;
    uint32_t ifd0 = motorola ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                             : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    if (ifd0 == 0) ifd0 = 8;
    const std::string error = info.Decode(ifd0, listMode_);
    if (!error.empty()) SetError(error);
    return true;
}

}  // namespace velmora
