/*
 * Deletes chosen BLOB documents by ItemId and takes related documents along, or only plans such a
 * deletion. TDeletion does the work: Chosen decides by kind whether to refuse, delete a document
 * alone, delete a photo with its thumbnail and original, or delete a calibration with the map
 * image it names. Delete records each removal in the shared result. A null prompt turns TDeletion
 * into a planner, where nothing is asked, shown or removed and repeats are skipped instead.
 * DeleteDocuments runs inside one write batch committed at the end, and callers with entry numbers
 * go through ItemIdsOfEntries first.
 */
#include "DocumentDeletion.h"

#include <algorithm>
#include <map>

#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "KVL_GeoDB.h"
#include "LazyWriteBatch.h"
#include "TBabelfish2000.h"

namespace velmora {

namespace {

class TDeletion {
public:
    TDeletion(TGeoDB& db, IPrompt* prompt, TBabelfish2000* bf, const TDeleteOptions& options)
        : db_(db), prompt_(prompt), bf_(bf), options_(options) {}

    void Chosen(int32_t itemId) {
        // The entry is looked up by ItemId each time because earlier deletions move entries; 0
        // means a cascade has already taken it.
        const int n = db_.FindItemId(itemId);
        if (n == 0) return;
        const TGeoDBEntry e = db_.GetEntry(n);
        if (e.ItemType != itBLOB) return;
        switch (e.Tag) {
            case btThumbnail:
                Refuse(e, kMsgMustNotDeleteThumbnail);
                break;
            case btPhotoOrg:
                Refuse(e, kMsgMustNotDeleteOriginal);
                break;
            case btPhoto:
                Delete(itemId, false);
                DeleteFound(FindThumbnailOf(db_, itemId));
                DeleteFound(FindOriginalOf(db_, itemId));
                break;
            case btMapCal: {
                // The image name must be read before the calibration is deleted, because it comes
                // from the calibration's content.
                const std::string imageName = MapImageName(n);
                Delete(itemId, false);
                DeleteMapImage(imageName);
                break;
            }
            default:
                Delete(itemId, false);
        }
    }

    // Filled while Chosen runs, then moved out by the caller.
    TDeleteResult result;

private:
    // Without a prompt nothing is asked, shown or deleted: the deletion is
    // only planned.
    bool Planning() const { return prompt_ == nullptr; }

    void Refuse(const TGeoDBEntry& e, const char* key) {
        if (!Planning()) ShowMessageBox(*prompt_, bf_->Translate(key, {e.Name}), mtWarning, {mbOK});
        result.Refused.push_back(e.ItemId);
    }

    void Delete(int32_t itemId, bool cascaded) {
        const int n = db_.FindItemId(itemId);
        if (n == 0) return;
        const TGeoDBEntry e = db_.GetEntry(n);
        // In a real run a deleted entry can no longer be found, so repeats stop at the lookup
        // above; while planning nothing is removed, so the list is searched instead.
        if (Planning()) {
            // A photo's thumbnail may also have been chosen on its own.
            for (const TDeletedDocument& d : result.Deleted)
                if (d.ItemId == itemId) return;
        } else {
            db_.DeleteEntry(n);
        }
        result.Deleted.push_back({e.ItemId, e.Name, e.Tag, cascaded});
    }

    void DeleteFound(int n) {
        // n is 0 when no such document exists, and then nothing is recorded.
        if (n > 0) Delete(db_.GetEntry(n).ItemId, true);
    }

    // A calibration whose content can't be read names no image; the
    // calibration itself can still be deleted.
    std::string MapImageName(int n) {
        TMemoryStream stream;
        TBlobHeader header;
        try {
            // A failed retrieve or either exception gives an empty name, and DeleteMapImage then
            // finds no image.
            if (!db_.RetrieveBLOB(n, stream, header)) return {};
        } catch (const EInOutError&) {
            return {};
        } catch (const EKVLError&) {
            return {};
        }
        // The stream's bytes are viewed as text, and the view is used only while the stream lives.
        const std::string_view text(reinterpret_cast<const char*>(stream.Data.data()), stream.Data.size());
        return options_.MapImageNameOf ? options_.MapImageNameOf(text) : CalibrationMapImageName(text);
    }

