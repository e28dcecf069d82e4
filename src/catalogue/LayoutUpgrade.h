#pragma once
// Databases below revision 2 hold thumbnails and a thumbnail index of an
// older layout. Opening one removes both; the thumbnail refresh that follows
// every open makes them anew.
#include <cstdint>

namespace velmora {

class TGeoDB;

// The revision of the current document layout; new databases get it.
inline constexpr int32_t kLayoutRevision = 2;

struct TLayoutUpgradeResult {
    bool Upgraded = false;      // the database was below revision 2
    bool IndexDeleted = false;  // an entry named like "photoindex.ctn" went
    int ThumbnailsDeleted = 0;  // kind 6 entries that went
};

// Whether the open database needs the upgrade.
bool NeedsLayoutUpgrade(const TGeoDB& db);

// For a database below revision 2: deletes the first entry whose name
// contains "photoindex.ctn", then every BLOB entry of kind 6, then sets the
// revision to 2. The revision is written only after the deletions are
// durable, so an interrupted upgrade runs again at the next open. Does
// nothing when no database is open or the revision is 2 or above.
TLayoutUpgradeResult UpgradeLayout(TGeoDB& db);

}  // namespace velmora
