/*
 * Keeps calibrated maps in a TGeoDB as pairs of BLOB entries: a btMapCal entry with the
 * calibration text, and a btMapImg entry found again by file name, case ignored. Each lookup scans
 * entries 1 to NumEntries, so the first match wins. Storing, importing and copying give both
 * entries a bounding box of the map corners and a date. Results carry message keys with parameters
 * for the caller to show.
 */
#include "StoredMaps.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>

#include "CalibrationFile.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "FileSystem.h"
#include "KVL_GeoDB.h"
#include "KVL_XmlTags.h"
#include "MapViewMath.h"
#include "OleDate.h"
#include "ShellFiles.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string_view s) {
    std::string out(s);
    // The byte goes through unsigned char because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The file-name part of a path written on any system ("C:\maps\a.jpg" too).
std::string FileNameOf(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool IsMapImageName(const std::string& path) {
    // The extension runs from the last dot and is lower-cased, so "Map.JPG" counts and "a.jpg.txt"
    // does not.
    const std::string ext = Lower(fs::path(path).extension().string());
    return ext == ".jpg" || ext == ".jpeg" || ext == ".bmp";
}

bool IsBlobOfKind(const TGeoDBEntry& e, int kind) {
    return e.ItemType == itBLOB && e.Tag == kind;
}

// A map across 180° gets the box from its west edge to its east edge, the
// low longitude above the high one, rather than one round the rest of the
// world.
TEntryFields BoxFields(int kind, const std::array<TLatLong, 4>& mapCorners, double now) {
    const std::array<TLatLong, 4> corners = ContinuousCorners(mapCorners);
    TEntryFields f;
    f.Tag = kind;
    f.DateTime = now;
    // The box starts at the first corner and widens to hold all four, with values cast to float,
    // the type of the box fields.
    f.LowLat = f.HighLat = static_cast<float>(corners[0].Lat);
    f.LowLong = f.HighLong = static_cast<float>(corners[0].Long);
    for (const TLatLong& c : corners) {
        f.LowLat = std::min(f.LowLat, static_cast<float>(c.Lat));
        f.HighLat = std::max(f.HighLat, static_cast<float>(c.Lat));
        f.LowLong = std::min(f.LowLong, static_cast<float>(c.Long));
        f.HighLong = std::max(f.HighLong, static_cast<float>(c.Long));
    }
    // Example: longitudes 170 and 190 give LowLong 170 and HighLong -170, so the low value ends up
    // above the high one.
    if (f.HighLong > 180) f.HighLong -= 360;
    return f;
}

// Adds a file as an entry and gives it the map's kind, box and time (adding
// from a file dates the entry with the file's time).
int AddMapFile(TGeoDB& db, const std::string& file, const TEntryFields& fields) {
    const int n = db.AddBlobFromFile(file, fields, TBlobHeader{});
    // A result of zero or less is returned as is, without reading an entry.
    if (n <= 0) return n;
    TGeoDBEntry e = db.GetEntry(n);
    // Replaces the file's time with the map's time, so the calibration and its image carry the
    // same date.
    e.DateTime = fields.DateTime;
    db.UpdateEntryRecord(n, e);
    return n;
}

bool ReadPayload(TGeoDB& db, int n, std::string& text, TBlobHeader* header = nullptr) {
    TMemoryStream stream;
    TBlobHeader h;
    if (!db.RetrieveBLOB(n, stream, h)) return false;
    text.assign(stream.Data.begin(), stream.Data.end());
    if (header) *header = h;
    return true;
}

// The "map" attribute as the file writes it (the readers lower-case it;
// file names on disk keep their case).
std::string MapAttributeAsWritten(std::string_view text) {
    TTextSource source(text);
    std::string line;
    while (source.ReadLine(line)) {
        const std::string lower = Lower(line);
        // Only a GeoMap line that also names kvlcsuite counts, both checked without case. The
        // first such line decides even when it has no map attribute, and then the result is empty.
        if (lower.find("<geomap") == std::string::npos || lower.find("kvlcsuite") == std::string::npos) continue;
        const auto value = GetAttributeValue(line, "map");
        return value ? TrimWhitespace(*value) : std::string();
    }
    return {};
}

}  // namespace

double MapNow() {
    return UnixToOleLocal(static_cast<int64_t>(std::time(nullptr)));
}

