/*
 * The Qt-based forms of the generated-map functions. Each creates a TOffscreenGui that lives for
 * the whole call and then runs the map maker. Each turns the maker's errors into ECliFailure
 * messages for the command line. Paths copies the image, calibration and size fields into the form
 * that the map commands use.
 */
#include "CliDatabase.h"
#include "GeneratedMapCommands.h"
#include "GeneratedMapImage.h"
#include "KVL_Error.h"
#include "MapDownloads.h"
#include "OffscreenGui.h"
#include "ProgramSettings.h"
#include "QtHttpTransport.h"
#include "UpdateProcesses.h"
#include "WholeEarthMap.h"

namespace velmora {

namespace {

TGeneratedMapPaths Paths(const TGeneratedMapFiles& files) {
    return {files.Image, files.Calibration, files.Width, files.Height};
}

// Only server failures and answers that are not images get their own wording with the address and
// detail; every other failure kind keeps e.what().
[[noreturn]] void Fail(const EMapFetch& e) {
    switch (e.Failure) {
        case TMapFetchFailure::mfServer:
            throw ECliFailure(e.Address + " could not be reached or did not give the file: " + e.Detail);
        case TMapFetchFailure::mfNotImage:
            throw ECliFailure("the map server " + e.Address + " did not answer with a picture: " + e.Detail);
        default:
            throw ECliFailure(e.what());
    }
}

}  // namespace

TGeneratedMapPaths MakeBlankMapFiles(const std::string& base, const TBlankMapLayout& layout) {
    const TOffscreenGui gui;  // label fonts
    return Paths(CreateBlankMap(base, layout));
}

TGeneratedMapPaths MakeWholeEarthMapFiles(const std::string& base, const TBlankMapLayout& layout,
                                          const std::string& tileFolder, bool placeNames) {
    const TOffscreenGui gui;  // place-name fonts
    // The request gathers the layout, the tile folder and the place-name switch together with the
    // cmBiquadraticPn setting.
    TWholeEarthRequest request{layout, tileFolder, placeNames, cmBiquadraticPn};
    try {
        return Paths(CreateWholeEarthMap(base, request));
    } catch (const EInOutError& e) {
        throw ECliFailure(std::string("the whole-earth map was not made: ") + e.what());
    }
}

TGeneratedMapPaths MakeSatelliteMapFiles(const std::string& base, const TBlankMapLayout& layout, std::string service,
                                         std::string layer) {
    const TOffscreenGui gui;  // picture readers and the network
    // Each value is tried in turn: the argument, then the desktop setting, then the built-in
    // default; an empty value moves on to the next.
    if (service.empty()) service = DesktopSetting("MapServiceAddress");
    if (service.empty()) service = kDefaultMapServiceAddress;
    if (layer.empty()) layer = DesktopSetting("MapServiceLayer");
    if (layer.empty()) layer = kDefaultMapServiceLayer;
    TQtHttpTransport http;
    try {
        return Paths(CreateSatelliteMap(http, base, {layout, service, layer}));
    } catch (const EMapFetch& e) {
        // Fail is [[noreturn]], so no return statement is needed after the catch.
        Fail(e);
    }
}

TFetchedArchive FetchMapArchive(TGeoDB& geo, const std::string& address, const std::string& workDir) {
    const TOffscreenGui gui;
    TQtHttpTransport http;
    try {
        TRepositoryMapResult r = FetchRepositoryMap(http, geo, address, workDir, MapNow());
        // Copies the fields into TFetchedArchive and moves Unpacked instead of copying it.
        return {r.MapName, r.Archive, std::move(r.Unpacked), r.Import};
    } catch (const EMapFetch& e) {
        Fail(e);
    }
}

}  // namespace velmora
