/*
 * Reads a photo file's own capture time, position, keywords and caption into a TPhotoOwnMetadata,
 * puts them into a new entry's fields and BLOB header, and words them for the import report.
 * ReadPhotoOwnMetadata fills the record once. ApplyOwnMetadata and OwnMetadataText only read it.
 * The reader and ApplyOwnMetadata both join keywords through JoinedKeywords, so the length checked
 * while reading is the length that gets stored.
 */
#include "PhotoOwnMetadata.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include "BlobHeaderFields.h"
#include "ExivPhotoTags.h"
#include "GeoDBTypes.h"
#include "KVL_GeoDB.h"
#include "KVL_Tr.h"
#include "OleDate.h"
#include "PhotoDates.h"
#include "TBabelfish2000.h"

namespace velmora {

TPhotoOwnMetadata ReadPhotoOwnMetadata(const std::string& file) {
    TPhotoOwnMetadata m;
    // A file that can't be read is the import's to report, with its reason.
    try {
        m.CaptureTime = ExifCaptureTime(file);
    } catch (const std::exception&) {
        return m;
    }
    TPhotoTags tags;
    if (!ReadPhotoTags(file, tags)) return m;
    // Only a fix of exactly (0, 0) is dropped; a position with just one coordinate at zero is
    // kept.
    if (tags.Gps && !(tags.Gps->Lat == 0 && tags.Gps->Long == 0))
        m.Position = TExifPosition{tags.Gps->Lat, tags.Gps->Long, tags.Gps->Altitude};
    // Keywords are taken in file order until the first one that would push the joined text past
    // kKeywordsCapacity. That keyword and every later one are left out, shorter ones included, so
    // the kept list is always a prefix of the file's list.
    for (const std::string& raw : tags.Keywords) {
        std::string word = DecodeText(raw);
        std::vector<std::string> more = m.Keywords;
        more.push_back(std::move(word));
        // A keyword cut in the middle would index as a word nobody gave.
        if (JoinedKeywords(more).size() > kKeywordsCapacity) break;
        m.Keywords = std::move(more);
    }
    m.Caption = std::string(CutUtf8(DecodeText(tags.Caption), kCaptionCapacity));
    return m;
}

std::string JoinedKeywords(const std::vector<std::string>& keywords) {
    std::string text;
    for (const std::string& k : keywords) text += (text.empty() ? "" : ", ") + k;
    return text;
}

void ApplyOwnMetadata(const TPhotoOwnMetadata& m, TEntryFields& fields, TBlobHeader& header) {
    if (m.Position) {
        fields.LowLat = static_cast<float>(m.Position->Lat);
        fields.LowLong = static_cast<float>(m.Position->Long);
        // Altitude is written only when the file gave one; otherwise the entry's altitude stays as
        // it was.
        if (m.Position->Altitude) fields.Altitude = static_cast<float>(*m.Position->Altitude);
    }
    if (!m.Keywords.empty()) SetKeywords(header, JoinedKeywords(m.Keywords));
    if (!m.Caption.empty()) SetCaption(header, m.Caption);
}

std::string OwnMetadataText(const TPhotoOwnMetadata& m, TBabelfish2000* bf) {
    const auto tr = [bf](const char* english) { return bf ? bf->Translate(english) : std::string(english); };
    if (m.Empty()) return tr(Tr("No metadata of its own"));
    std::string text;
    const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    if (m.CaptureTime) add(tr(Tr("Capture time")) + " " + FormatOleDate(*m.CaptureTime));
    if (m.Position) {
        char figures[64];
        std::snprintf(figures, sizeof figures, "%.5f, %.5f", m.Position->Lat, m.Position->Long);
        add(tr(Tr("Position")) + " " + figures);
        if (m.Position->Altitude) {
            std::snprintf(figures, sizeof figures, "%.0f m", *m.Position->Altitude);
            add(tr(Tr("Altitude")) + " " + figures);
        }
    }
    if (!m.Keywords.empty()) add(tr(Tr("Keywords")) + " (" + std::to_string(m.Keywords.size()) + ")");
    if (!m.Caption.empty()) add(tr(Tr("Caption")));
    return text;
}

}  // namespace velmora
