#pragma once
// Calibrated maps stored in a database: a calibration entry (kind 1, the
// calibration text) and a map image entry (kind 2, the image file's bytes),
// both with the bounding box of the map's corners. Storing, importing,
// exporting, copying from another database and finding the maps that hold a
// position. No window here: the desktop program and velmora-cli share these
// and show the results (message keys with their parameters).
#include <string>
#include <string_view>
#include <vector>

#include "Calibration.h"

namespace velmora {

class TGeoDB;

// What a map command has to tell: a message key with its parameters (empty
// key: nothing to tell).
struct TMapMessage {
    std::string Key;
    std::vector<std::string> Params;
};

// Calibration entries of the database (BLOBs of kind 1), in database order.
std::vector<int> StoredMapEntries(TGeoDB& db);

// Reads a calibration entry's text with ParseCalibData (any identifier).
// False when the payload cannot be read or holds no calibration element;
// EKVLGeoMapError passes for a damaged one.
bool ReadStoredMap(TGeoDB& db, int calEntry, TCalibData& data, int& model);

// The map image entry that a calibration's "map" attribute names: the
// first BLOB whose name equals the attribute's file-name part, ignoring
// letter case; 0 when there is none.
int FindMapImageEntry(TGeoDB& db, std::string_view mapAttribute);

// The entry number of the stored map whose corners contain the position,
// for every calibration entry that reads.
std::vector<int> MapsContaining(TGeoDB& db, double lat, double lon);

// The name of a map image as files may bear it: codes below 33 or above
// 126, the double quote and * + , / : ; < = > ? [ \ ] | become "_".
std::string SafeMapFileName(std::string_view name);

// Renames the image file to the safe form of `name` (folder and extension
// of `name` dropped, the extension cut at the first dot) in its own folder
// with its own extension. Returns the new path, or `imageFile` unchanged when
// either name is empty, the file does not exist or the name is already the
// same. Raises EInOutError when the rename fails.
std::string RenameMapImage(const std::string& imageFile, std::string_view name);

struct TStoredMapResult {
    int CalEntry = 0;
    bool Replaced = false;  // a calibration entry of that name was replaced
    int ImageEntry = 0;
    bool ImageAdded = false;  // false: an image entry of that name existed and was kept
};

// Stores a calibrated map: the calibration text `calibText` (stream form,
// identifier "myDataID") as `calName` ("<map name>.xml"), replacing a
// calibration entry of that name; the image file under its own name unless
// an entry of that name exists. Both get the box of `corners` and `now`.
TStoredMapResult StoreMap(TGeoDB& db, const std::string& calName, const std::string& calibText,
                          const std::string& imageFile, const std::array<TLatLong, 4>& corners, double now);

// Stores a calibration as the calibration procedure's last step does: the
// image file renamed to the safe form of `name` (RenameMapImage; `imageFile`
// becomes the new path), the corners recomputed, the calibration naming the
// image written with `separator` as decimal separator and stored with
// StoreMap as "<name>.xml".
TStoredMapResult StoreCalibratedMap(TGeoDB& db, const std::string& name, TCalibration& calibration,
                                    std::string& imageFile, char separator, double now);

// As StoreMap, but an image entry of the image file's name is replaced by
// the file (the map extension's combined image takes its old place).
TStoredMapResult StoreMapReplacingImage(TGeoDB& db, const std::string& calName, const std::string& calibText,
                                        const std::string& imageFile, const std::array<TLatLong, 4>& corners,
                                        double now);

struct TMapImportResult {
    TMapMessage Message;  // MSG_INVALID_CALMAPDATA, MSG_MISSING_MAPIMAGE or MSG_MAP_IMPORTED
    int CalEntry = 0, ImageEntry = 0;
};

// Imports a calibration file and its image (found as the "map" attribute
// names it, then beside the calibration file, then in the current folder;
// only a ".jpg", ".jpeg" or ".bmp" file counts) as two new entries under
// their file names. With `confine`, only an image inside that folder counts
// (a downloaded calibration may name any file).
TMapImportResult ImportMapFile(TGeoDB& db, const std::string& calFile, double now, const std::string& confine = {});

struct TMapExportResult {
    TMapMessage Message;  // MSG_MISSING_MAPIMAGE or MSG_MAPEXPORT_COMPLETE
    std::string XmlFile, ImageFile;
};

// Writes base + ".xml" (identifier "tvcalmap", the image's full path as map
// name, the entry's name as caption) and the image's bytes to base + ".jpg".
TMapExportResult ExportMap(TGeoDB& db, int calEntry, const std::string& base);

struct TMapCopyResult {
    std::vector<TMapMessage> Problems;  // MSG_ERROR_INVALIDCALIBFILE, MSG_ERROR_NOMAPIMAGEFILE
    int Copied = 0;                     // calibrations copied
    int LastCalEntry = 0;               // in `db`
};

// Copies the chosen calibration entries of `other` and, for each, the first
// other entry whose name holds its image's file name.
TMapCopyResult CopyMapsFromOtherDb(TGeoDB& db, TGeoDB& other, const std::vector<int>& calEntries);

// Imports the time-zone map (kTimeZoneMapName) from the home directory (`homeDir` with a
// trailing separator) when the database has no entry of that name; a
// missing file imports nothing. Returns the new calibration entry, else 0.
int ImportTimeZoneMap(TGeoDB& db, const std::string& homeDir);

// The current local time as entries are dated.
double MapNow();

}  // namespace velmora
