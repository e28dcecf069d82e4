// The metadata reader: which segment counts as the EXIF block, which date
// wins, and that damaged blocks give their error text without reading out of
// range. Fixtures are JPEG and TIFF byte strings built here; the real camera
// files in the shared data folder are read at the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ExifPosition.h"
#include "ImgData.h"
#include "MemFileSystem.h"
#include "OleDate.h"

namespace velmora {
namespace {

using Bytes = std::vector<uint8_t>;

// ---- TIFF structure builder ---------------------------------------------

struct Tag {
    // Value must already be encoded in the builder's byte order. Count is written exactly as given
    // and need not match Value's size. The huge-component-count case relies on this to claim far
    // more components than there are bytes.
    Tag(uint16_t id, uint16_t type, uint32_t count, Bytes value = {})
        : Id(id), Type(type), Count(count), Value(std::move(value)) {}
    uint16_t Id = 0;
    uint16_t Type = 0;
    // Number of components, not of bytes. For an ASCII tag it includes the terminating zero, so
    // kDt with its zero counts 20.
    uint32_t Count = 0;
    Bytes Value;                        // already in the block's byte order
    int Directory = -1;                 // for pointers: index of the directory pointed at
    std::optional<uint32_t> RawOffset;  // forces the value offset field
};

// Lays out a TIFF block in one byte order: the header, the directories back to back, then every
// value longer than four bytes. Tests can build both valid blocks and blocks that are wrong in a
// chosen way.
class TiffBuilder {
public:
    // true writes the big-endian "MM" mark and big-endian numbers; false writes "II" and
    // little-endian numbers.
    explicit TiffBuilder(bool motorola) : mm_(motorola) {}

    // Type 2 (ASCII). With terminate false no zero is appended and Count is the text length alone:
    // 19 for kDt instead of 20.
    Tag Ascii(uint16_t id, const std::string& text, bool terminate = true) const {
        Tag t{id, 2, uint32_t(text.size() + (terminate ? 1 : 0)), Bytes(text.begin(), text.end())};
        if (terminate) t.Value.push_back(0);
        return t;
    }
    // Type 3, one component. The two bytes are padded to the four-byte value field when the entry
    // is written.
    Tag Short(uint16_t id, uint16_t v) const {
        Tag t{id, 3, 1, {}};
        Put16(t.Value, v);
        return t;
    }
    Tag Long(uint16_t id, uint32_t v) const {
        Tag t{id, 4, 1, {}};
        Put32(t.Value, v);
        return t;
    }
    // A LONG with four placeholder bytes. Build replaces them with the offset of directory number
    // `directory`, which must be a valid index into dirs or at() throws.
    Tag Pointer(uint16_t id, int directory) const {
        Tag t{id, 4, 1, Bytes(4, 0)};
        t.Directory = directory;
        return t;
    }

    // Directory 0 is IFD0; the directories follow the header in order, then
    // the values longer than four bytes. `ifd0Field` overrides the header's
    // offset field.
    Bytes Build(const std::vector<std::vector<Tag>>& dirs, std::optional<uint32_t> ifd0Field = {},
                uint32_t gapBeforeDirs = 0) const {
        // The first pass fixes every directory's offset before anything is written. Each directory
        // takes 2 bytes of count, 12 per entry and 4 for the next-directory offset. An IFD0 of
        // three entries at 8 spans 2+36+4 = 42 bytes, so directory 1 starts at 50.
        std::vector<uint32_t> dirOffset;
        // After the loop, pos is the end of the last directory, which is where the out-of-line
        // values begin.
        uint32_t pos = 8 + gapBeforeDirs;
        for (const auto& d : dirs) {
            dirOffset.push_back(pos);
            pos += 2 + 12 * uint32_t(d.size()) + 4;
        }
        Bytes out;
        out.push_back(mm_ ? 'M' : 'I');
        out.push_back(mm_ ? 'M' : 'I');
        Put16(out, 42);
        // The header's IFD0 offset is the override if one is given. Otherwise it is the first
        // directory's computed offset, or 8 when there are no directories.
        Put32(out, ifd0Field ? *ifd0Field : dirOffset.empty() ? 8 : dirOffset[0]);
        // Zero-fills the gap so the first directory lands at 8 + gapBeforeDirs, the offset
        // computed above.
        out.resize(8 + gapBeforeDirs, 0);
        // Collects values longer than four bytes. They are appended only after all directories,
        // which is why their offsets are pos plus the bytes collected so far.
        Bytes data;
        for (const auto& d : dirs) {
            Put16(out, uint16_t(d.size()));
            for (const Tag& t : d) {
                Put16(out, t.Id);
                Put16(out, t.Type);
                Put32(out, t.Count);
                // Precedence: a forced RawOffset beats a directory pointer, which beats the tag's
                // own value. A pointer tag with a RawOffset can therefore aim anywhere.
                if (t.RawOffset) {
                    Put32(out, *t.RawOffset);
                } else if (t.Directory >= 0) {
                    Put32(out, dirOffset.at(size_t(t.Directory)));
                } else if (t.Value.size() <= 4) {
                    Bytes v = t.Value;
                    v.resize(4, 0);
                    out.insert(out.end(), v.begin(), v.end());
                } else {
                    // For example, the first long value after an IFD0 ending at 38 is placed at
                    // 38, the next one at 38 plus the first one's length.
                    Put32(out, pos + uint32_t(data.size()));
                    data.insert(data.end(), t.Value.begin(), t.Value.end());
                }
            }
            // The next-directory offset is always zero, so directories are reached only through
            // pointer tags.
            Put32(out, 0);
        }
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }

