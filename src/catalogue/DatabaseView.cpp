#include "DatabaseView.h"

#include <algorithm>
#include <cstdio>

#include "KVL_GeoDB.h"
#include "OleDate.h"

namespace velmora {

namespace {

constexpr std::string_view kNotApplicable = "(n/a)";
constexpr double kDateUnknown = -9999.0;

std::string Digits8(long long value) {
    char text[24];
    std::snprintf(text, sizeof text, "%08lld", value);
    return text;
}

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The columns that hold nothing for an entry, by item type and, for BLOBs,
// by kind.
std::vector<int> NotApplicableColumns(const TGeoDBEntry& entry) {
    switch (entry.ItemType) {
        case itBorder:
        case itRiver:
        case itRoad:
        case itRoute:
            return {8, 9, 10, 11, 12};
        case itTown:
            return {5, 7, 9, 10, 11, 12};
        case itCity:
        case itLake:
            return {9, 10, 11, 12};
        case itBLOB:
            switch (entry.Tag) {
                case btMapImg:
                case btImportFilter:
                case btThumbnail:
                case btSystem:
                case btSlideShow:
                    return {4, 5, 6, 7, 8};
                case btPhoto:
                case btPhotoOrg:
                    return {5, 7};
                case btMapCal:
                case btPositionData:
                    return {8};
                default:
                    return {};
            }
        default:
            return {};
    }
}

}  // namespace

bool EntryPassesSelection(const TGeoDBEntry& entry, int index) {
    if (index == 0) return true;
    if (index >= 1 && index <= 8) return entry.ItemType == itBLOB && entry.Tag == index;
    switch (index) {
        case 10: return entry.ItemType == itBorder;
        case 11: return entry.ItemType == itTown;
        case 12: return entry.ItemType == itCity;
        case 13: return entry.ItemType == itLake;
        case 14: return entry.ItemType == itRoad;
        case 15: return entry.ItemType == itRiver;
        case 16: return entry.ItemType == itRoute;
        default: return false;  // "Comment", "Original Photo" and anything else
    }
}

std::string StateFlagsText(uint32_t flags, int displayMode, const std::array<std::string, 32>& names) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", flags);
    if (displayMode != 1 && displayMode != 2) return hex;
    std::string text;
    for (int bit = 0; bit < 32; ++bit)
        if (flags & (uint32_t(1) << bit)) text += " " + names[static_cast<size_t>(bit)] + ";";
    if (!text.empty()) text.pop_back();
    return displayMode == 1 ? std::string(hex) + ": " + text : text;
}

TViewRow FillViewRow(const TGeoDB& db, int n, const TViewContext& context) {
    TViewRow row;
    if (n < 1 || n > db.NumEntries()) return row;
    const TGeoDBEntry entry = db.GetEntry(n);
    const auto translate = [&](std::string_view key) {
        return context.Translate ? context.Translate(key) : std::string(key);
    };
    row[0] = Digits8(n);
    row[1] = Digits8(entry.ItemId);
    row[2] = entry.Name;
    row[3] = entry.ItemType == itBLOB ? translate(BlobTypeDisplayName(entry.Tag))
                                       : std::string(ItemTypeName(entry.ItemType));
    row[4] = Fixed(entry.LowLat, 6);
    row[5] = Fixed(entry.HighLat, 6);
    row[6] = Fixed(entry.LowLong, 6);
    row[7] = Fixed(entry.HighLong, 6);
    row[8] = Fixed(entry.Altitude, 1);
    row[13] = entry.DateTime == kDateUnknown ? translate(Tr("date unknown")) : FormatOleDate(entry.DateTime);
    // The view shows two blanks between date and time.
    if (entry.DateTime != kDateUnknown && row[13].size() == 19) row[13].insert(10, " ");
    row[14] = StateFlagsText(entry.StateFlags, context.FlagDisplayMode, context.FlagNames);
    char size[16];
    std::snprintf(size, sizeof size, "%8lld",
                  entry.ItemType == itBLOB ? static_cast<long long>(entry.Size) + 120 : 120LL);
    row[15] = size;
    for (int column : NotApplicableColumns(entry)) row[static_cast<size_t>(column)] = kNotApplicable;
    return row;
}

std::vector<TViewRow> BuildViewRows(const TGeoDB& db, int filterIndex, const TViewContext& context) {
    std::vector<TViewRow> rows;
    for (int n = 1; n <= db.NumEntries(); ++n)
        if (EntryPassesSelection(db.GetEntry(n), filterIndex)) rows.push_back(FillViewRow(db, n, context));
    return rows;
}

int ClampSelectedRow(int selected, int rows) {
    if (rows <= 0) return 0;
    return std::clamp(selected, 1, rows);
}

}  // namespace velmora
