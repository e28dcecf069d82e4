#include "PhotoImport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_set>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "FileSystem.h"
#include "Imaging.h"
#include "KVL_GeoDB.h"
#include "LazyWriteBatch.h"
#include "OleDate.h"

namespace velmora {

namespace {

double Now() {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return UnixToOleLocal(seconds.count());
}

std::string LowerAscii(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Runs `make(i)` for i = 0..count-1 on worker threads, a few ahead of the
// caller, and hands the results to `take(i, result)` in order on the calling
// thread. `take` returns false to stop; work already started is awaited.
template <class Result>
void InOrder(size_t count, const std::function<Result(size_t)>& make,
             const std::function<bool(size_t, std::future<Result>&)>& take) {
    const size_t window = static_cast<size_t>(ImagingThreads()) * 2;
    std::deque<std::future<Result>> pending;
    size_t next = 0;
    for (size_t i = 0; i < count; ++i) {
        while (next < count && pending.size() < window) {
            pending.push_back(std::async(std::launch::async, make, next));
            ++next;
        }
        std::future<Result> result = std::move(pending.front());
        pending.pop_front();
        if (!take(i, result)) break;
    }
    for (auto& f : pending) f.wait();
}

// Restores the database's progress reporting when a command ends.
class TProgressOff {
public:
    explicit TProgressOff(TGeoDB& db) : db_(db), saved_(std::move(db.OnPercentDone)) { db_.OnPercentDone = {}; }
    ~TProgressOff() { db_.OnPercentDone = std::move(saved_); }
    TProgressOff(const TProgressOff&) = delete;
    TProgressOff& operator=(const TProgressOff&) = delete;

private:
    TGeoDB& db_;
    TOnPercentDoneEvent saved_;
};

// Every photo passes through buffers of megabytes (file bytes, bitmaps) on
// short-lived worker threads. By default the allocator maps each anew and
// hands it back at once, so every byte written faults a fresh page: a third
// of the import's time went there. While a batch runs, freed buffers stay in
// the heap for the next photo; at its end the heap is trimmed again.
class TPhotoBufferHeap {
public:
    TPhotoBufferHeap() {
#if defined(__GLIBC__)
        static std::once_flag once;
        std::call_once(once, [] {
            mallopt(M_MMAP_THRESHOLD, 32 << 20);
            mallopt(M_TRIM_THRESHOLD, 256 << 20);
        });
#endif
    }
    ~TPhotoBufferHeap() {
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }
    TPhotoBufferHeap(const TPhotoBufferHeap&) = delete;
    TPhotoBufferHeap& operator=(const TPhotoBufferHeap&) = delete;
};

void Report(const TPhotoProgress& progress, int percent, const std::string& name) {
    if (progress.OnStep) progress.OnStep(percent, name);
}

// Copies and thumbnails in the working folder only carry the image into the
// database, which makes it durable itself; a sync per file would cost more
// than making the thumbnail.
void WriteWorkFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    DefaultFileSystem().Open(path, TOpenMode::omCreate)->Write(0, bytes.data(), bytes.size());
}

struct TPreparedPhoto {
    TScaledImage Copy;  // only for scaled imports
    TPhotoOwnMetadata Metadata;
};

// The scaled copy's file: the imported name up to its first dot + ".jpg".
std::string CopyFileName(const std::string& importedName) {
    return importedName.substr(0, importedName.find('.')) + ".jpg";
}

}  // namespace

int ImagingThreads() {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

TImportResult ImportPhotos(TGeoDB& db, const std::vector<TImportRow>& rows, const TImportOptions& options,
                           const std::string& workDir, const TPhotoProgress& progress) {
    TImportResult result;
    if (!db.IsOpen() || rows.empty()) return result;
    const TProgressOff quiet(db);
    const TPhotoBufferHeap heap;
    TLazyWriteBatch batch(db);
    const bool scaled = options.Scaling != isAsTheyAre;
    const size_t n = rows.size();
    // The metadata is read on the workers too: it is read from the
    // original, which the scaled copy no longer carries.
    const auto make = [&](size_t i) -> TPreparedPhoto {
        TPreparedPhoto prepared;
        if (options.ReadMetadata) prepared.Metadata = ReadPhotoOwnMetadata(rows[i].Path());
        if (scaled) prepared.Copy = MakeScaledCopy(rows[i].Path(), options.PixelSize);
        return prepared;
    };
    const auto take = [&](size_t i, std::future<TPreparedPhoto>& work) -> bool {
        const TImportRow& row = rows[i];
        Report(progress, static_cast<int>(std::lround((i + 1) * 100.0 / static_cast<double>(n))), row.ImportedName);
        try {
            const TPreparedPhoto prepared = work.get();
            TEntryFields fields;
            fields.Tag = btPhoto;
            TBlobHeader header;
            ApplyOwnMetadata(prepared.Metadata, fields, header);
            int entry = 0;
            if (!scaled) {
                entry = db.AddBlobFromFileNamed(row.Path(), row.ImportedName, fields, header);
            } else {
                const std::string file = workDir + CopyFileName(row.ImportedName);
                WriteWorkFile(file, prepared.Copy.Jpeg);
                entry = db.AddBlobFromFileWithOrigin(file, row.ImportedName, row.Path(), fields, header);
                if (options.Scaling == isScaledAndOriginals && entry > 0) {
                    TEntryFields original;
                    original.Tag = btPhotoOrg;
                    db.AddBlobFromFileWithOrigin(row.Path(), OriginalName(db.GetEntry(entry).ItemId), row.Path(),
                                                 original, TBlobHeader{});
                }
            }
            // The store dated the entry by its file; the capture time replaces that.
            if (entry > 0 && prepared.Metadata.CaptureTime) {
                TGeoDBEntry e = db.GetEntry(entry);
                e.DateTime = *prepared.Metadata.CaptureTime;
                db.UpdateEntryRecord(entry, e);
            }
            ++result.Imported;
            if (options.ReadMetadata) result.Brought.push_back({row.ImportedName, prepared.Metadata});
        } catch (const std::exception& e) {
            result.StoppedAt = row.Path();
            result.Error = e.what();
            return false;
        }
        if (progress.Cancelled && progress.Cancelled()) {
            result.Cancelled = i + 1 < n;
            return false;
        }
        return true;
    };
    InOrder<TPreparedPhoto>(n, make, take);
    batch.Commit();
    return result;
}

bool RefreshThumbnails(TGeoDB& db, std::vector<TThumbRecord>& records, const std::string& workDir,
                       const TPhotoProgress& progress, std::vector<std::string>* failed) {
    if (!db.IsOpen()) return false;
    const TProgressOff quiet(db);
    bool changed = false;

    // Keep the records of photos that are still there, once each.
    std::unordered_set<std::string> seen;
    std::vector<TThumbRecord> kept;
    for (TThumbRecord& record : records) {
        const int n = db.FindEntry("=" + record.Name);
        const bool photo = n > 0 && db.GetEntry(n).ItemType == itBLOB && db.GetEntry(n).Tag == btPhoto;
        if (photo && seen.insert(LowerAscii(record.Name)).second) {
            if (db.GetEntry(n).DateTime > record.Date) changed = true;
            kept.push_back(std::move(record));
        } else {
            changed = true;
        }
    }
    records = std::move(kept);

    // The photos that still need one.
    std::vector<int> missing;
    for (int n = 1; n <= db.NumEntries(); ++n) {
        const TGeoDBEntry e = db.GetEntry(n);
        if (e.ItemType != itBLOB || e.Tag != btPhoto) continue;
        const std::string lower = LowerAscii(e.Name);
        if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".jpg") != 0) continue;
        if (!seen.insert(lower).second) continue;
        missing.push_back(n);
    }
    if (missing.empty()) return changed;

