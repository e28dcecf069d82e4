/*
 * Loads a stored map from the database. ReadStoredMapSource fetches the calibration blob, parses
 * it for its map name and fetches the image blob of that name. LoadRenderMap decodes those bytes
 * and loads the calibration into a TRenderMap.
 */
#include "StoredMapSource.h"

#include "CalibrationFile.h"
#include "KVL_GeoDB.h"
#include "MapImageFile.h"
#include "StoredMaps.h"

namespace velmora {

bool ReadStoredMapSource(TGeoDB& db, int calEntry, TStoredMapSource& source) {
    TMemoryStream payload;
    TBlobHeader header;
    if (!db.RetrieveBLOB(calEntry, payload, header)) return false;
    // Reset only once the calibration blob has been read, so a missing entry leaves `source`
    // untouched.
    source = {};
    source.CalibText.assign(payload.Data.begin(), payload.Data.end());
    TCalibData data;
    int model = 0;
    if (!ParseCalibData(source.CalibText, "", data, model)) return false;
    source.MapName = data.MapName;
    const int image = FindMapImageEntry(db, data.MapName);
    // A missing or unreadable image entry is no failure: the result is true with ImageEntry left
    // at 0.
    if (image <= 0) return true;
    TMemoryStream bytes;
    if (!db.RetrieveBLOB(image, bytes, header)) return true;
    source.ImageEntry = image;
    source.ImageBytes = std::move(bytes.Data);
    return true;
}

bool LoadRenderMap(TGeoDB& db, int calEntry, TRenderMap& map) {
    TStoredMapSource source;
    if (!ReadStoredMapSource(db, calEntry, source)) return false;
    map.Image = source.ImageEntry > 0
                    ? DecodeMapImage(source.ImageBytes, source.MapName, map.Calibration.ComponentName())
                    : QImage();
    // The image size is set before the calibration is loaded; a null image gives 0 x 0.
    map.Calibration.SetImageSize(map.Image.width(), map.Image.height());
    LoadCalibration(map.Calibration, source.CalibText, "");
    return true;
}

}  // namespace velmora
