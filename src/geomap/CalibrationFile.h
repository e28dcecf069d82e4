#pragma once
// The calibration file: the small XML text that names a map image and
// carries its calibration (layout in docs/file-formats.md). The writer and
// the readers are line- and tag-oriented, not a general XML parser. No Qt.
//
// Capacities: a file may describe more than a TCalibData holds. The readers
// ignore the excess (corners beyond four, graticule lines beyond 25, points
// beyond 10 per line and calibration points beyond 200); a count that does
// not match its items is still an error, counted on the items in the file.
#include <functional>
#include <string>
#include <string_view>

#include "Calibration.h"

namespace velmora {

// Identifiers the program writes.
inline constexpr std::string_view kCalibIdStored = "myDataID";           // maps in a database, calibration page
inline constexpr std::string_view kCalibIdExported = "tvcalmap";         // exported maps
inline constexpr std::string_view kCalibIdGenerated = "KVL_geomap_caldata";  // generated maps

// Appends the calibration file to `out`. `decimalSeparator` is the user's
// locale's, used for the values of graticule lines only (every other number
// is written with a point).
void WriteCalibData(std::string& out, bool withDeclaration, std::string_view identifier, TCalibModel model,
                    const TCalibData& data, char decimalSeparator = '.');

// Reads the element with `identifier` (any letter case; empty: the first
// element) into `data`: MapName, Caption and the graticule lines (from 0)
// are always set, the other fields only where the file has their tags.
// `model` is the index of the model's name (0..3), -1 for an unknown name, 1
// when the attribute is missing. Graticule lines with fewer than three
// points are kept. False when no element matches. Raises EKVLGeoMapError
// ("ParseCalibData: ...") for a wrong line type or a count that does not
// match its items.
bool ParseCalibData(std::string_view text, std::string_view identifier, TCalibData& data, int& model);
// The file form: false also when the file cannot be read.
bool ParseCalibDataFile(const std::string& fileName, std::string_view identifier, TCalibData& data, int& model);

// Loads the element with `identifier` into `calibration`: its model
// (conic or Miller by name, every other the biquadratic), names, corners and
// resolution as stored, points and lines (lines of fewer than three points
// dropped), then the parabola table and the fits. `loadImage` is called with
// MapName when it is not empty. Returns whether the graticule lines make
// the parabolic model usable; false also when no element matches, and then
// the calibration is untouched. Raises EKVLGeoMapError with the
// calibration's component name; the calibration is then cleared and holds
// what was read before the fault.
bool LoadCalibration(TCalibration& calibration, std::string_view text, std::string_view identifier,
                     const std::function<void(const std::string&)>& loadImage = {});

}  // namespace velmora
