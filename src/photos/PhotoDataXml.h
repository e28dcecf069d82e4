#pragma once
// XML photo data files: one record element "tv_tmxrec" per file, as the
// earlier product exchanged photo metadata and as the export command writes
// beside every document ("_tvmeta.xml", src/admin/MetaFile.h).
//
// Reading what our own export writes:
//  - the state code: the export writes eight hexadecimal digits; a record
//    whose id attribute is "velmoradb" (our export) has its code read as
//    hexadecimal, as has a code written "$..." or "0x..."; any other code is
//    a decimal integer as the earlier product wrote it.
//  - the file: tv_orgfname holds the entry name ("Beach 1.jpg") while the
//    export stored the payload under its safe name ("Beach_1.jpg"): the
//    file is looked for under the name as given, then under its safe form;
//    the new entry keeps the name as given.
//  - the date: "date unknown" is the unknown date (-9999).
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TGeoDB;

// Files larger than this are refused unread.
inline constexpr uint64_t kPhotoDataFileMax = 10u * 1024 * 1024;

class EPhotoDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "&lt;", "&gt;", "&amp;", "&quot;", "&apos;", "&nbsp;", "&#N;", "&#xH;" and
// the named Latin-1 entities 160..255 decoded to UTF-8; an unknown or broken
// reference stays as it stands. Bytes that are not UTF-8 are taken as
// Windows-1252.
std::string DecodeXmlEntities(std::string_view text);

struct TPhotoDataRecord {
    bool HasRecord = false;
    std::string FileName;  // tv_orgfname
    std::string OriginalPath, Caption, Keywords, Comment, Descriptor;
    uint32_t StateFlags = 0;
    std::optional<double> DateTime;  // kDateUnknown for "date unknown"
    int32_t Tag = 0;
    float LowLat = 0, LowLong = 0, HighLat = 0, HighLong = 0;
};

// Reads the first record of `text`. Raises EPhotoDataError when the text is
// not well formed XML, a date, state code or position cannot be read or a
// position lies outside -90..90 / -180..180.
TPhotoDataRecord ParsePhotoData(std::string_view text);

// The file a record names, relative to `xmlFolder`: nullopt when the name is
// absolute, holds ".." or leads out of the folder through a link.
std::optional<std::string> PhotoDataFilePath(const std::string& xmlFolder, const std::string& fileName);

enum TPhotoDataOutcome { pdAdded, pdUpdated, pdNotFound, pdRefused };

struct TPhotoDataResult {
    std::string XmlFile;
    TPhotoDataOutcome Outcome = pdRefused;
    std::string Entry;    // the entry added or updated
    std::string Problem;  // why it was refused, or the name not found
};

// Imports the files in order, each whole or not at all: a file that is too
// large, not well formed, names a path outside its folder or an entry that
// an earlier file of the batch already named is refused; a record naming a
// file that exists neither on disk nor in the database changes nothing. A
// file on disk becomes a new entry; else the entry whose name contains the
// file name gets the record's flags, date, bounding box and header. A file
// without a record changes nothing. Inside one LazyWrite batch.
std::vector<TPhotoDataResult> ImportPhotoData(TGeoDB& db, const std::vector<std::string>& xmlFiles,
                                              const std::function<void(int percent)>& progress = {});

}  // namespace velmora
