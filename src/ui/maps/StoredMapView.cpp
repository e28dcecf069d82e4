#include "StoredMapView.h"

#include <fstream>

#include "CalibrationFile.h"
#include "KVL_GeoDB.h"
#include "StoredMaps.h"
#include "TGeoMap.h"

namespace velmora {

std::string AuxMapFileName(const std::string& workDir, const std::string& mapName) {
    const size_t slash = mapName.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? mapName : mapName.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    return workDir + "$auxmap" + (dot == std::string::npos ? std::string(".jpg") : file.substr(dot));
}

bool LoadStoredMap(TGeoMap& view, TGeoDB& db, int calEntry, const std::string& workDir) {
    TMemoryStream payload;
    TBlobHeader header;
    if (!db.RetrieveBLOB(calEntry, payload, header)) return false;
    const std::string text(payload.Data.begin(), payload.Data.end());
    auto saved = view.OnMapImageRequest;
    view.OnMapImageRequest = [&](TGeoMap&, std::string& fileName) {
        const int image = FindMapImageEntry(db, fileName);
        if (image <= 0) return;
        const std::string aux = AuxMapFileName(workDir, fileName);
        TMemoryStream bytes;
        TBlobHeader h;
        if (!db.RetrieveBLOB(image, bytes, h)) return;
        std::ofstream out(aux, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.Data.data()), static_cast<std::streamsize>(bytes.Data.size()));
        if (out) fileName = aux;
    };
    struct TRestore {
        TGeoMap& View;
        std::function<void(TGeoMap&, std::string&)> Saved;
        ~TRestore() { View.OnMapImageRequest = std::move(Saved); }
    } restore{view, std::move(saved)};
    TCalibData check;
    int model = 0;
    if (!ParseCalibData(text, "", check, model)) return false;
    view.LoadCalibrationText(text, "");
    return true;
}

}  // namespace velmora
