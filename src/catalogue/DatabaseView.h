#pragma once
// The rows of the database view, apart from the grid that shows them: which
// entries pass the selection filter and the text of each cell.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "DocumentKinds.h"
#include "GeoDBTypes.h"

namespace velmora {

// The cell of a column that means nothing for the entry's kind; shown in
// the language of the view (the key of its translation).
inline constexpr std::string_view kNotApplicable = "(n/a)";

class TGeoDB;
class TGrep;

// Column 0 (hidden) holds the entry number; 1..15 are shown.
inline constexpr int kViewColumnCount = 16;
inline constexpr std::array<std::string_view, kViewColumnCount> kViewColumnHeaders = {
    "",           Tr("ItemId"),   Tr("Name"),     Tr("Type of Entry"), Tr("Lat.Min."), Tr("Lat.Max."),
    Tr("Long.Min."), Tr("Long.Max."), Tr("Altitude"), Tr("Caption"),   Tr("Keywords"), Tr("Comment"),
    Tr("Author"), Tr("Date/Time"), Tr("State"),   Tr("Size")};

// The selection filter offers the kind display names, in Tag order.
inline constexpr int kSelectionFilterCount = kBlobTypeCount;
inline constexpr int kSelectionFilterPhotos = 3;

// Whether `entry` passes selection filter `index`; false for an index
// outside the filter list.
bool EntryPassesSelection(const TGeoDBEntry& entry, int index);

using TViewRow = std::array<std::string, kViewColumnCount>;

// What the cells depend on besides the entry.
struct TViewContext {
    // Translates an English key (column texts such as "date unknown").
    std::function<std::string(std::string_view)> Translate;
    // 0 flags as hexadecimal, 1 hexadecimal and names, 2 names only.
    int FlagDisplayMode = 0;
    std::array<std::string, 32> FlagNames;
    // Shown in brackets in the author column of documents without an author.
    std::string DefAuthor;
};

// The cells of entry `n` (1-based); all empty for a number outside the
// database.
TViewRow FillViewRow(TGeoDB& db, int n, const TViewContext& context);

// Every entry that passes `filterIndex`, in entry order.
std::vector<TViewRow> BuildViewRows(TGeoDB& db, int filterIndex, const TViewContext& context);
// The same, keeping only the entries in whose name, flag name text (the
// names of the set flags), caption, keywords or comment the compiled pattern
// of `search` occurs; an empty pattern keeps all.
std::vector<TViewRow> BuildViewRows(TGeoDB& db, int filterIndex, const TViewContext& context, TGrep& search);

// The text of the state column for `flags` (see the flag display modes).
std::string StateFlagsText(uint32_t flags, int displayMode, const std::array<std::string, 32>& names);

// Commands of the database view's context menu.
enum TGridCommand {
    gcEditMetaData,
    gcSetStateFlags,
    gcRename,
    gcEditEntry,
    gcUpdateEntry,
    gcLoadMap,
    gcDisplayOnMap,
    gcDeleteSelected,
};
// Whether `command` applies to a BLOB entry of kind `tag`.
bool GridCommandEnabled(TGridCommand command, int32_t tag);

// What the preview beside the view shows for an entry.
enum TPreviewKind {
    pkNone,       // road, town and the like: the preview stays as it was
    pkOutline,    // a border: its polygon
    pkText,       // calibration, import filter, slide show
    pkImage,      // map image, photo, thumbnail, original photo
    pkPosData,    // position-data table
    pkEmpty,      // any other document: nothing to show
};
TPreviewKind PreviewKindOf(const TGeoDBEntry& entry);
// Position data larger than this is shown only on request.
inline constexpr int64_t kPosDataPreviewLimit = 4000000;
// The extension of an image entry's name that the preview can show (".jpg",
// ".jpeg", ".bmp", any case, returned as written); empty for others.
std::string PreviewImageExtension(std::string_view name);

// The row a stored selection comes back to: `selected` clamped to 1..rows;
// 0 when there are no rows.
int ClampSelectedRow(int selected, int rows);

}  // namespace velmora
