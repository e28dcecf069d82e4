#include "ImportFilterEntry.h"

#include <stdexcept>

#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "GeoDBTypes.h"
#include "KVL_GeoDB.h"
#include "ScriptValue.h"

namespace velmora {

TFilterSaved SaveImportFilterEntry(TGeoDB& db, std::string_view name, std::string_view text,
                                   std::string_view sourcePath, double dateTime) {
    if (name.empty()) throw std::invalid_argument("an import filter entry needs a name");
    TMemoryStream stream;
    stream.Data.assign(text.begin(), text.end());
    TBlobHeader header;
    header.Clear();
    if (!sourcePath.empty()) header.SetSourcePath(sourcePath);
    TEntryFields fields;
    fields.Tag = btImportFilter;
    fields.DateTime = dateTime;

    // The name as the store keeps it, so that a long name finds the entry an
    // earlier save made of it.
    const std::string stored = StoredText(name, kNameCapacity);
    TFilterSaved saved;
    // A second filter of the same name could never be chosen by name; a photo
    // or map of that name must not lose its payload to a filter.
    saved.Entry = FindDocument(db, stored, btImportFilter);
    saved.Replaced = saved.Entry > 0;
    if (saved.Replaced)
        db.UpdateBlobFromStream(saved.Entry, stored, stream, fields, header);
    else
        saved.Entry = db.AddBlobFromStream(stored, stream, fields, header);
    return saved;
}

std::string ScriptFilterProposedName(double dateTime) {
    std::string when;
    if (!FormatDayCount(dateTime, when)) when = "0000-00-00 00:00:00";
    return "Data Import Script (" + when + ")";
}

}  // namespace velmora
