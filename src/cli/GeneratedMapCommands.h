#pragma once
// The generated maps of "maps": blank, whole-earth and satellite maps made
// and stored as the desktop program's map commands make and store them, and
// "maps fetch", a map archive of the map repository imported. Pictures and
// transfers need Qt: RunGeneratedMaps.cpp does that part, and a build
// without Qt keeps the commands and refuses them
// (RunGeneratedMapsUnavailable.cpp).
#include <ostream>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "GeneratedMaps.h"
#include "StoredMaps.h"

namespace velmora {

class TGeoDB;

TCliCommand MapBlankCommand();
TCliCommand MapWholeEarthCommand();
TCliCommand MapSatelliteCommand();
TCliCommand MapFetchCommand();

struct TGeneratedMapPaths {
    std::string Image, Calibration;
    int Width = 0, Height = 0;  // the picture's size
};

TGeneratedMapPaths MakeBlankMapFiles(const std::string& base, const TBlankMapLayout& layout);
TGeneratedMapPaths MakeWholeEarthMapFiles(const std::string& base, const TBlankMapLayout& layout,
                                          const std::string& tileFolder, bool placeNames);
// `service` and `layer` empty: the desktop program's settings, else their
// defaults.
TGeneratedMapPaths MakeSatelliteMapFiles(const std::string& base, const TBlankMapLayout& layout,
                                         std::string service, std::string layer);

struct TFetchedArchive {
    std::string MapName, Archive;
    std::vector<std::string> Unpacked;
    TMapImportResult Import;
};
TFetchedArchive FetchMapArchive(TGeoDB& geo, const std::string& address, const std::string& workDir);

}  // namespace velmora
