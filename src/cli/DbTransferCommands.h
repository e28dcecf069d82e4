#pragma once
// More commands of the "db" group: the database view as text, copying a
// database, photos from another database and the layout upgrade.
#include "CliCommand.h"

namespace velmora {

TCliCommand DbListCommand();
TCliCommand DbCopyCommand();
TCliCommand DbImportPhotosCommand();
TCliCommand DbUpgradeCommand();

}  // namespace velmora
