#pragma once
// Reserved and derived entry names, and how documents find one another.
//
// The application finds its own documents by exact name (the pattern "=" +
// name, compared without regard to ASCII case). Names derived from an ItemId
// hold it as exactly eight decimal digits; ItemIds are not kept when
// documents are copied to another database, so derived names are made anew
// there.
//
//   photo ItemId 42  -> thumbnail "thumbnail_00000042.jpg" (kind 6)
//                    -> original  "original_00000042.jpg"  (kind 17, when the
//                       photo is a scaled copy)
//   map calibration  -> map image: the entry named by the file-name part of
//                       the calibration's "map" attribute (kind 2)
// Position data, slide shows and import filters name other documents only
// inside their content.
#include "StateFlags.h"
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "DocumentKinds.h"

namespace velmora {

class TGeoDB;

inline constexpr std::string_view kThumbnailPrefix = "thumbnail_";
inline constexpr std::string_view kOriginalPrefix = "original_";
inline constexpr std::string_view kDerivedNameSuffix = ".jpg";

// System entries (kind 7) and the time-zone map (kind 1).
inline constexpr std::string_view kThumbnailIndexName = "photoindex.ctn";
inline constexpr std::string_view kStateFlagsName = kStateFlagsEntryName;
inline constexpr std::string_view kIndexConfigName = "tv_index.cfg";
inline constexpr std::string_view kIndexDataName = "tv_index.ixd";       // reference file
inline constexpr std::string_view kIndexDocumentsName = "tv_index.ixu";  // document file
inline constexpr std::string_view kIndexKeywordsName = "tv_index.ixk";   // keyword file
inline constexpr std::string_view kTimeZoneMapName = "time_zones.xml";
// The content hashes of imported photos (duplicate recognition).
inline constexpr std::string_view kPhotoHashesName = "photohashes.ctn";

struct TReservedName {
    std::string_view Name;
    TBlobType Kind;
};
inline constexpr std::array<TReservedName, 8> kReservedNames = {{
    {kThumbnailIndexName, btSystem},
    {kStateFlagsName, btSystem},
    {kIndexConfigName, btSystem},
    {kIndexDataName, btSystem},
    {kIndexDocumentsName, btSystem},
    {kIndexKeywordsName, btSystem},
    {kTimeZoneMapName, btMapCal},
    {kPhotoHashesName, btSystem},
}};

// The ItemId as eight digits with leading zeros ("00000042"); an ItemId
// above 99999999 is written whole.
std::string ItemIdText(int32_t itemId);
// "thumbnail_" / "original_" + ItemIdText(photoItemId) + ".jpg".
std::string ThumbnailName(int32_t photoItemId);
std::string OriginalName(int32_t photoItemId);
// The photo's ItemId that a thumbnail or original name derives from; none
// for any other name. Case is ignored as exact lookups ignore it; the eight
// digits must be there.
std::optional<int32_t> ThumbnailOwner(std::string_view name);
std::optional<int32_t> OriginalOwner(std::string_view name);
// Whether `name` is reserved (the table above) or derived (thumbnail or
// original name), ignoring ASCII case.
bool IsReservedName(std::string_view name);

// "=" + name: the search pattern for exactly that name.
std::string ExactNamePattern(std::string_view name);

// Entry number of the first BLOB entry of kind `kind` named exactly `name`;
// 0 when there is none (or no database is open).
int FindDocument(TGeoDB& db, std::string_view name, int32_t kind);
// The thumbnail (kind 6) and original (kind 17) of the photo with that
// ItemId; 0 when there is none.
int FindThumbnailOf(TGeoDB& db, int32_t photoItemId);
int FindOriginalOf(TGeoDB& db, int32_t photoItemId);

// The part of a path behind its last "/" or "\" (calibrations written on
// other systems keep their separators).
std::string_view FileNamePart(std::string_view path);

// The map image name that calibration text names: the value of the "map"
// attribute of its first geomap element, reduced to its file-name part;
// empty when the text holds no geomap element or no such attribute.
// Older files in Windows-1252 are read as such.
std::string CalibrationMapImageName(std::string_view calibrationText);

// The entry name of an import filter file stored in a new database: the text
// between "[nicename=" (any case) and the next "]" of the first line that
// holds it, trimmed of blanks; the file-name part of `fileName` when there is
// no such line or the name in it is empty.
std::string ImportFilterEntryName(std::string_view fileName, std::string_view content);

}  // namespace velmora
