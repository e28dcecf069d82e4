#pragma once
// Setting the dates of photo entries from the capture time in the files'
// EXIF data or from the files' modification times. Entries are found by the
// file name (case ignored); only their records change.
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class TGeoDB;

struct TDatesResult {
    int Changed = 0;
    // Files without a usable EXIF date (rejected, no EXIF block, or a date
    // text that is no date), for the "Missing EXIF Data" list.
    std::vector<std::string> Missing;
    // Files whose name no entry bears.
    std::vector<std::string> NotInDatabase;
};

// The EXIF capture time of `file` ("yyyy:MM:dd HH:mm:ss", as the camera's
// clock showed it) as a day count; nullopt when the file has no EXIF block
// or the text is no date.
std::optional<double> ExifCaptureTime(const std::string& file);

// The EXIF capture time ("yyyy:MM:dd HH:mm:ss") of every file becomes the
// date of the entry of the same name. A date text that is no date leaves the
// entry's date as it was.
TDatesResult DatesFromExif(TGeoDB& db, const std::vector<std::string>& files);
// The modification time of every file becomes the date of its entry.
TDatesResult DatesFromFiles(TGeoDB& db, const std::vector<std::string>& files);

}  // namespace velmora