    void DeleteMapImage(const std::string& imageName) {
        // Only a map image: another document that happens to carry the same
        // name is not the calibration's to take along.
        const int n = FindDocument(db_, std::string(FileNamePart(imageName)), btMapImg);
        if (n == 0) return;
        const TGeoDBEntry image = db_.GetEntry(n);
        // While planning, the image is always counted as going, since no question can be asked.
        if (!Planning()) {
            if (options_.ReleaseMapImage) options_.ReleaseMapImage(image.Name);
            // A No keeps the image, but the calibration has already been deleted by then.
            if (options_.AskBeforeMapImage &&
                ShowMessageBox(*prompt_, bf_->Translate(kMsgDeleteMapImageAsWell, {image.Name}),
                               mtConfirmation, {mbYes, mbNo}) != mrYes)
                return;
        }
        Delete(image.ItemId, true);
    }

    TGeoDB& db_;
    IPrompt* prompt_;
    TBabelfish2000* bf_;
    const TDeleteOptions& options_;
};

}  // namespace

// Thumbnails and originals also count here; they reach Deleted only as cascades, since choosing
// them on their own is refused.
bool TDeleteResult::PhotosChanged() const {
    return std::any_of(Deleted.begin(), Deleted.end(), [](const TDeletedDocument& d) {
        return d.Tag == btPhoto || d.Tag == btThumbnail || d.Tag == btPhotoOrg;
    });
}

TDeleteResult DeleteDocuments(TGeoDB& db, const std::vector<int32_t>& itemIds, IPrompt& prompt,
                              TBabelfish2000& bf, const TDeleteOptions& options) {
    TDeletion deletion(db, &prompt, &bf, options);
    // A closed database gives an empty result before any batch is started.
    if (!db.IsOpen()) return {};
    TLazyWriteBatch batch(db);
    const int total = static_cast<int>(itemIds.size());
    for (int i = 0; i < total; ++i) {
        deletion.Chosen(itemIds[static_cast<size_t>(i)]);
        // Progress counts chosen ItemIds, not deleted documents, so a photo with its thumbnail and
        // original is one step.
        if (options.Progress) options.Progress(i + 1, total);
    }
    // All deletions are written in a single commit after the loop.
    batch.Commit();
    return std::move(deletion.result);
}

TDeleteResult PlanDeletion(TGeoDB& db, const std::vector<int32_t>& itemIds) {
    const TDeleteOptions options;
    TDeletion deletion(db, nullptr, nullptr, options);
    if (!db.IsOpen()) return {};
    for (int32_t itemId : itemIds) deletion.Chosen(itemId);
    return std::move(deletion.result);
}

std::vector<int32_t> ItemIdsOfEntries(const TGeoDB& db, std::vector<int> entryNumbers) {
    // Sorting descending puts equal numbers next to each other for unique: {3, 7, 3} becomes {7,
    // 3}.
    std::sort(entryNumbers.begin(), entryNumbers.end(), std::greater<>());
    entryNumbers.erase(std::unique(entryNumbers.begin(), entryNumbers.end()), entryNumbers.end());
    std::vector<int32_t> itemIds;
    for (int n : entryNumbers)
        if (db.IsOpen() && n >= 1 && n <= db.NumEntries()) itemIds.push_back(db.GetEntry(n).ItemId);
    return itemIds;
}

TDeleteResult DeleteEntries(TGeoDB& db, std::vector<int> entryNumbers, IPrompt& prompt, TBabelfish2000& bf,
                            const TDeleteOptions& options) {
    return DeleteDocuments(db, ItemIdsOfEntries(db, std::move(entryNumbers)), prompt, bf, options);
}

std::string DeletionSummary(const TDeleteResult& plan, TBabelfish2000& bf) {
    std::map<int32_t, int> perKind;
    // std::map keeps the kinds in ascending Tag order, and the lines follow it.
    for (const TDeletedDocument& d : plan.Deleted) ++perKind[d.Tag];
    std::string text;
    for (const auto& [tag, count] : perKind) {
        if (!text.empty()) text += "\n";
        // Two photos and one thumbnail give "Photo: 2" and "Thumbnail Photo: 1" on separate lines,
        // each name translated.
        text += WithoutAccelerator(bf.Translate(BlobTypeDisplayName(tag))) + ": " + std::to_string(count);
    }
    return text;
}

}  // namespace velmora