std::vector<int> StoredMapEntries(TGeoDB& db) {
    std::vector<int> maps;
    for (int n = 1; n <= db.NumEntries(); ++n)
        if (IsBlobOfKind(db.GetEntry(n), btMapCal)) maps.push_back(n);
    return maps;
}

bool ReadStoredMap(TGeoDB& db, int calEntry, TCalibData& data, int& model) {
    std::string text;
    if (!ReadPayload(db, calEntry, text)) return false;
    return ParseCalibData(text, "", data, model);
}

int FindMapImageEntry(TGeoDB& db, std::string_view mapAttribute) {
    // Only the file-name part is compared, so a full path from a calibration finds an entry stored
    // under the bare name. An empty name finds nothing.
    const std::string wanted = Lower(FileNameOf(mapAttribute));
    if (wanted.empty()) return 0;
    for (int n = 1; n <= db.NumEntries(); ++n) {
        const TGeoDBEntry e = db.GetEntry(n);
        if (e.ItemType == itBLOB && Lower(e.Name) == wanted) return n;
    }
    return 0;
}

std::vector<int> MapsContaining(TGeoDB& db, double lat, double lon) {
    std::vector<int> found;
    for (int n : StoredMapEntries(db)) {
        TCalibData data;
        int model = 0;
        // A damaged calibration raises EKVLGeoMapError, and catching it skips only that map so the
        // others are still tested.
        try {
            if (!ReadStoredMap(db, n, data, model)) continue;
        } catch (const EKVLGeoMapError&) {
            continue;
        }
        if (InsideMapCorners(data.Corners, lat, lon)) found.push_back(n);
    }
    return found;
}

std::string SafeMapFileName(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        // Works byte by byte, so each byte of a multi-byte UTF-8 character becomes its own "_";
        // "Map: Alps" gives "Map__Alps".
        if (u < 33 || u > 126 || std::string_view("\"*+,/:;<=>?[\\]|").find(c) != std::string_view::npos) c = '_';
    }
    return out;
}

std::string RenameMapImage(const std::string& imageFile, std::string_view name) {
    std::string base = FileNameOf(name);
    // Cuts at the first dot, not the last, so "dir/Alps.v2.xml" gives "Alps".
    base = base.substr(0, base.find('.'));
    base = SafeMapFileName(base);
    if (imageFile.empty() || base.empty() || !fs::is_regular_file(imageFile)) return imageFile;
    const fs::path old(imageFile);
    const std::string file = FileNameOf(imageFile);
    const size_t dot = file.find('.');
    // The image keeps everything from its own first dot, so "scan.tile.jpg" renamed to "Alps"
    // becomes "Alps.tile.jpg".
    const std::string extension = dot == std::string::npos ? std::string() : file.substr(dot);
    const fs::path target = old.parent_path() / (base + extension);
    if (target == old) return imageFile;
    DefaultFileSystem().Rename(imageFile, target.string());
    return target.string();
}

TStoredMapResult StoreCalibratedMap(TGeoDB& db, const std::string& name, TCalibration& calibration,
                                    std::string& imageFile, char separator, double now) {
    // The rename comes first so that SetNames puts the new path into the calibration text written
    // below, and the caller's imageFile follows the file.
    imageFile = RenameMapImage(imageFile, name);
    // This runs before WriteCalibData and StoreMap, which both read calibration.Data().
    calibration.CalcMapCorners();
    calibration.SetNames(imageFile, calibration.Data().Caption);
    std::string text;
    WriteCalibData(text, true, kCalibIdStored, calibration.CalibModel(), calibration.Data(), separator);
    return StoreMap(db, name + ".xml", text, imageFile, calibration.Data().Corners, now);
}

TStoredMapResult StoreMap(TGeoDB& db, const std::string& calName, const std::string& calibText,
                          const std::string& imageFile, const std::array<TLatLong, 4>& corners, double now) {
    TStoredMapResult result;
    TMemoryStream stream;
    stream.Data.assign(calibText.begin(), calibText.end());
    const TEntryFields cal = BoxFields(btMapCal, corners, now);
    int existing = 0;
    // Only calibration entries are compared, case ignored, so an image entry of the same name is
    // never replaced; the first match in database order is the one updated.
    for (int n : StoredMapEntries(db))
        if (Lower(db.GetEntry(n).Name) == Lower(calName)) {
            existing = n;
            break;
        }
    if (existing > 0) {
        db.UpdateBlobFromStream(existing, calName, stream, cal, TBlobHeader{});
        result.CalEntry = existing;
        result.Replaced = true;
    } else {
        result.CalEntry = db.AddBlobFromStream(calName, stream, cal, TBlobHeader{});
    }
    // An existing image entry of that file name is kept with its box and date. A new one is added
    // only when none exists and a file was given.
    result.ImageEntry = FindMapImageEntry(db, imageFile);
    if (result.ImageEntry == 0 && !imageFile.empty()) {
        result.ImageEntry = AddMapFile(db, imageFile, BoxFields(btMapImg, corners, now));
        result.ImageAdded = result.ImageEntry > 0;
    }
    return result;
}

