#pragma once
// Reader of the metadata blocks that cameras embed in photo files. The
// application takes one value from it: the capture time stored in the EXIF
// block, as the raw text "yyyy:MM:dd HH:mm:ss".
//
// JPEG files (".jpg", ".jpeg", ".jpe"): the segments behind the start-of-image
// marker are read one by one, at most 20 of them, up to the start of scan.
//   - Only the first APP1 segment is a candidate for the EXIF block, and only
//     when it is among the first five segments; it is decoded at once. An APP1
//     that does not start with "Exif\0" still counts as the EXIF block (with
//     an empty date-time and the error text "Incorrect Exif header").
//   - When five segments have been read without an EXIF, IPTC (APP13) or
//     comment segment among them, the scan stops: an EXIF block in fifth place
//     or later only counts when an IPTC or comment segment came before it.
//   - A segment cut short by the end of the file is dropped.
// TIFF files (".tif", ".tiff", ".nef"): the first 8 + 256000 bytes are the
// TIFF structure; the directories are decoded from the header's IFD0 offset.
//
// Directories (TIFF 6.0 layout, "II" little-endian or "MM" big-endian) are
// decoded with their EXIF, interoperability, GPS and sub-directories. Every
// offset is checked against the block: a directory that does not fit gives
// "Illegally sized directory" and ends only that directory; an entry whose
// value lies outside the block is skipped; a directory reached twice (cyclic
// pointers), more than 32 directories or nesting deeper than 6 are ignored.
//
// Date-time: DateTimeOriginal (0x9003) when the block holds one, else
// DateTime (0x0132), wherever they stand in the directories; DateTimeDigitized
// (0x9004) never. An ASCII value ends at its first zero byte.
//
// Error texts after a call: "<none>" on success; "Not an EXIF file" for an
// unsupported kind or a file without a usable segment; "Incorrect Exif
// header", "Invalid Exif alignment marker" or "Illegally sized directory" for
// a damaged block (the call may still return true); "Illegal Exif
// construction" when reading raised; empty for a missing file.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TFileSystem;
class TimgData;

inline constexpr int kImgMaxSegments = 20;
inline constexpr size_t kTiffReadLimit = 256000;  // bytes behind the TIFF file's header

// List modes of TimgData.
inline constexpr int kListDump = 2;   // readable text dump of every tag
inline constexpr int kListTags = 4;   // list of tag entries
inline constexpr int kListAll = 255;  // both

inline constexpr std::string_view kExifErrNone = "<none>";
inline constexpr std::string_view kExifErrNotExif = "Not an EXIF file";
inline constexpr std::string_view kExifErrHeader = "Incorrect Exif header";
inline constexpr std::string_view kExifErrAlignment = "Invalid Exif alignment marker";
inline constexpr std::string_view kExifErrDirectory = "Illegally sized directory";
inline constexpr std::string_view kExifErrConstruction = "Illegal Exif construction";

// The directory a tag came from.
enum TDirectoryKind { dkIFD0, dkExif, dkInterop, dkSubIFD, dkGPS };

struct TTagEntry {
    uint16_t Tag = 0;
    TDirectoryKind Kind = dkIFD0;
    uint16_t Type = 0;     // TIFF type 1 to 12
    std::string RawValue;  // numbers as stored (rationals "n/d"); long values end in "..."
    std::string Value;     // formatted (rationals as decimals)
    uint32_t Size = 0;     // bytes of the value
    uint32_t Start = 0;    // offset of the value in TImageInfo::Raw
};

// One raw JPEG segment: marker byte, length as stored (counting its own two
// bytes) and the bytes behind the length field.
struct TJpegSegment {
    uint8_t Marker = 0;
    uint16_t Length = 0;
    std::vector<uint8_t> Data;
};

// The decoded EXIF block of one file. Offsets count from the first byte of
// the TIFF header, which is Raw[0].
class TImageInfo {
public:
    std::vector<uint8_t> Raw;    // the TIFF structure
    bool MotorolaOrder = false;  // true for "MM"

