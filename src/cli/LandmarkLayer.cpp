/*
 * Loads a stored landmark set for "maps render" and hooks it into the render options as a drawing
 * callback. LoadLandmarkSet turns a position-data entry into a landmark table styled with the home
 * directory's symbols. AddLandmarkLayer passes that table and a TLandmarkLayer to the callback,
 * which fills in Drawn each time the map is painted.
 */
#include "LandmarkLayer.h"

#include <QPainter>

#include "CliCommand.h"
#include "CliDatabase.h"
#include "CliHome.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "DrawSymbol.h"
#include "ImportProcessor.h"
#include "LandmarkSets.h"
#include "RenderMap.h"

namespace velmora {

std::shared_ptr<TLandmarkTable> LoadLandmarkSet(TGeoDB& db, const std::string& name) {
    const int n = FindDocument(db, name, btPositionData);
    // A result of 0 is how FindDocument signals that no position-data entry has that name.
    if (n == 0) throw ECliFailure("no landmark set (position data) named " + Quoted(name));
    std::string why;
    const auto table = LoadPosDataEntry(db, n, &why);
    if (!table) throw ECliFailure("the entry " + Quoted(name) + " holds no readable position data: " + why);
    TCliHome home;
    TSymbolRepository symbols;
    symbols.LoadSymbols(home.Dir() + "vlm_symbols.cfg", "trevanto");  // missing: the default look
    auto landmarks = std::make_shared<TLandmarkTable>();
    for (const TLandMark& m : LandmarksFromTable(*table, home.Bf(), symbols)) landmarks->Append(m);
    landmarks->SetLimit(2'000'000'000);  // a picture shows them all
    return landmarks;
}

std::shared_ptr<TLandmarkLayer> AddLandmarkLayer(TGeoDB& db, const std::string& name, TMapRenderOptions& options) {
    std::shared_ptr<TLandmarkTable> landmarks = LoadLandmarkSet(db, name);
    auto layer = std::make_shared<TLandmarkLayer>();
    layer->Landmarks = landmarks->Count();
    // The lambda holds copies of both shared pointers, so the table and the counts outlive this
    // call. Drawn only has a value once the renderer has run the callback.
    options.DrawSymbols = [landmarks, layer](QPainter& p, const TCalibration& calibration, const TViewState& view) {
        // The seed is fixed at 1, so every run of the callback draws from the same random
        // sequence.
        std::mt19937 rng(1);
        const QSize size(p.device()->width(), p.device()->height());
        layer->Drawn = DrawLandmarks(p, *landmarks, {calibration, view, size}, rng);
    };
    return layer;
}

}  // namespace velmora
