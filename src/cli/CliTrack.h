#pragma once
// What the positioning commands (geotag, correlate) take from a database:
// the photos a pattern chooses and a stored track with times.
#include <string>
#include <vector>

#include "CliCommand.h"
#include "Geotagging.h"
#include "PosDataTable.h"

namespace velmora {

class TBabelfish2000;
class TGeoDB;

// The photo entries the pattern finds as the entry chooser finds them (all
// photos for an empty pattern), in entry order. A pattern that does not
// compile stops with the matcher's message (after `option`, the option that
// gave the pattern); so does finding no photo.
std::vector<int> ChosenPhotos(TGeoDB& geo, const std::string& pattern, const std::string& option = "--photos");

// The position-data entry named `name` (exact, ignoring the case of A-Z);
// stops when there is none, it does not read or it has no time column.
TPosDataTable LoadTimedTrack(TGeoDB& geo, const std::string& name, TBabelfish2000& bf);

// The camera-clock options of geotag and correlate: --zone ZONE, --sync
// CAMERA@GPS (repeatable) and --exif-zone; and their help text.
std::vector<TCliOption> CameraClockOptions();
extern const char* const kCameraClockHelp;
// The clock the options give; ECliUsage for a zone or sync that does not read.
TCameraClock CameraClockFromOptions(const TCliArgs& a);
// With --exif-zone, the zone each photo names in its EXIF data; else none.
std::vector<std::optional<int>> PhotoZonesFromOptions(const TCliArgs& a, TGeoDB& geo, const std::vector<int>& photos);

}  // namespace velmora