TStoredMapResult StoreMapReplacingImage(TGeoDB& db, const std::string& calName, const std::string& calibText,
                                        const std::string& imageFile, const std::array<TLatLong, 4>& corners,
                                        double now) {
    const int image = FindMapImageEntry(db, imageFile);
    if (image > 0) {
        // Replaces the stored bytes and box and sets the date to now, as AddMapFile does for new
        // entries. StoreMap then finds this entry by name and adds no second image.
        db.UpdateBlobFromFile(image, imageFile, BoxFields(btMapImg, corners, now), TBlobHeader{});
        TGeoDBEntry e = db.GetEntry(image);
        e.DateTime = now;
        db.UpdateEntryRecord(image, e);
    }
    return StoreMap(db, calName, calibText, imageFile, corners, now);
}

TMapImportResult ImportMapFile(TGeoDB& db, const std::string& calFile, double now, const std::string& confine) {
    TMapImportResult result;
    TCalibData data;
    int model = 0;
    std::string text;
    bool read = false;
    try {
        text = ReadWholeFile(calFile);
        // A file that cannot be read and a damaged calibration both end in the same invalid-data
        // message below.
        read = ParseCalibData(text, "", data, model);
    } catch (const EInOutError&) {
    } catch (const EKVLGeoMapError&) {
    }
    if (!read) {
        result.Message = {"MSG_INVALID_CALMAPDATA", {calFile}};
        return result;
    }
    const std::string named = MapAttributeAsWritten(text);
    const std::string nameOnly = FileNameOf(named);
    // Search order: the attribute as written (a relative path resolves against the current
    // folder), then the same file name beside the calibration file, then the bare name in the
    // current folder.
    const std::string candidates[] = {named, (fs::path(calFile).parent_path() / nameOnly).string(), nameOnly};
    std::string image;
    for (const std::string& c : candidates) {
        // The name comes from the file being imported: only a map image may
        // be taken along, never whatever other file it names.
        if (!c.empty() && IsMapImageName(c) && fs::is_regular_file(c) &&
            (confine.empty() || StaysInside(confine, c))) {
            image = c;
            break;
        }
    }
    if (image.empty()) {
        // The message names the bare file name, which is the third candidate.
        result.Message = {"MSG_MISSING_MAPIMAGE", {candidates[2]}};
        return result;
    }
    // Both entries get the box of the parsed corners, and unlike StoreMap no search is made for
    // existing entries of these names.
    result.CalEntry = AddMapFile(db, calFile, BoxFields(btMapCal, data.Corners, now));
    result.ImageEntry = AddMapFile(db, image, BoxFields(btMapImg, data.Corners, now));
    result.Message = {"MSG_MAP_IMPORTED", {data.Caption}};
    return result;
}

TMapExportResult ExportMap(TGeoDB& db, int calEntry, const std::string& base) {
    TMapExportResult result;
    // Both output names are set first, so the caller gets them even when the message reports a
    // failure.
    result.XmlFile = base + ".xml";
    result.ImageFile = base + ".jpg";
    TCalibData data;
    int model = 0;
    if (!ReadStoredMap(db, calEntry, data, model)) {
        result.Message = {"MSG_INVALID_CALMAPDATA", {db.GetEntry(calEntry).Name}};
        return result;
    }
    // The stored image's name is taken before MapName is overwritten with the export path.
    const std::string storedImage = FileNameOf(data.MapName);
    const std::string entryName = db.GetEntry(calEntry).Name;
    data.MapName = fs::absolute(result.ImageFile).string();
    data.Caption = entryName;
    std::string text;
    // The stored model number is clamped to 0..3 before the cast, so for example 7 is written as
    // model 3.
    WriteCalibData(text, true, kCalibIdExported, static_cast<TCalibModel>(std::clamp(model, 0, 3)), data);
    // The XML is written before the image is looked up, so a missing image still leaves the XML
    // file behind.
    WriteFileReplacing(result.XmlFile, text);
    const int image = FindMapImageEntry(db, storedImage);
    if (image == 0) {
        result.Message = {"MSG_MISSING_MAPIMAGE", {storedImage}};
        return result;
    }
    TMemoryStream bytes;
    TBlobHeader header;
    if (!db.RetrieveBLOB(image, bytes, header)) {
        result.Message = {"MSG_MISSING_MAPIMAGE", {storedImage}};
        return result;
    }
    WriteFileReplacing(result.ImageFile, std::string(bytes.Data.begin(), bytes.Data.end()));
    result.Message = {"MSG_MAPEXPORT_COMPLETE", {entryName, result.XmlFile, result.ImageFile}};
    return result;
}