    // Cut to 6, 32, 40 and 20 bytes (never inside a UTF-8 character).
    std::string ExifVersion, CameraMake, CameraModel, DateTime;
    int Width = 0, Height = 0, Compression = 0;
    // Offsets of the values in Raw; -1 when absent.
    int64_t DateTimeOffset = -1, DateTimeOriginalOffset = -1, DateTimeDigitizedOffset = -1;

    std::vector<TTagEntry> Tags;  // list modes 4 and 255
    std::string Dump;             // list modes 2 and 255, one line per tag

    // Decodes the directories from IFD0 at `ifd0` (offset in Raw). Returns
    // the error text of the first damage found, empty when none.
    std::string Decode(uint32_t ifd0, int listMode);
};

// The IPTC (APP13) segment; its datasets are not decoded.
class TIPTCdata {
public:
    explicit TIPTCdata(const TimgData* owner) : Owner(owner) {}
    const TimgData* Owner;
    int TagCount = 0;
};

class TimgData {
public:
    explicit TimgData(int listMode = kListAll);
    ~TimgData();
    TimgData(const TimgData&) = delete;
    TimgData& operator=(const TimgData&) = delete;

    // Reads one file. True when it could be read and held an EXIF, IPTC or
    // comment segment (TIFF files: a valid byte-order mark). Never raises.
    bool ProcessFile(const std::string& fileName);
    bool ProcessFile(const std::string& fileName, TFileSystem& fs);
    // The same on bytes in memory; the kind comes from the name's extension,
    // the file date is 0 and the size that of the bytes.
    bool ProcessBytes(std::string_view fileName, std::span<const uint8_t> bytes);

    // Clears everything a previous call left.
    void Reset();

    // True when an EXIF block was accepted (a TIFF file with a valid
    // byte-order mark is one), even a damaged one with an empty date-time.
    bool HasExif() const { return hasExif_; }
    bool HasIPTC() const { return iptcSeg_ >= 0; }
    bool HasComment() const { return commentSeg_ >= 0; }

    // Null when the last file had no EXIF block (or IPTC segment).
    const TImageInfo* ImageInfo() const { return imageInfo_.get(); }
    const TIPTCdata* IPTCdata() const { return iptcData_.get(); }
    // The capture date-time text of the last file, empty when none.
    std::string DateTimeText() const { return imageInfo_ ? imageInfo_->DateTime : std::string(); }

    const std::string& ErrorText() const { return errorText_; }
    const std::string& FileName() const { return fileName_; }
    double FileDateTime() const { return fileDateTime_; }  // days since 1899-12-30, local
    int64_t FileSize() const { return fileSize_; }
    bool MotorolaOrder() const { return motorolaOrder_; }
    int ListMode() const { return listMode_; }

    // The segments held (at most 20; a second APP1 is not held).
    const std::vector<TJpegSegment>& Segments() const { return segments_; }
    const TJpegSegment* ExifSegment() const { return Segment(exifSeg_); }
    const TJpegSegment* IPTCSegment() const { return Segment(iptcSeg_); }
    const TJpegSegment* CommentSegment() const { return Segment(commentSeg_); }
    const TJpegSegment* JfifSegment() const { return Segment(jfifSeg_); }

    class TSource;  // a readable file or byte range

private:
    bool Process(std::string_view fileName, TSource& source);
    bool ScanJpeg(TSource& source);
    bool ReadTiff(TSource& source);
    void DecodeExifSegment(const TJpegSegment& segment);
    void SetError(std::string_view text);
    const TJpegSegment* Segment(int index) const { return index >= 0 ? &segments_[size_t(index)] : nullptr; }

    int listMode_;
    std::string fileName_;
    double fileDateTime_ = 0;
    int64_t fileSize_ = 0;
    std::string errorText_;
    std::vector<TJpegSegment> segments_;
    int exifSeg_ = -1, iptcSeg_ = -1, commentSeg_ = -1, jfifSeg_ = -1;
    std::unique_ptr<TImageInfo> imageInfo_;
    std::unique_ptr<TIPTCdata> iptcData_;
    bool motorolaOrder_ = false;
    bool hasExif_ = false;
};

}  // namespace velmora
