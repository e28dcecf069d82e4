#pragma once
// The "maps" command group of velmora-cli: the calibrated maps stored in a
// database (list, import, export, the maps that hold a position, and
// pictures of a map).
#include <ostream>
#include <string>

#include "CliCommand.h"

namespace velmora {

class TGeoDB;
class TCliHome;
struct TMapMessage;

const TCliGroup& MapCommandGroup();

// The calibration entry named NAME: the entry name itself ("Alps.xml") or
// the map name without ".xml". ECliFailure when there is none.
int FindStoredMap(TGeoDB& geo, const std::string& name);

// One line per map: entry number, name, model, corner box, caption, and
// whether its image entry is there.
void PrintMap(std::ostream& out, TGeoDB& geo, int n);
// A stored-map message in the home's language, on a line of its own.
void SayMapMessage(std::ostream& stream, TCliHome& home, const TMapMessage& m);

}  // namespace velmora
