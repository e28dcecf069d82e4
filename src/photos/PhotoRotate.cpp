#include "PhotoRotate.h"

#include <algorithm>
#include <future>
#include <optional>
#include <stdexcept>

#include "DocumentKinds.h"
#include "Imaging.h"
#include "KVL_GeoDB.h"
#include "LazyWriteBatch.h"
#include "PhotoImport.h"

namespace velmora {

TRotateResult RotatePhotoEntry(TGeoDB& db, int n, bool clockwise, std::vector<TThumbRecord>& thumbs,
                               const std::string& workDir) {
    if (n < 1 || n > db.NumEntries() || db.GetEntry(n).ItemType != itBLOB || db.GetEntry(n).Tag != btPhoto)
        throw std::invalid_argument("entry " + std::to_string(n) + " is no photo");
    const TGeoDBEntry e = db.GetEntry(n);
    TMemoryStream bytes;
    TBlobHeader header;
    if (!db.RetrieveBLOB(n, bytes, header)) throw std::invalid_argument("photo " + e.Name + " has no payload");

    // The photo turns on a worker while the thumbnail is made here from the
    // same bytes; both are ready before anything is written, so a photo that
    // can't be turned leaves the database as it was.
    std::future<TRotatedJpeg> turning = std::async(std::launch::async, [&] {
        return RotateJpeg90(bytes.Data.data(), bytes.Data.size(), clockwise, e.Name);
    });
    std::optional<TScaledImage> made;
    try {
        made = MakeTurnedThumbnail(bytes.Data.data(), bytes.Data.size(), e.Name, clockwise);
    } catch (...) {
        turning.wait();  // the worker reads `bytes`
        throw;
    }
    TRotatedJpeg turned = turning.get();
    const TScaledImage& thumbnail = *made;

    TLazyWriteBatch batch(db);
    TMemoryStream stream;
    stream.Data = std::move(turned.Jpeg);
    db.UpdateBlobFromStream(n, e.Name, stream, FieldsOf(e), header);
    TThumbRecord record = StoreThumbnail(db, e.ItemId, e.Name, thumbnail, workDir);
    // The record keeps its place, so the photo keeps its slide in the strips.
    const auto it = std::find_if(thumbs.begin(), thumbs.end(),
                                 [&](const TThumbRecord& r) { return r.ItemId == e.ItemId; });
    if (it != thumbs.end())
        *it = std::move(record);
    else
        thumbs.push_back(std::move(record));
    SaveThumbnailIndex(db, thumbs);
    batch.Commit();
    return {turned.Lossless, thumbnail.SourceWidth, thumbnail.SourceHeight};
}

}  // namespace velmora
