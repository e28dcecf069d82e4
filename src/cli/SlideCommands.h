#pragma once
// The "slides" command group of velmora-cli: the slide shows of a database,
// the rows of one show, and a new show made of the photos a pattern names.
#include "CliCommand.h"

namespace velmora {

const TCliGroup& SlideCommandGroup();

}  // namespace velmora
