/*
 * Sets the dates of database entries from a list of photo files, taking either the EXIF capture
 * time or the file's last write time. Each file is matched to an entry by its file name alone,
 * without the folder. Files without a usable date go to Missing, files with no matching entry go
 * to NotInDatabase, and every update is counted in Changed. All updates of one call run inside a
 * single lazy-write batch that is committed at the end. A closed database gives an empty result.
 */
#include "PhotoDates.h"

#include <chrono>
#include <exception>
#include <filesystem>

#include "ImgData.h"
#include "KVL_GeoDB.h"
#include "KVL_Math1.h"
#include "LazyWriteBatch.h"
#include "OleDate.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

// This pattern matches EXIF date text, which separates the date parts with colons.
constexpr const char* kExifDatePattern = "yyyy:MM:dd HH:mm:ss";

// Sets the date of the entry named like `file`; false when there is none.
bool SetDate(TGeoDB& db, const std::string& file, double date) {
    // Only the last path component is looked up, so photos in different folders with the same name
    // reach the same entry.
    const int n = db.FindEntry("=" + fs::path(file).filename().string());
    if (n <= 0) return false;
    TGeoDBEntry entry = db.GetEntry(n);
    entry.DateTime = date;
    db.UpdateEntryRecord(n, entry);
    return true;
}

void Apply(TGeoDB& db, const std::string& file, double date, TDatesResult& result) {
    if (SetDate(db, file, date))
        ++result.Changed;
    else
        result.NotInDatabase.push_back(file);
}

}  // namespace

// A file the reader cannot process, or one without EXIF data, gives nullopt just like an
// unreadable date.
std::optional<double> ExifCaptureTime(const std::string& file) {
    TimgData reader;
    if (!reader.ProcessFile(file) || !reader.HasExif()) return std::nullopt;
    double date = 0;
    int error = -1;
    try {
        date = ScanDateTime(reader.DateTimeText(), kExifDatePattern, 1, error);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
    // A zero day count would replace the date with 1899-12-30.
    if (error != 0 || date == 0) return std::nullopt;
    return date;
}

TDatesResult DatesFromExif(TGeoDB& db, const std::vector<std::string>& files) {
    TDatesResult result;
    // Nothing is listed as missing when the database is closed.
    if (!db.IsOpen()) return result;
    TLazyWriteBatch batch(db);
    for (const std::string& file : files) {
        if (const std::optional<double> date = ExifCaptureTime(file))
            Apply(db, file, *date, result);
        else
            result.Missing.push_back(file);
    }
    batch.Commit();
    return result;
}

TDatesResult DatesFromFiles(TGeoDB& db, const std::vector<std::string>& files) {
    TDatesResult result;
    if (!db.IsOpen()) return result;
    TLazyWriteBatch batch(db);
    for (const std::string& file : files) {
        std::error_code ec;
        const auto written = fs::last_write_time(file, ec);
        if (ec) {
            result.Missing.push_back(file);
            continue;
        }
        // The file clock time is moved to the system clock, cut to whole seconds since the Unix
        // epoch, and converted by UnixToOleLocal into the local day count that the entries store.
        const auto system = std::chrono::file_clock::to_sys(written);
        Apply(db, file, UnixToOleLocal(std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count()),
              result);
    }
    batch.Commit();
    return result;
}

}  // namespace velmora
