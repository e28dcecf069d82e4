#pragma once
// Consistency check of a database's files as they lie on disk, without
// opening (and so without repairing) them.
#include <string>
#include <vector>

#include "FileSystem.h"

namespace velmora {

// One message per inconsistency; empty when the database is sound.
std::vector<std::string> CheckGeoDBFiles(const std::string& dbName, TFileSystem& fs = DefaultFileSystem());

}  // namespace velmora