    const TPhotoBufferHeap heap;
    TLazyWriteBatch batch(db);
    // The payloads are read here, in order; workers only decode.
    std::vector<std::vector<uint8_t>> payloads(missing.size());
    std::vector<int32_t> ids(missing.size());
    std::vector<std::string> names(missing.size());
    for (size_t i = 0; i < missing.size(); ++i) {
        const TGeoDBEntry e = db.GetEntry(missing[i]);
        ids[i] = e.ItemId;
        names[i] = e.Name;
    }
    const auto make = [&](size_t i) -> TScaledImage {
        std::vector<uint8_t> bytes = std::move(payloads[i]);
        return MakeThumbnail(bytes.data(), bytes.size(), names[i]);
    };
    // Payloads are fetched just before their decode starts, so memory holds
    // only the photos in flight.
    size_t fetched = 0;
    const auto fetchUpTo = [&](size_t limit) {
        for (; fetched < std::min(limit, missing.size()); ++fetched) {
            TMemoryStream stream;
            TBlobHeader header;
            const int n = db.FindItemId(ids[fetched]);
            if (n > 0 && db.RetrieveBLOB(n, stream, header)) payloads[fetched] = std::move(stream.Data);
        }
    };
    const size_t window = static_cast<size_t>(ImagingThreads()) * 2;
    fetchUpTo(window);
    const auto take = [&](size_t i, std::future<TScaledImage>& thumb) -> bool {
        fetchUpTo(i + 1 + window);
        Report(progress, static_cast<int>((i + 1) * 100 / missing.size()), names[i]);
        TScaledImage image;
        try {
            image = thumb.get();
        } catch (const std::exception&) {
            // Not an image this layer reads: no thumbnail, but the caller hears of it.
            if (failed != nullptr) failed->push_back(names[i]);
            return !(progress.Cancelled && progress.Cancelled());
        }
        records.push_back(StoreThumbnail(db, ids[i], names[i], image, workDir));
        changed = true;
        return !(progress.Cancelled && progress.Cancelled());
    };
    // The first window is fetched before the workers start; the make lambda
    // of later items runs only after take() fetched them.
    InOrder<TScaledImage>(missing.size(), make, take);
    batch.Commit();
    return changed;
}

