#include "LayoutUpgrade.h"

#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "KVL_GeoDB.h"
#include "LazyWriteBatch.h"

namespace velmora {

bool NeedsLayoutUpgrade(const TGeoDB& db) {
    return db.IsOpen() && db.Revision() < kLayoutRevision;
}

TLayoutUpgradeResult UpgradeLayout(TGeoDB& db) {
    TLayoutUpgradeResult result;
    if (!NeedsLayoutUpgrade(db)) return result;
    result.Upgraded = true;
    {
        TLazyWriteBatch batch(db);
        // The first entry whose name contains it (substring match).
        if (const int n = db.FindEntry(kThumbnailIndexName); n > 0) {
            db.DeleteEntry(n);
            result.IndexDeleted = true;
        }
        // Deleting moves the last entry into the gap: look at the same
        // number again.
        for (int n = 1; n <= db.NumEntries();) {
            const TGeoDBEntry e = db.GetEntry(n);
            if (e.ItemType == itBLOB && e.Tag == btThumbnail) {
                db.DeleteEntry(n);
                ++result.ThumbnailsDeleted;
            } else {
                ++n;
            }
        }
        batch.Commit();
    }
    db.SetRevision(kLayoutRevision);
    return result;
}

}  // namespace velmora
