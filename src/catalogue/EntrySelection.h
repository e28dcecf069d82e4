#pragma once
// The data selector: how commands let the user pick entries of a database by
// kind and pattern (TFrmSelector in the desktop program, a script in tests
// and velmora-cli), and the entry name dialog through which save commands
// name a new or replaced entry.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

namespace velmora {

class TGeoDB;

// Type mask bits: bit n admits Tag n; bit 0 admits every BLOB.
constexpr uint32_t KindBit(int tag) {
    return uint32_t(1) << tag;
}

struct TSelectorRequest {
    TGeoDB* Db = nullptr;  // the database to list
    std::string Title;
    uint32_t TypeMask = KindBit(0);
    // The type box: enabled (the user may change the kind) and its item.
    bool KindChoice = true;
    int KindItem = 0;
    bool Multiple = false;
    // Seven columns (caption, keywords, position, state) instead of two.
    bool Extended = false;
    // Whether the first row starts selected; off where OK would destroy.
    bool SelectFirst = true;
    // When given, exactly these entries are offered (no kind or pattern filter).
    std::optional<std::vector<int>> Entries;
};

// A request for the entries of one kind that the user cannot change.
TSelectorRequest FixedKindRequest(TGeoDB& db, std::string title, int kind, bool multiple);
// Whether the database holds a BLOB entry of that kind.
bool HasDocumentsOfKind(TGeoDB& db, int kind);

// Everything the listing needs besides the database.
struct TSelectorContext {
    // Text of the flags of an entry (the state column and the search in
    // extended mode).
    std::function<std::string(uint32_t flags)> FlagText;
};

struct TSelectorRow {
    int Entry = 0;
    std::string ItemId;  // six digits
    std::string Name, Caption, Keywords, Latitude, Longitude, State;
};

// The rows the selector lists for `request` and `pattern` (ignoring case),
// in entry order. Raises EKVLStringlError for an invalid pattern.
std::vector<TSelectorRow> SelectorRows(const TSelectorRequest& request, const std::string& pattern,
                                       const TSelectorContext& context);

struct TEntryNameRequest {
    TGeoDB* Db = nullptr;
    std::string Caption;
    std::string ProposedName;
    int32_t Kind = 0;  // the existing entries of this kind are listed
};

class ISelectPrompt {
public:
    virtual ~ISelectPrompt() = default;
    // Entry numbers chosen, in list order; empty when cancelled.
    virtual std::vector<int> SelectEntries(const TSelectorRequest& request) = 0;
    // The name entered; nullopt when cancelled.
    virtual std::optional<std::string> AskEntryName(const TEntryNameRequest& request) = 0;
};

}  // namespace velmora

namespace velmora {

class IPrompt;
class TBabelfish2000;

// The save parameters "key=\"value\" ..." of the save dialogs: the value of
// `key` (case-insensitive), empty when missing.
std::string SaveParameter(std::string_view parameters, std::string_view key);

struct TSaveName {
    std::string Name;
    int Existing = 0;  // entry number of the entry to replace; 0 for a new one
};

// The entry name dialog with its existence check: a name that an entry of
// the request's kind bears asks MSG_FILE_ALREADY_EXISTS (Yes replaces it, No
// asks again, Cancel ends); entries of other kinds are never replaced.
// nullopt when the user cancelled.
std::optional<TSaveName> AskNameForSave(ISelectPrompt& select, IPrompt& prompt, TBabelfish2000& bf,
                                        const TEntryNameRequest& request);

}  // namespace velmora
