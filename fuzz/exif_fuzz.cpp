// Fuzz target for the metadata reader (TimgData).
//
// Input: one option byte (bit 0: read as a TIFF file, else as a JPEG file),
// then the file's bytes. The target reads them in list mode 255 and in list
// mode 0 and checks that reading never raises, that the outcome and its error
// text fit together, that both modes find the same date, that a second read
// with the same reader gives the same result (nothing leaks from the first),
// and that every listed tag lies inside the block.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "ImgData.h"

namespace {

using velmora::fuzz::Check;

bool KnownError(const std::string& e) {
    return e == velmora::kExifErrNone || e == velmora::kExifErrNotExif || e == velmora::kExifErrHeader ||
           e == velmora::kExifErrAlignment || e == velmora::kExifErrDirectory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char* name = (data[0] & 1) ? "fuzz.tif" : "fuzz.jpg";
    const std::span<const uint8_t> bytes(data + 1, size - 1);

    velmora::TimgData full(velmora::kListAll);
    const bool ok = full.ProcessBytes(name, bytes);
    const std::string error = full.ErrorText();
    Check(KnownError(error), "no exception and a known error text");
    Check(ok == (error != velmora::kExifErrNotExif), "false exactly with \"Not an EXIF file\"");
    Check(full.Segments().size() <= size_t(velmora::kImgMaxSegments), "at most 20 segments held");
    Check(full.DateTimeText().size() <= 20, "date-time cut to 20 bytes");
    Check(!full.HasExif() || full.ImageInfo() != nullptr, "an EXIF block has its image info");
    Check(full.HasIPTC() == (full.IPTCdata() != nullptr), "IPTC data exactly with the segment");
    if (const velmora::TImageInfo* info = full.ImageInfo()) {
        for (const velmora::TTagEntry& t : info->Tags) {
            Check(t.Size > 0 && uint64_t(t.Start) + t.Size <= info->Raw.size(), "tag value inside the block");
        }
        for (const int64_t at :
             {info->DateTimeOffset, info->DateTimeOriginalOffset, info->DateTimeDigitizedOffset}) {
            Check(at >= -1 && at < int64_t(info->Raw.size()), "date offsets inside the block");
        }
    }

    velmora::TimgData quiet(0);
    Check(quiet.ProcessBytes(name, bytes) == ok, "list mode does not change the result");
    Check(quiet.DateTimeText() == full.DateTimeText(), "list mode does not change the date");
    Check(quiet.ErrorText() == error, "list mode does not change the error");
    Check(
        quiet.ImageInfo() == nullptr || (quiet.ImageInfo()->Tags.empty() && quiet.ImageInfo()->Dump.empty()),
        "mode 0 lists nothing");

    // Reuse: a read of something else in between must leave no trace.
    static const uint8_t kOther[] = {0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x03, 'x', 0xFF, 0xD9};
    Check(full.ProcessBytes("other.jpg", kOther) && full.HasComment() && !full.HasExif(), "other file");
    Check(full.ProcessBytes(name, bytes) == ok && full.DateTimeText() == quiet.DateTimeText() &&
              full.ErrorText() == error,
          "second read gives the same outcome");
    return 0;
}