TThumbRecord StoreThumbnail(TGeoDB& db, int32_t photoItemId, const std::string& photoName,
                            const TScaledImage& image, const std::string& workDir) {
    const std::string file = workDir + ThumbnailName(photoItemId);
    WriteWorkFile(file, image.Jpeg);
    TEntryFields fields;
    fields.Tag = btThumbnail;
    const int existing = FindThumbnailOf(db, photoItemId);
    if (existing > 0)
        db.UpdateBlobFromFile(existing, file, fields, TBlobHeader{});
    else
        db.AddBlobFromFile(file, fields, TBlobHeader{});
    return {photoName, photoItemId, Now(), image.SourceWidth, image.SourceHeight};
}

TThumbnailRefresh UpdateThumbnailIndex(TGeoDB& db, std::vector<TThumbRecord>& records, const std::string& workDir,
                                       const TPhotoProgress& progress) {
    std::set<std::pair<std::string, int32_t>> before;
    for (const TThumbRecord& r : records) before.emplace(r.Name, r.ItemId);
    const size_t loaded = records.size();
    TThumbnailRefresh report;
    report.Saved = RefreshThumbnails(db, records, workDir, progress, &report.Failed);
    // The refresh keeps the records of photos still there as they were and
    // appends one per thumbnail it makes.
    for (const TThumbRecord& r : records) (before.count({r.Name, r.ItemId}) ? report.Kept : report.Made)++;
    report.Dropped = loaded - report.Kept;
    if (report.Saved) SaveThumbnailIndex(db, records);
    return report;
}

TPhotoImportReport ImportPhotosWithThumbnails(TGeoDB& db, const std::vector<TImportRow>& rows,
                                              const TImportOptions& options, const std::string& workDir,
                                              std::vector<TThumbRecord>& records, const TPhotoProgress& importing,
                                              const TPhotoProgress& thumbnails) {
    TPhotoImportReport report;
    report.Import = ImportPhotos(db, rows, options, workDir, importing);
    report.Thumbnails = UpdateThumbnailIndex(db, records, workDir, thumbnails);
    return report;
}

}  // namespace velmora
