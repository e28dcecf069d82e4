#pragma once
// The maps that come over the network, for the window and velmora-cli: the
// satellite map ordered from a map service, and calibrated maps fetched as
// archives from the map repository, unpacked and imported.
#include <stdexcept>
#include <string>
#include <vector>

#include "GeneratedMapImage.h"
#include "HttpTransport.h"
#include "StoredMaps.h"

namespace velmora {

class TGeoDB;

enum class TMapFetchFailure {
    mfServer,    // no answer or not status 200 (MSG_NOMAPSERVER)
    mfNotImage,  // the service answered with something other than a picture
    mfCancelled,
    mfArchive,   // the archive was refused or could not be unpacked
    mfFile,      // a file could not be written
};

class EMapFetch : public std::runtime_error {
public:
    EMapFetch(TMapFetchFailure failure, const std::string& address, const std::string& detail)
        : std::runtime_error(detail.empty() ? address : address + ": " + detail),
          Failure(failure), Address(address), Detail(detail) {}
    TMapFetchFailure Failure;
    std::string Address, Detail;
};

inline constexpr uint64_t kMaxSatelliteMapBytes = 256ull << 20;

// GETs `address` into memory, at most `maxBytes`. Raises EMapFetch
// (mfServer, or mfCancelled after Abort) naming `named`, else the address.
std::string FetchBody(IHttpTransport& http, const std::string& address, uint64_t maxBytes,
                      const IHttpTransport::TProgress& progress = {}, const std::string& named = {});
inline constexpr uint64_t kMaxMapArchiveDownload = 1ull << 30;

struct TSatelliteRequest {
    TBlankMapLayout Layout;  // bounds and size
    std::string Service;     // the service's address, with a query of its own or none
    std::string Layer;
};

// GETs the map and writes `base`.jpg and `base`.xml (sixteen calibration
// points over the picture's own size, biquadratic model). Raises EMapFetch;
// nothing is written then.
TGeneratedMapFiles CreateSatelliteMap(IHttpTransport& http, const std::string& base, const TSatelliteRequest& request,
                                      const IHttpTransport::TProgress& progress = {});

// The pictures a repository page shows (the "src" of its <img> tags), each
// once, at most `max`.
std::vector<std::string> PagePictureSources(const std::string& html, size_t max);

// The map name of a repository link: the text after "$getmap$", empty when
// the link has none.
std::string RepositoryMapOfLink(const std::string& link);
// `relative` resolved against the repository address.
std::string RepositoryAddress(const std::string& repository, const std::string& relative);
// The map name of an archive address: its last part without ".zip"; empty
// when that is no plain file name.
std::string MapNameOfArchive(const std::string& address);

struct TRepositoryMapResult {
    std::string MapName;
    std::string Archive;                // the archive as saved in the working folder
    std::vector<std::string> Unpacked;  // the files it held
    TMapImportResult Import;            // MSG_MAP_IMPORTED, MSG_INVALID_CALMAPDATA or MSG_MISSING_MAPIMAGE
};

// GETs the archive at `address`, saves it as "<map name>.zip" in `workDir`,
// unpacks it there (overwriting) and imports "<map name>.xml" with its image
// found inside `workDir`. Raises EMapFetch.
TRepositoryMapResult FetchRepositoryMap(IHttpTransport& http, TGeoDB& db, const std::string& address,
                                        const std::string& workDir, double now,
                                        const IHttpTransport::TProgress& progress = {});

}  // namespace velmora