int ImportTimeZoneMap(TGeoDB& db, const std::string& homeDir) {
    // Returns 0 at once when no database is open or an entry of exactly that name already exists,
    // so the map is imported only once.
    if (!db.IsOpen() || db.FindEntry(ExactNamePattern(kTimeZoneMapName)) > 0) return 0;
    const std::string file = homeDir + std::string(kTimeZoneMapName);
    if (!fs::is_regular_file(file)) return 0;
    return ImportMapFile(db, file, MapNow()).CalEntry;
}

TMapCopyResult CopyMapsFromOtherDb(TGeoDB& db, TGeoDB& other, const std::vector<int>& calEntries) {
    TMapCopyResult result;
    // Copies one entry of `other` into `db` as a new entry of the given kind, keeping its name,
    // flags, date, box and header. Returns 0 when the bytes cannot be read.
    auto copy = [&](int n, int kind) {
        TMemoryStream stream;
        TBlobHeader header;
        if (!other.RetrieveBLOB(n, stream, header)) return 0;
        const TGeoDBEntry e = other.GetEntry(n);
        TEntryFields f;
        f.Tag = kind;
        f.StateFlags = e.StateFlags;
        f.DateTime = e.DateTime;
        f.LowLat = e.LowLat;
        f.HighLat = e.HighLat;
        f.LowLong = e.LowLong;
        f.HighLong = e.HighLong;
        return db.AddBlobFromStream(e.Name, stream, f, header);
    };
    for (int n : calEntries) {
        const int copied = copy(n, btMapCal);
        // A calibration that fails to copy is skipped with no problem recorded. One that copies
        // counts even if its image is missing later.
        if (copied <= 0) continue;
        ++result.Copied;
        result.LastCalEntry = copied;
        std::string text;
        // A payload that cannot be read leaves the text empty, which ends in the
        // invalid-calibration problem below.
        ReadPayload(other, n, text);
        TTextSource source(text);
        std::string line, mapName;
        bool found = false;
        while (!found && source.ReadLine(line)) {
            const size_t start = line.find_first_not_of(" \t");
            // Unlike MapAttributeAsWritten, the line only has to start with "<geomap" after blanks
            // and tabs, with no kvlcsuite check.
            if (start == std::string::npos || Lower(line.substr(start, 7)) != "<geomap") continue;
            found = true;
            const auto value = GetAttributeValue(line, "map");
            mapName = FileNameOf(value ? TrimWhitespace(*value) : std::string());
        }
        if (!found) {
            result.Problems.push_back({"MSG_ERROR_INVALIDCALIBFILE", {}});
            continue;
        }
        // The first other entry whose name holds the image's file name;
        // calibrations are passed over, one would never be the image.
        int image = 0;
        const std::string wanted = Lower(mapName);
        // The match is a substring test, so wanted "alps.jpg" also finds "old_alps.jpg" if that
        // entry comes first. An empty image name skips the search.
        for (int k = 1; k <= other.NumEntries() && image == 0 && !wanted.empty(); ++k) {
            const TGeoDBEntry e = other.GetEntry(k);
            if (e.ItemType == itBLOB && e.Tag != btMapCal && Lower(e.Name).find(wanted) != std::string::npos)
                image = k;
        }
        // The problem is recorded both when no image was found and when its copy failed, and the
        // calibration stays copied in either case.
        if (image == 0 || copy(image, btMapImg) <= 0) result.Problems.push_back({"MSG_ERROR_NOMAPIMAGEFILE", {mapName}});
    }
    return result;
}

}  // namespace velmora
