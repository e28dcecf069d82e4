/*
 * Loads a stored map into a map view. The calibration entry's source is read, its image bytes are
 * written to one fixed file in the working folder, and the view's image request is pointed at that
 * file only while the calibration text loads.
 */
#include "StoredMapView.h"

#include <fstream>

#include "StoredMapSource.h"
#include "TGeoMap.h"

namespace velmora {

std::string AuxMapFileName(const std::string& workDir, const std::string& mapName) {
    // Both kinds of separator count: "maps/alps.png" gives workDir + "$auxmap.png", and a name
    // without a dot gives ".jpg".
    const size_t slash = mapName.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? mapName : mapName.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    return workDir + "$auxmap" + (dot == std::string::npos ? std::string(".jpg") : file.substr(dot));
}

bool LoadStoredMap(TGeoMap& view, TGeoDB& db, int calEntry, const std::string& workDir) {
    TStoredMapSource source;
    if (!ReadStoredMapSource(db, calEntry, source)) return false;
    // The view keeps its image as a file: storing the map again after a
    // new calibration reads it from there.
    std::string aux;
    if (source.ImageEntry > 0) {
        aux = AuxMapFileName(workDir, source.MapName);
        std::ofstream out(aux, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(source.ImageBytes.data()),
                  static_cast<std::streamsize>(source.ImageBytes.size()));
        // A failed write clears the name, so the request handler leaves the file name the
        // calibration gives.
        if (!out) aux.clear();
    }
    auto saved = view.OnMapImageRequest;
    view.OnMapImageRequest = [&aux](TGeoMap&, std::string& fileName) {
        if (!aux.empty()) fileName = aux;
    };
    // The guard restores the old handler even when loading throws; aux, captured by reference,
    // lives until then.
    struct TRestore {
        TGeoMap& View;
        std::function<void(TGeoMap&, std::string&)> Saved;
        ~TRestore() { View.OnMapImageRequest = std::move(Saved); }
    } restore{view, std::move(saved)};
    view.LoadCalibrationText(source.CalibText, "");
    return true;
}

}  // namespace velmora
