#pragma once
// The update definition "vlm_updtdef.txt" in the update folder, and the
// rules for what its names may touch.
//
// Format (docs/file-formats.md): the first line is the version text of the
// latest release ("1.250"); the rest is a table in the stored form of the
// position-data table (PosDataTable.h; its identifier is not checked) with
// three columns: the file name relative to the home directory with "\" as
// folder separator, the size (shown only) and the CRC-32 as eight upper-case
// hexadecimal digits (Crc32.h).
//
//   1.250
//   <?xml version="1.0"?>
//   <replist sig="KVLCSuite" vers="900" id="update">
//   <numcols>3</numcols><numrows>1</numrows>
//   <cell ix="1" iy="1">help\de\update.htm</cell>
//   <cell ix="2" iy="1">2048</cell>
//   <cell ix="3" iy="1">1C291CA3</cell>
//   </replist>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

inline constexpr const char* kUpdateDefinitionName = "vlm_updtdef.txt";
// The row that names the program itself; it is never written over the
// running program but saved under kStagedProgramName in the home directory
// and handed to the copier.
inline constexpr const char* kProgramFileName = "velmora";
inline constexpr const char* kStagedProgramName = "$$$velmora";
// The copier installed beside the programs.
inline constexpr const char* kUpdateCopierName = "velmora-updcopy";

// Limits of what a download may hold; more is refused as damaged.
inline constexpr uint64_t kMaxDefinitionBytes = uint64_t(1) << 20;
inline constexpr uint64_t kMaxUpdateFileBytes = uint64_t(200) << 20;

struct TUpdateRow {
    std::string Name;  // column 1 as listed
    std::string Size;  // column 2, shown only
    std::string Crc;   // column 3 as listed
    // The name with "/" as separator: relative to the home directory.
    std::string RelativePath;
    bool Program = false;  // names the program file (any case)
    // Message key of why the row can't be updated (its name leaves the home
    // directory, its CRC is no CRC); empty when it can. Such a row is never
    // ticked.
    std::string Refusal;
    // Filled by the check: the local file's checksum, and whether the row is
    // marked for download.
    std::string LocalCrc;
    bool Ticked = false;
};

struct TUpdateDefinition {
    std::string Version;  // first line, without blanks around it
    std::vector<TUpdateRow> Rows;  // sorted by name as the list shows them
};

// Reads the definition; rows without a name are left out, the others are
// sorted by name (lower-cased, byte by byte) and checked: names that lead out
// of the home directory (absolute, "..", NUL) are refused with
// MSG_UPDATE_NAME_REFUSED, CRCs that are not eight hexadecimal digits with
// MSG_UPDATE_CRC_REFUSED. False, with a reason in *error, when the table
// can't be read.
bool ParseUpdateDefinition(std::string_view bytes, TUpdateDefinition& definition, std::string* error = nullptr);

// The file a row writes to in `homeDir` (trailing separator): home directory
// + its relative path, or, for the program row, home directory +
// kStagedProgramName. Empty when the row is refused or the place leads out
// of the home directory through a link.
std::string UpdateTargetPath(const std::string& homeDir, const TUpdateRow& row);

// The address of a listed file: the folder address (a "/" added when
// missing) + the relative path, each part percent-encoded.
std::string UpdateFileAddress(std::string_view folderAddress, std::string_view relativePath);

// Whether the version text `available` is greater than `current`. Decimal
// numbers compare by value ("10.000" > "9.500"), anything else as text.
bool VersionGreater(std::string_view available, std::string_view current);

}  // namespace velmora