    // Public so tests can encode multi-component values such as rationals in the same byte order
    // as the block.
    void Put16(Bytes& b, uint16_t v) const {
        if (mm_) {
            b.push_back(uint8_t(v >> 8));
            b.push_back(uint8_t(v));
        } else {
            b.push_back(uint8_t(v));
            b.push_back(uint8_t(v >> 8));
        }
    }
    // Writes two halves, the high half first for MM. 8 becomes 00 00 00 08 in MM and 08 00 00 00
    // in II.
    void Put32(Bytes& b, uint32_t v) const {
        if (mm_) {
            Put16(b, uint16_t(v >> 16));
            Put16(b, uint16_t(v));
        } else {
            Put16(b, uint16_t(v));
            Put16(b, uint16_t(v >> 16));
        }
    }

private:
    bool mm_;
};

// ---- JPEG builder ----------------------------------------------------------

Bytes Segment(uint8_t marker, const Bytes& payload) {
    // The JPEG length field is big-endian and counts its own two bytes but not the marker. A
    // 9-byte payload gives length 11. Payloads over 65533 bytes would be truncated by the uint8_t
    // casts.
    Bytes s = {0xFF, marker, uint8_t((payload.size() + 2) >> 8), uint8_t(payload.size() + 2)};
    s.insert(s.end(), payload.begin(), payload.end());
    return s;
}

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// APP1 whose payload is "Exif", two zero bytes, then the TIFF block. The explicit length of 6
// keeps the zeros that a C string would drop.
Bytes ExifApp1(const Bytes& tiff) {
    Bytes p = Text(std::string("Exif\0\0", 6));
    p.insert(p.end(), tiff.begin(), tiff.end());
    return Segment(0xE1, p);
}

// SOI, the segments, a start of scan and end of image.
Bytes Jpeg(const std::vector<Bytes>& segments) {
    // Start-of-image marker; the given segments follow directly.
    Bytes j = {0xFF, 0xD8};
    for (const Bytes& s : segments) j.insert(j.end(), s.begin(), s.end());
    // Ten zero bytes of scan header, then two bytes standing for image data, then the end-of-image
    // marker. Tests place segments after a start of scan to check that the scan stops there.
    const Bytes sos = Segment(0xDA, Bytes(10, 0));
    j.insert(j.end(), sos.begin(), sos.end());
    j.insert(j.end(), {0x12, 0x34, 0xFF, 0xD9});
    return j;
}

// DateTime (0x0132). The three dates differ so a test can tell which tag the reader took. Each is
// 19 characters, 20 with the zero, so they are always stored out of line.
const std::string kDt = "2004:02:26 09:36:46";
// DateTimeOriginal (0x9003).
const std::string kDto = "2001:05:19 18:36:41";
// DateTimeDigitized (0x9004); the tests expect it never to become the date.
const std::string kDtd = "2001:05:20 07:00:00";

// IFD0 holds Make, Model, an optional DateTime and the EXIF pointer (0x8769) to directory 1.
// Directory 1 holds ExifVersion and the optional original and digitized dates.
Bytes ExifTiff(bool motorola, bool dt, bool dto, bool dtd) {
    TiffBuilder b(motorola);
    std::vector<Tag> ifd0 = {b.Ascii(0x010F, "Make"), b.Ascii(0x0110, "Model")};
    if (dt) ifd0.push_back(b.Ascii(0x0132, kDt));
    ifd0.push_back(b.Pointer(0x8769, 1));
    // Type 7 with count 4, so the four bytes "0230" fit in the entry itself.
    std::vector<Tag> exif = {{0x9000, 7, 4, Text("0230")}};
    if (dto) exif.push_back(b.Ascii(0x9003, kDto));
    if (dtd) exif.push_back(b.Ascii(0x9004, kDtd));
    return b.Build({ifd0, exif});
}

// APP2, APP0, COM and APP13 are filler segments that push the EXIF APP1 to a chosen position.
// APP13 with the Photoshop signature is what the reader reports as the IPTC segment.
Bytes App2() {
    return Segment(0xE2, Text("ICC_PROFILE"));
}
Bytes App0() {
    // Seven bytes given explicitly so the embedded zero byte is kept.
    return Segment(0xE0, Text(std::string("JFIF\0\1\1", 7)));
}
Bytes Com() {
    return Segment(0xFE, Text("a comment"));
}
Bytes App13() {
    return Segment(0xED, Text(std::string("Photoshop 3.0\0", 14)));
}
Bytes Xmp() {
    // An APP1 that is not EXIF: it carries the XMP namespace instead of "Exif\0\0", 33 bytes in
    // all. It shows that the first APP1 is taken whatever it holds.
    return Segment(0xE1, Text(std::string("http://ns.adobe.com/xap/1.0/\0<x/>", 33)));
}

// The four observations compared for every case: return value, HasExif, error text and chosen
// date.
struct Outcome {
    bool Result;
    bool HasExif;
    std::string Error;
    std::string Date;
};

// A fresh TimgData on each call, so no state carries from one case to the next. The name's
// extension picks the JPEG or TIFF path, and kListAll also fills the dump and tag list.
Outcome Read(const Bytes& bytes, const std::string& name = "photo.jpg", int mode = kListAll) {
    TimgData reader(mode);
    const bool ok = reader.ProcessBytes(name, bytes);
    return {ok, reader.HasExif(), reader.ErrorText(), reader.DateTimeText()};
}

// Checks each field on its own with the case label attached, so a failure shows which case and
// which field.
void ExpectOutcome(const Outcome& got, const Outcome& want, const std::string& what) {
    EXPECT_EQ(got.Result, want.Result) << what;
    EXPECT_EQ(got.HasExif, want.HasExif) << what;
    EXPECT_EQ(got.Error, want.Error) << what;
    EXPECT_EQ(got.Date, want.Date) << what;
}

// ---- which date ------------------------------------------------------------

TEST(ImgData, DateTimeOriginalWinsAndDigitizedNeverCountsInBothByteOrders) {
    // Which of the three date tags the block contains, and the date text expected. Across the
    // table, the original date is preferred, then DateTime, and a block with only the digitized
    // date gives an empty date.
    struct Case {
        bool dt, dto, dtd;
        std::string want;
    } cases[] = {
        {true, true, true, kDto},   {true, true, false, kDto}, {true, false, false, kDt},
        {false, true, false, kDto}, {false, false, true, ""},  {true, false, true, kDt},
        {false, false, false, ""},
    };
    // Every case runs in both byte orders; MotorolaOrder must report the order that was built.
    for (const bool motorola : {false, true}) {
        for (const Case& c : cases) {
            const std::string what = std::string(motorola ? "MM" : "II") + " dt=" + std::to_string(c.dt) +
                                     " dto=" + std::to_string(c.dto) + " dtd=" + std::to_string(c.dtd);
            TimgData reader;
            ASSERT_TRUE(
                reader.ProcessBytes("a.jpg", Jpeg({ExifApp1(ExifTiff(motorola, c.dt, c.dto, c.dtd))})))
                << what;
            EXPECT_EQ(reader.ErrorText(), "<none>") << what;
            EXPECT_EQ(reader.DateTimeText(), c.want) << what;
            EXPECT_EQ(reader.MotorolaOrder(), motorola) << what;
            const TImageInfo* info = reader.ImageInfo();
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->CameraMake, "Make");
            EXPECT_EQ(info->CameraModel, "Model");
            // A negative offset means the digitized tag was not found. Otherwise it is the
            // position in info->Raw where the value's 19 characters start.
            EXPECT_EQ(info->DateTimeDigitizedOffset >= 0, c.dtd) << what;
            if (c.dtd) {
                const auto at = size_t(info->DateTimeDigitizedOffset);
                EXPECT_EQ(std::string(info->Raw.begin() + long(at), info->Raw.begin() + long(at + 19)), kDtd);
            }
        }
    }
}

// A writer that puts the EXIF pointer before DateTime must not let DateTime
// replace DateTimeOriginal.
TEST(ImgData, DateTimeOriginalWinsWhateverTheEntryOrder) {
    // The EXIF pointer comes before DateTime in IFD0, so the sub-directory can be read before
    // DateTime is reached. The original date must still be the result.
    TiffBuilder b(false);
    const Bytes tiff = b.Build({{b.Pointer(0x8769, 1), b.Ascii(0x0132, kDt)}, {b.Ascii(0x9003, kDto)}});
    EXPECT_EQ(Read(Jpeg({ExifApp1(tiff)})).Date, kDto);
}

TEST(ImgData, AsciiValuesEndAtTheirZeroAndDatesAreCutTo20Bytes) {
    struct Case {
        Tag tag;
        std::string want;
    };
    TiffBuilder b(false);
    // 19 date characters followed by 12 zeros, written with terminate false so Count is 31 and the
    // zeros are part of the value.
    Tag padded = b.Ascii(0x0132, std::string(kDt + std::string(12, '\0')), false);
    // Cases: no terminating zero, zero padding, an ISO string that is 25 characters long and keeps
    // only its first 20, and an empty string whose count of 1 covers only the zero.
    const Case cases[] = {
        {b.Ascii(0x0132, kDt, false), kDt},  // no terminating zero: no digit lost
        {padded, kDt},                       // zero padding
        {b.Ascii(0x0132, "2019-10-17T16:55:20-07:00"), "2019-10-17T16:55:20-"},
        {b.Ascii(0x0132, ""), ""},
    };
    for (const Case& c : cases) {
        // A single IFD0 holding only the case's tag, with no EXIF pointer; DateTime alone must
        // give the date.
        EXPECT_EQ(Read(Jpeg({ExifApp1(b.Build({{c.tag}}))})).Date, c.want) << c.want;
    }
}

// ---- which segment ---------------------------------------------------------

TEST(ImgData, SegmentRulesDecideWhichApp1IsTheExifBlock) {
    // Little-endian block with only DateTime, so a found block reads as kDt.
    const Bytes exif = ExifApp1(ExifTiff(false, true, false, false));
    // Same layout as a real header, but the byte-order mark is "XX"; '*' is 42.
    const Bytes badTiff = ExifApp1(Text("XX*\0\x08\0\0\0"));
    // The table's rule: an EXIF APP1 is taken among the first four segments. It is taken in fifth
    // place only if a COM or APP13 segment came before it, and never in sixth. When the block is
    // dropped but a comment or IPTC segment was seen, the result is still true.
    struct Case {
        std::string name;
        Bytes file;
        Outcome want;
    } cases[] = {
        {"exif first", Jpeg({exif}), {true, true, "<none>", kDt}},
        {"after APP0", Jpeg({App0(), exif}), {true, true, "<none>", kDt}},
        {"fourth segment", Jpeg({App0(), App2(), App2(), exif}), {true, true, "<none>", kDt}},
        {"fifth segment, nothing before",
         Jpeg({App0(), App2(), App2(), App2(), exif}),
         {false, false, "Not an EXIF file", ""}},
        {"fifth segment after a comment",
         Jpeg({Com(), App2(), App2(), App2(), exif}),
         {true, true, "<none>", kDt}},
        {"fifth segment after IPTC",
         Jpeg({App2(), App13(), App2(), App2(), exif}),
         {true, true, "<none>", kDt}},
        {"sixth segment after IPTC is dropped",
         Jpeg({App13(), App2(), App2(), App2(), App2(), exif}),
         {true, false, "<none>", ""}},
        {"XMP before EXIF", Jpeg({Xmp(), exif}), {true, true, "Incorrect Exif header", ""}},
        {"bad alignment", Jpeg({badTiff}), {true, true, "Invalid Exif alignment marker", ""}},
        {"empty APP1", Jpeg({Segment(0xE1, {})}), {true, true, "Incorrect Exif header", ""}},
        {"header only",
         Jpeg({Segment(0xE1, Text(std::string("Exif\0\0", 6)))}),
         {true, true, "Invalid Exif alignment marker", ""}},
        {"no offset field",
         Jpeg({Segment(0xE1, Text(std::string("Exif\0\0MM\0*", 10)))}),
         {true, true, "Illegally sized directory", ""}},
        {"comment only", Jpeg({Com()}), {true, false, "<none>", ""}},
        {"no metadata", Jpeg({App0(), App2()}), {false, false, "Not an EXIF file", ""}},
        {"start of scan ends the scan",
         Jpeg({App0(), Segment(0xDA, Bytes(4, 0)), exif}),
         {false, false, "Not an EXIF file", ""}},
        {"end of image ends the scan",
         Jpeg({Bytes{0xFF, 0xD9}, exif}),
         {false, false, "Not an EXIF file", ""}},
        {"fill bytes", Jpeg({Bytes{0xFF, 0xFF, 0xFF}, exif}), {true, true, "<none>", kDt}},
        {"impossible length",
         Jpeg({Bytes{0xFF, 0xE0, 0x00, 0x01}, exif}),
         {false, false, "Not an EXIF file", ""}},
        {"no start of image", Bytes(exif.begin(), exif.end()), {false, false, "Not an EXIF file", ""}},
        {"empty file", Bytes{}, {false, false, "Not an EXIF file", ""}},
    };
    // Further cases: a start of scan, an end of image, or a length below the two bytes of the
    // length field all end the scan before the EXIF segment. Extra 0xFF fill bytes before a marker
    // are skipped. A file not starting with the start-of-image marker, or an empty one, is
    // refused.
    for (const Case& c : cases) ExpectOutcome(Read(c.file), c.want, c.name);
}

TEST(ImgData, OnlyTheFirstApp1IsLookedAt) {
    // The first block has only DateTime and the second only the original date, so the date shows
    // which APP1 was read.
    const Bytes first = ExifApp1(ExifTiff(false, true, false, false));
    const Bytes second = ExifApp1(ExifTiff(false, false, true, false));
    EXPECT_EQ(Read(Jpeg({first, second})).Date, kDt);
    TimgData reader;
    ASSERT_TRUE(reader.ProcessBytes("x.jpg", Jpeg({Xmp(), second})));
    EXPECT_EQ(reader.DateTimeText(), "");
    ASSERT_NE(reader.ExifSegment(), nullptr);
    // 33 is the XMP payload's size, so Data holds the payload without marker or length bytes.
    EXPECT_EQ(reader.ExifSegment()->Data.size(), 33u);  // the XMP segment
}

TEST(ImgData, SegmentReferencesAndTheTwentySegmentLimit) {
    // 4 + 30 APP2 + 1 = 35 segments; only the first kImgMaxSegments are kept.
    std::vector<Bytes> many = {App0(), Com(), App13(), App13()};
    for (int i = 0; i < 30; ++i) many.push_back(App2());
    many.push_back(Com());  // beyond the limit
    TimgData reader;
    ASSERT_TRUE(reader.ProcessBytes("x.jpeg", Jpeg(many)));
    EXPECT_EQ(reader.Segments().size(), size_t(kImgMaxSegments));
    ASSERT_NE(reader.JfifSegment(), nullptr);
    EXPECT_EQ(reader.JfifSegment()->Marker, 0xE0);
    ASSERT_NE(reader.IPTCSegment(), nullptr);
    // Index 2 because APP0 and COM come first; the second APP13 is not chosen.
    EXPECT_EQ(reader.IPTCSegment(), &reader.Segments()[2]);  // the first APP13
    ASSERT_NE(reader.IPTCdata(), nullptr);
    // The IPTC data points back to the reader that owns it.
    EXPECT_EQ(reader.IPTCdata()->Owner, &reader);
    EXPECT_EQ(reader.CommentSegment(), &reader.Segments()[1]);
    // The 9-byte comment plus the two length bytes.
    EXPECT_EQ(reader.CommentSegment()->Length, 11);
    EXPECT_FALSE(reader.HasExif());
    EXPECT_EQ(reader.ImageInfo(), nullptr);
}

TEST(ImgData, FilesCutShort) {
    // Big-endian block with only the original date, so a successful read gives kDto.
    const Bytes exif = ExifApp1(ExifTiff(true, false, true, false));
    Bytes cutInExif = Jpeg({exif});
    // Keeps the start-of-image marker and all but the last 3 bytes of the EXIF segment. Its
    // declared length then runs past the end, and the whole file is refused.
    cutInExif.resize(2 + exif.size() - 3);
    ExpectOutcome(Read(cutInExif), {false, false, "Not an EXIF file", ""}, "cut inside the EXIF segment");

    // Like a camera file that ends part-way through the segment after EXIF.
    Bytes cutAfter = {0xFF, 0xD8};
    cutAfter.insert(cutAfter.end(), exif.begin(), exif.end());
    // A 504-byte APP2 of which only the first 100 bytes are kept. There is no start of scan or end
    // of image after it, yet the complete EXIF segment before it is still read.
    const Bytes app2 = Segment(0xE2, Bytes(500, 7));
    cutAfter.insert(cutAfter.end(), app2.begin(), app2.begin() + 100);
    ExpectOutcome(Read(cutAfter), {true, true, "<none>", kDto}, "cut after the EXIF segment");
}

// ---- damaged directories ----------------------------------------------------

TEST(ImgData, DamagedDirectoriesKeepWhatWasReadBefore) {
    // Each case gives the error text expected and the date read before the damage was met. In
    // every case, Result and HasExif stay true.
    TiffBuilder b(false);
    struct Case {
        std::string name;
        Bytes tiff;
        std::string error;
        std::string date;
    };
    // IFD0 with DateTime and an EXIF pointer to `target`, then `tail`.
    auto withPointer = [&](uint32_t target, Bytes tail) {
        // A pointer with a forced offset, so the EXIF target can be any value, in range or not.
        Tag p{0x8769, 4, 1, {}};
        p.RawOffset = target;
        // IFD0 at 8 spans 2+24+4 = 30 bytes to 38. The 20-byte DateTime value follows, so the
        // block ends at 58 before the tail is appended.
        Bytes t = b.Build({{b.Ascii(0x0132, kDt), p}});
        t.insert(t.end(), tail.begin(), tail.end());
        return t;
    };
    // Built only to learn that size. Because the tail is appended exactly there, a pointer to
    // `end` lands on the tail's first byte.
    Bytes base = withPointer(0, {});
    const uint32_t end = uint32_t(base.size());
    Bytes hugeCount;
    // A count of 0xFFFF would need 2 + 65535×12 + 4 bytes.
    b.Put16(hugeCount, 0xFFFF);
    Bytes lateCount;
    b.Put16(lateCount, 3);  // three entries would need 38 bytes
    // With the 20-byte tail the block is 78 bytes long. Starting at 58, the three entries would
    // run to 96.
    lateCount.resize(20, 0);
    // The header sends IFD0 to offset 1000, past the block, so not even DateTime is read.
    Bytes ifd0Late = b.Build({{b.Ascii(0x0132, kDt)}}, uint32_t(1000));
    Tag farValue = b.Ascii(0x9003, kDto);
    // 0xFFFFFFF0 plus the 20-byte count exceeds 2^32. The expected outcome is that this value is
    // skipped and DateTime kept, with no error.
    farValue.RawOffset = 0xFFFFFFF0u;
    const Case cases[] = {
        {"count runs past the end", withPointer(end, hugeCount), "Illegally sized directory", kDt},
        {"count fits the block but not its offset", withPointer(end, lateCount), "Illegally sized directory",
         kDt},
        {"pointer beyond the block", withPointer(0x7FFFFFFF, {}), "Illegally sized directory", kDt},
        {"pointer to the last byte", withPointer(end - 1, {}), "Illegally sized directory", kDt},
        {"IFD0 beyond the block", ifd0Late, "Illegally sized directory", ""},
        {"EXIF pointer back to IFD0", b.Build({{b.Ascii(0x0132, kDt), b.Pointer(0x8769, 0)}}), "<none>", kDt},
        {"sub-directories pointing at each other",
         b.Build(
             {{b.Ascii(0x0132, kDt), b.Pointer(0x8769, 1)}, {b.Pointer(0xA005, 2)}, {b.Pointer(0x8769, 1)}}),
         "<none>", kDt},
        {"value offset outside the block",
         b.Build({{b.Ascii(0x0132, kDt), b.Pointer(0x8769, 1)}, {farValue}}), "<none>", kDt},
        {"huge component count", b.Build({{b.Ascii(0x0132, kDt), Tag{0x0111, 12, 0xFFFFFFFFu, Bytes(8, 0)}}}),
         "<none>", kDt},
        {"unknown type", b.Build({{b.Ascii(0x0132, kDt), Tag{0x9003, 99, 20, Bytes(4, 0)}}}), "<none>", kDt},
        {"IFD0 offset 0 means 8", b.Build({{b.Ascii(0x0132, kDt)}}, uint32_t(0)), "<none>", kDt},
    };
    for (const Case& c : cases) {
        // Every block is wrapped as the first APP1 of a JPEG.
        ExpectOutcome(Read(Jpeg({ExifApp1(c.tiff)})), {true, true, c.error, c.date}, c.name);
    }
}

// Every prefix and every single-byte change of a file with all directory
// kinds must read without raising and without leaving the block (run under
// the sanitizers in CI).
TEST(ImgData, TruncatedAndFlippedFilesNeverEscape) {
    // A big-endian block using four directories: IFD0 points to EXIF (0x8769) and GPS (0x8825),
    // and EXIF points to the interoperability directory (0xA005). Each kind of sub-directory is
    // therefore on the path.
    TiffBuilder b(true);
    Tag rational{0x829A, 5, 2, {}};
    b.Put32(rational.Value, 1);
    b.Put32(rational.Value, 250);
    b.Put32(rational.Value, 3);
    // The second rational is 3/0, a zero denominator.
    b.Put32(rational.Value, 0);
    const Bytes tiff =
        b.Build({{b.Ascii(0x010F, "Canon"), b.Short(0x0100, 640), b.Ascii(0x0132, kDt), b.Pointer(0x8769, 1),
                  b.Pointer(0x8825, 2)},
                 {b.Ascii(0x9003, kDto), rational, b.Pointer(0xA005, 3), {0x927C, 7, 9, Text("MakerNote")}},
                 {Tag{0x0002, 5, 3, Bytes(24, 1)}, b.Ascii(0x001D, "2001:05:19")},
                 {b.Ascii(0x0001, "R98")}});
    // APP0 before and COM after the EXIF segment, so cuts and changes fall in every kind of
    // segment.
    const Bytes file = Jpeg({App0(), ExifApp1(tiff), Com()});
    // Baseline: the unchanged file must read the original date before the variants mean anything.
    ASSERT_EQ(Read(file).Date, kDto);
    // Every prefix from the empty file to the whole file, both ends included.
    for (size_t n = 0; n <= file.size(); ++n) {
        const Outcome o = Read(Bytes(file.begin(), file.begin() + long(n)));
        // For no prefix is this text expected as the error.
        EXPECT_NE(o.Error, "Illegal Exif construction") << n;
    }
    for (size_t i = 0; i < file.size(); ++i) {
        // Three replacements per position: zero, 0xFF and the byte with its top bit flipped, so 3
        // × file.size() reads in all.
        for (const uint8_t v : {uint8_t(0x00), uint8_t(0xFF), uint8_t(file[i] ^ 0x80)}) {
            Bytes f = file;
            f[i] = v;
            const Outcome o = Read(f);
            EXPECT_NE(o.Error, "Illegal Exif construction") << i;
            // Whatever the change, the date never exceeds the 20-byte cut.
            EXPECT_LE(o.Date.size(), 20u) << i;
        }
    }
}

// ---- list modes ---------------------------------------------------------------

TEST(ImgData, ListModesFillTheDumpAndTheTagList) {
    // The block has both DateTime and the original date; the original must win in every mode.
    const Bytes file = Jpeg({ExifApp1(ExifTiff(false, true, true, false))});
    struct Case {
        int mode;
        bool dump, tags;
    } cases[] = {
        {0, false, false}, {kListDump, true, false}, {kListTags, false, true}, {kListAll, true, true}};
    for (const Case& c : cases) {
        TimgData reader(c.mode);
        ASSERT_TRUE(reader.ProcessBytes("x.jpg", file));
        const TImageInfo& info = *reader.ImageInfo();
        EXPECT_EQ(reader.DateTimeText(), kDto) << c.mode;
        // The undefined-type version value is shown in double quotes.
        EXPECT_EQ(info.ExifVersion, "\"0230\"") << c.mode;
        EXPECT_EQ(!info.Dump.empty(), c.dump) << c.mode;
        EXPECT_EQ(!info.Tags.empty(), c.tags) << c.mode;
    }
    TimgData reader;
    ASSERT_TRUE(reader.ProcessBytes("x.jpg", file));
    const TImageInfo& info = *reader.ImageInfo();
    // The dump line gives the tag in hex after '$', its name, the value, its size (20, the count
    // with the zero) and the value's start offset, the same as DateTimeOffset.
    const std::string line = "tag[$0132]: DateTime = " + kDt +
                             " [size: 20] [start: " + std::to_string(info.DateTimeOffset) + "]\n";
    EXPECT_NE(info.Dump.find(line), std::string::npos) << info.Dump;
    EXPECT_NE(info.Dump.find("tag[$9000]: ExifVersion = \"0230\" [size: 4]"), std::string::npos) << info.Dump;
    // Six entries in reading order: Make, Model, DateTime, the EXIF pointer, ExifVersion, original
    // date. The pointer is listed among the IFD0 tags, before the tags of the directory it leads
    // to.
    ASSERT_EQ(info.Tags.size(), 6u);
    EXPECT_EQ(info.Tags[3].Tag, 0x8769);
    EXPECT_EQ(info.Tags[4].Kind, dkExif);
    EXPECT_EQ(info.Tags[5].Tag, 0x9003);
    EXPECT_EQ(info.Tags[5].Value, kDto);
}

TEST(ImgData, NumbersAreFormattedByType) {
    TiffBuilder b(true);
    Tag rational{0x829A, 5, 2, {}};
    // Two rationals, 1/250 and 7/0.
    for (uint32_t v : {1u, 250u, 7u, 0u}) b.Put32(rational.Value, v);
    Tag signedRational{0x9204, 10, 1, {}};
    // The signed numerator −2, written as its two's-complement bit pattern.
    b.Put32(signedRational.Value, uint32_t(-2));
    b.Put32(signedRational.Value, 3);
    Tag shorts{0x0102, 3, 3, {}};
    for (uint16_t v : {8, 8, 8}) b.Put16(shorts.Value, v);
    // kListTags is needed, or the Tags list stays empty.
    TimgData reader(kListTags);
    ASSERT_TRUE(
        reader.ProcessBytes("x.jpg", Jpeg({ExifApp1(b.Build({{shorts, rational, signedRational}}))})));
    const auto& tags = reader.ImageInfo()->Tags;
    ASSERT_EQ(tags.size(), 3u);
    // Several components are joined with commas, without spaces.
    EXPECT_EQ(tags[0].Value, "8,8,8");
    // RawValue keeps every rational as numerator/denominator.
    EXPECT_EQ(tags[1].RawValue, "1/250,7/0");
    EXPECT_EQ(tags[1].Value, "0.004,7/0");  // a zero denominator is shown, not divided by
    // −2/3 printed with six significant digits.
    EXPECT_EQ(tags[2].Value, "-0.666667");
}

// ---- file kinds, TIFF files and the file system ---------------------------------

TEST(ImgData, FileKindComesFromTheExtension) {
    // The file kind comes from the extension, matched without regard to case: jpg, jpeg and jpe
    // read as JPEG, and tif, tiff and nef as TIFF. Only the file name's own extension counts, not
    // a directory's. Content of the other kind is refused.
    const Bytes jpeg = Jpeg({ExifApp1(ExifTiff(false, true, false, false))});
    TiffBuilder b(false);
    // A bare TIFF block whose IFD0 holds only DateTime.
    const Bytes tiff = b.Build({{b.Ascii(0x0132, kDt)}});
    struct Case {
        std::string name;
        const Bytes* bytes;
        bool result;
        std::string error;
    } cases[] = {
        {"a.jpg", &jpeg, true, "<none>"},
        {"A.JPG", &jpeg, true, "<none>"},
        {"a.Jpeg", &jpeg, true, "<none>"},
        {"a.jpe", &jpeg, true, "<none>"},
        {"dir.tif/a.png", &jpeg, false, "Not an EXIF file"},
        {"a", &jpeg, false, "Not an EXIF file"},
        {"a.jpg.bak", &jpeg, false, "Not an EXIF file"},
        {"a.tif", &tiff, true, "<none>"},
        {"a.TIFF", &tiff, true, "<none>"},
        {"a.nef", &tiff, true, "<none>"},
        {"a.tif", &jpeg, false, "Not an EXIF file"},
        {"a.jpg", &tiff, false, "Not an EXIF file"},
    };
    for (const Case& c : cases) {
        TimgData reader;
        EXPECT_EQ(reader.ProcessBytes(c.name, *c.bytes), c.result) << c.name;
        EXPECT_EQ(reader.ErrorText(), c.error) << c.name;
        // A successful read gives kDt; a refused one leaves the date empty.
        EXPECT_EQ(reader.DateTimeText(), c.result ? kDt : "") << c.name;
    }
}

TEST(ImgData, TiffFilesFollowTheHeaderOffsetWithinTheReadLimit) {
    for (const bool motorola : {false, true}) {
        TiffBuilder b(motorola);
        // IFD0 right after the header at 8, with the EXIF pointer; the original date must be
        // found.
        const Bytes at8 = b.Build({{b.Ascii(0x0132, kDt), b.Pointer(0x8769, 1)}, {b.Ascii(0x9003, kDto)}});
        EXPECT_EQ(Read(at8, "a.tif").Date, kDto);
        // Writers that put the directory behind the image data.
        const Bytes later = b.Build({{b.Ascii(0x0132, kDt)}}, {}, 5000);
        EXPECT_EQ(Read(later, "a.tif").Date, kDt);
        // A directory beyond the bytes read is damage, not garbage.
        const Bytes beyond = b.Build({{b.Ascii(0x0132, kDt)}}, {}, uint32_t(kTiffReadLimit));
        ExpectOutcome(Read(beyond, "a.tif"), {true, true, "Illegally sized directory", ""},
                      "beyond the limit");
    }
    // A valid mark with no rest of the header is accepted as TIFF and then fails at the directory.
    ExpectOutcome(Read(Text("II"), "a.tif"), {true, true, "Illegally sized directory", ""}, "mark only");
    ExpectOutcome(Read(Text("I"), "a.tif"), {false, false, "Not an EXIF file", ""}, "one byte");
    // Mixed marks "I" and "M" are refused as not EXIF.
    ExpectOutcome(Read(Text("IM*\0\x08\0\0\0"), "a.tif"), {false, false, "Not an EXIF file", ""}, "bad mark");
}

// Runs through an in-memory file system. FileName, FileSize and FileDateTime must come from it,
// the modification time converted by UnixToOleLocal.
TEST(ImgData, ProcessFileReadsTheFileSystemAndResetsBetweenFiles) {
    TMemFileSystem fs;
    fs.SetContents("/p/a.jpg", Jpeg({ExifApp1(ExifTiff(false, true, true, false))}));
    fs.SetContents("/p/b.jpg", Jpeg({App0(), App2()}));
    fs.SetContents("/p/c.png", Bytes(10, 0));
    TimgData reader;
    ASSERT_TRUE(reader.ProcessFile("/p/a.jpg", fs));
    EXPECT_EQ(reader.DateTimeText(), kDto);
    EXPECT_EQ(reader.FileName(), "/p/a.jpg");
    EXPECT_EQ(reader.FileSize(), int64_t(fs.Contents("/p/a.jpg").size()));
    EXPECT_EQ(reader.FileDateTime(), UnixToOleLocal(fs.Stat("/p/a.jpg").ModTime));

    // The second file has no EXIF. None of the first file's results remain, and only its own two
    // segments are listed.
    EXPECT_FALSE(reader.ProcessFile("/p/b.jpg", fs));
    EXPECT_EQ(reader.ErrorText(), "Not an EXIF file");
    EXPECT_FALSE(reader.HasExif());
    EXPECT_EQ(reader.ImageInfo(), nullptr);
    EXPECT_EQ(reader.DateTimeText(), "");
    EXPECT_TRUE(reader.Segments().size() == 2);

    // Refused for its extension, yet the size of 10 is still recorded.
    EXPECT_FALSE(reader.ProcessFile("/p/c.png", fs));
    EXPECT_EQ(reader.ErrorText(), "Not an EXIF file");
    EXPECT_EQ(reader.FileSize(), 10);

    ASSERT_TRUE(reader.ProcessFile("/p/a.jpg", fs));
    // Even after a good read, a missing file clears everything: error text, name, image info and
    // segments.
    EXPECT_FALSE(reader.ProcessFile("/p/missing.jpg", fs));
    EXPECT_EQ(reader.ErrorText(), "");
    EXPECT_EQ(reader.FileName(), "");
    EXPECT_EQ(reader.ImageInfo(), nullptr);
    EXPECT_TRUE(reader.Segments().empty());
}

TEST(ImgData, ProcessFileOnTheRealFileSystem) {
    // The process id in the folder name gives each test process its own folder.
    const auto dir = std::filesystem::temp_directory_path() / ("vlm_exif_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The upper-case extension also checks case-insensitive matching on the real disk.
    const auto path = dir / "photo.JPG";
    const Bytes bytes = Jpeg({ExifApp1(ExifTiff(true, true, false, false))});
    // The temporary stream is destroyed at the end of this statement, so the bytes are flushed and
    // the file closed before ProcessFile reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    TimgData reader;
    // The single-argument form reads the real disk.
    EXPECT_TRUE(reader.ProcessFile(path.string()));
    EXPECT_EQ(reader.DateTimeText(), kDt);
    EXPECT_EQ(reader.FileSize(), int64_t(bytes.size()));
    EXPECT_GT(reader.FileDateTime(), 40000.0);  // after 2009
    // As with the in-memory file system, a missing file leaves the error text empty.
    EXPECT_FALSE(reader.ProcessFile((dir / "none.jpg").string()));
    EXPECT_EQ(reader.ErrorText(), "");
    std::filesystem::remove_all(dir);
}

TEST(ExifPosition, ReferencesAltitudeAndDamagedTags) {
    using TTags = std::vector<std::pair<uint16_t, std::string>>;
    // Builds a TImageInfo whose tags all belong to `kind` (GPS unless given), with Value and
    // RawValue both set to the given text.
    const auto info = [](const TTags& tags, TDirectoryKind kind = dkGPS) {
        TImageInfo i;
        for (const auto& [tag, value] : tags) {
            TTagEntry e;
            e.Tag = tag;
            e.Kind = kind;
            e.RawValue = e.Value = value;
            i.Tags.push_back(e);
        }
        return i;
    };
    // Latitude S 33° 52′ 30″ (3000/100 seconds) and longitude W 151° 12′, so both are negative.
    // Altitude 10/1 with reference 1 gives −10.
    const TTags sydney = {{1, "S"}, {2, "33/1,52/1,3000/100"}, {3, "W"}, {4, "151/1,12/1,0/1"}, {5, "1"}, {6, "10/1"}};
    const std::optional<TExifPosition> p = ExifGpsPosition(info(sydney));
    ASSERT_TRUE(p);
    // 33 + 52/60 + 30/3600 ≈ 33.875, made negative by the S reference.
    EXPECT_NEAR(p->Lat, -(33 + 52 / 60.0 + 30 / 3600.0), 1e-12);
    EXPECT_NEAR(p->Long, -151.2, 1e-12);
    EXPECT_EQ(p->Altitude, -10.0);  // reference 1: below sea level
    // Lower-case references are accepted. A single component 47/1 means 47 whole degrees, and
    // without tags 5 and 6 Altitude stays empty.
    const auto lowerCase = ExifGpsPosition(info({{1, "n"}, {2, "47/1"}, {3, "e"}, {4, "8/1"}}));
    ASSERT_TRUE(lowerCase);
    EXPECT_EQ(lowerCase->Lat, 47);
    EXPECT_FALSE(lowerCase->Altitude);

    // Each set must give no position: a missing reference, a zero denominator, a latitude over 90,
    // an unknown reference, a non-numeric component, and a missing longitude.
    const TTags broken[] = {
        {{2, "47/1"}, {3, "E"}, {4, "8/1"}},              // no latitude reference
        {{1, "N"}, {2, "47/0"}, {3, "E"}, {4, "8/1"}},    // zero denominator
        {{1, "N"}, {2, "91/1"}, {3, "E"}, {4, "8/1"}},    // beyond the pole
        {{1, "X"}, {2, "47/1"}, {3, "E"}, {4, "8/1"}},    // unknown reference
        {{1, "N"}, {2, "47/1,abc"}, {3, "E"}, {4, "8/1"}},
        {{1, "N"}, {2, "47/1"}, {3, "E"}},                // no longitude
    };
    // The first tag's value labels a failing case.
    for (const TTags& tags : broken) EXPECT_FALSE(ExifGpsPosition(info(tags))) << tags[0].second;
    // Valid GPS values under dkIFD0 give no position, so the directory kind is part of the match.
    EXPECT_FALSE(ExifGpsPosition(info({{1, "N"}, {2, "47/1"}, {3, "E"}, {4, "8/1"}}, dkIFD0)))
        << "tags 1 to 4 of another directory are no GPS tags";
}

// ---- real camera files ------------------------------------------------------------

// clang-format off
// Expected results of our reader for the shared camera files. The folder's
// expected.tsv holds another program's reading of every tag (exiftool); ours
// differs where our rules say so:
//
// file                         | theirs                        | ours
// -----------------------------+-------------------------------+--------------------------------------
// exiftool__ExifTool.jpg       | DateTime 2004:02:26 09:36:46, | 2001:05:19 18:36:41: DateTimeOriginal
//                              | Original 2001:05:19 18:36:41  | wins over DateTime
// exifr__tif-with-iptc-...tif  | DateTime 2019:12:08 11:10:39, | 2013:09:07 06:45:12, as above
//                              | Original 2013:09:07 06:45:12  |
// pillow__invalid-exif-...jpg  | DateTime in ISO form,         | 2016:12:03 11:17:43, as above; the
//                              | Original 2016:12:03 11:17:43  | ISO DateTime is never used
// exiftool__Kodak.jpg,         | no DateTime, only Original    | Original
//   pillow__iptc.jpg, goexif   |                               |
// exiftool__PhotoMechanic.jpg  | no EXIF; dates only in IPTC   | true: APP13 comes first. The XMP APP1
//                              | (APP13) and XMP (APP1)        | is the first APP1, so it is taken as
//                              |                               | the EXIF block: "Incorrect Exif
//                              |                               | header", HasExif, empty date
// goexif__2216-...-kodak.jpg   | whole file refused (cut off   | EXIF block read before the cut: year
//                              | in the APP2 after EXIF)       | 2216 date, "<none>"
// pillow__iptc.jpg,            | EXIF second, behind APP13 /   | found: second place is within the
//   derived__Olympus_COM...    | COM                           | first four segments anyway
// Make and Model: we keep the blanks some cameras pad with (Pentax).
// All other files have EXIF first or second (FLIR, Pentax behind APP0);
// the date is DateTimeOriginal, else DateTime, and agrees with theirs.
// clang-format on
struct RealFile {
    // Expected reader results for one sample file, compared field by field below.
    const char* name;
    bool result, hasExif;
    const char* error;
    const char* date;
    int byteOrder;  // 0 II, 1 MM, -1 none
};

// One row per sample file. The count must equal the rows of expected.tsv, which the test checks
// first.
const RealFile kRealFiles[] = {
    {"exiftool__Canon.jpg", true, true, "<none>", "2003:12:04 06:46:52", 0},
    {"exiftool__Google.jpg", true, true, "<none>", "2023:10:06 22:53:51", 0},
    {"gpsbabel__20180717_080125.jpg", true, true, "<none>", "2018:07:17 08:01:25", 0},
    {"exiftool__FLIR.jpg", true, true, "<none>", "2012:02:11 14:17:08", 0},
    {"exiftool__Apple.jpg", true, true, "<none>", "2016:09:28 18:18:05", 1},
    {"exiftool__Pentax.jpg", true, true, "<none>", "2008:03:02 12:01:23", 1},
    {"exiftool__ExifTool.jpg", true, true, "<none>", "2001:05:19 18:36:41", 0},
    {"exiftool__Kodak.jpg", true, true, "<none>", "2002:05:01 10:22:28", 1},
    {"exiftool__InfiRay.jpg", true, true, "<none>", "2023:02:08 12:24:35", 1},
    {"exiftool__PhotoMechanic.jpg", true, true, "Incorrect Exif header", "", -1},
    {"pillow__iptc.jpg", true, true, "<none>", "2006:07:08 21:14:45", 0},
    {"pillow__invalid-exif-without-x-resolution.jpg", true, true, "<none>", "2016:12:03 11:17:43", 0},
    {"goexif__2216-11-15-kodak.jpg", true, true, "<none>", "2216:11:15 11:46:51", 1},
    {"derived__Olympus_COM_before_Exif.jpg", true, true, "<none>", "1999:12:06 16:38:40", 0},
    {"exiftool__ExifTool.tif", true, true, "<none>", "2004:02:20 08:07:49", 1},
    {"exifr__tif-with-iptc-icc-xmp.tif", true, true, "<none>", "2013:09:07 06:45:12", 0},
};

// The environment variable overrides the compile-time VELMORA_SHARED_DATA path. Either way the
// samples sit in its "exif" subfolder.
std::filesystem::path SharedExifFolder() {
    if (const char* env = std::getenv("VELMORA_SHARED_DATA")) return std::filesystem::path(env) / "exif";
    return std::filesystem::path(VELMORA_SHARED_DATA) / "exif";
}

// expected.tsv rows by file name, columns by header name.
std::map<std::string, std::map<std::string, std::string>> ReadExpected(const std::filesystem::path& file) {
    // The first line supplies the column names. Each later line is keyed by its first cell, and
    // cells beyond the header are dropped. A short row lacks the last columns, so a later at() on
    // them throws. If the file cannot be opened, the map is empty.
    std::map<std::string, std::map<std::string, std::string>> rows;
    std::ifstream in(file);
    std::string line;
    std::vector<std::string> header;
    auto split = [](const std::string& l) {
        std::vector<std::string> cells;
        std::stringstream s(l);
        std::string cell;
        while (std::getline(s, cell, '\t')) cells.push_back(cell);
        return cells;
    };
    if (std::getline(in, line)) header = split(line);
    while (std::getline(in, line)) {
        const auto cells = split(line);
        // Blank lines are skipped. A repeated file name merges into one row, later cells
        // overwriting earlier ones.
        if (cells.empty()) continue;
        for (size_t i = 0; i < cells.size() && i < header.size(); ++i) rows[cells[0]][header[i]] = cells[i];
    }
    return rows;
}

TEST(ImgData, RealCameraFiles) {
    const auto folder = SharedExifFolder();
    // Without the shared folder the test is skipped, not failed.
    if (!std::filesystem::exists(folder / "expected.tsv")) GTEST_SKIP() << "no sample folder " << folder;
    const auto expected = ReadExpected(folder / "expected.tsv");
    EXPECT_EQ(expected.size(), std::size(kRealFiles)) << "a sample file without a row below";
    for (const RealFile& f : kRealFiles) {
        SCOPED_TRACE(f.name);
        // The first sample without a row stops the test.
        ASSERT_TRUE(expected.count(f.name));
        const auto& row = expected.at(f.name);
        TimgData reader;
        EXPECT_EQ(reader.ProcessFile((folder / f.name).string()), f.result);
        EXPECT_EQ(reader.HasExif(), f.hasExif);
        EXPECT_EQ(reader.ErrorText(), f.error);
        EXPECT_EQ(reader.DateTimeText(), f.date);
        // Where the table agrees with the other program, say so from its columns.
        const std::string original = row.at("DateTimeOriginal_9003");
        const std::string plain = row.at("DateTime_0132");
        const std::string theirs = original != "-" ? original : plain != "-" ? plain : "";
        // Only files read without error are compared with the other program. The PhotoMechanic
        // file, with its header error, is checked only against the table above.
        if (std::string(f.error) == "<none>") {
            EXPECT_EQ(f.date, theirs);
            EXPECT_EQ(reader.MotorolaOrder() ? "MM" : "II", row.at("byte_order"));
            const TImageInfo& info = *reader.ImageInfo();
            // Removes trailing blanks. If the text is all blanks, find_last_not_of gives npos, and
            // npos + 1 wraps to 0, so everything is erased.
            auto trimmed = [](std::string s) { return s.erase(s.find_last_not_of(' ') + 1); };
            if (row.at("Make") != "-") {
                // Compared against the first 32 characters of the other program's value; the Model
                // below against the first 40.
                EXPECT_EQ(trimmed(info.CameraMake), row.at("Make").substr(0, 32));
            }
            if (row.at("Model") != "-") {
                EXPECT_EQ(trimmed(info.CameraModel), row.at("Model").substr(0, 40));
            }
            // The GPS position; the InfiRay camera writes empty GPS tags.
            const std::optional<TExifPosition> gps = ExifGpsPosition(info);
            const std::string lat = row.at("gps_lat"), lon = row.at("gps_lon");
            // "-" or "(empty)" means no position is expected. Otherwise latitude and longitude
            // must agree within 1e-9 and an altitude must be present.
            if (lat == "-" || lat == "(empty)") {
                EXPECT_FALSE(gps);
            } else {
                ASSERT_TRUE(gps);
                EXPECT_NEAR(gps->Lat, std::stod(lat), 1e-9);
                EXPECT_NEAR(gps->Long, std::stod(lon), 1e-9);
                EXPECT_TRUE(gps->Altitude);
            }
        }
        // Checked for every file, erroneous ones included: byteOrder is −1 exactly when the table
        // has no byte order.
        EXPECT_EQ(f.byteOrder < 0, row.at("byte_order") == "-");
    }
}

}  // namespace
}  // namespace velmora
