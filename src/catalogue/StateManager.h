#pragma once
// The state manager's list: the entries whose name and caption match two
// patterns, each with its 32 state flags as the user edits them, and the
// writing of the edited flags back into the database. The window
// (TFrmStateManager) only shows the rows and passes the user's edits here.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "StateFlags.h"

namespace velmora {

class IPrompt;
class TBabelfish2000;
class TGeoDB;

// Sets the state flags of entry `n`: the record is read again, so that only
// StateFlags changes, and written with UpdateEntryRecord. False (nothing
// written) for an entry number that is not in the database.
bool WriteEntryStateFlags(TGeoDB& db, int n, uint32_t flags);

// Items of the column choice list: "all flags", "all defined flags" (both
// translated), then the 32 flag names.
inline constexpr int kAllFlagsChoice = 0;
inline constexpr int kDefinedFlagsChoice = 1;
inline constexpr int kFirstFlagChoice = 2;  // + i: flag i alone
std::vector<std::string> ColumnChoiceItems(const TStateFlagNames& names, TBabelfish2000& bf);

// Which flag columns choice `choice` shows. "all defined flags" leaves out
// the flags that FlagDefined calls undefined. A choice outside the list
// shows every flag.
std::array<bool, kStateFlagCount> VisibleFlagColumns(int choice, const TStateFlagNames& names,
                                                     std::string_view undefinedTranslation);

struct TStateRow {
    int Entry = 0;       // entry number when listed
    int32_t ItemId = 0;  // identifies the entry again when saving
    std::string Name;
    std::string Caption;
    uint32_t Flags = 0;        // as edited
    uint32_t StoredFlags = 0;  // as listed
    bool Changed = false;      // edited since listing (even if back to as listed)
};

enum class TFlagEdit { feCheck, feUncheck, feInvert };

class TStateManager {
public:
    // `db` must outlive the manager; it may be closed or another database
    // between calls.
    explicit TStateManager(TGeoDB& db);

    // Lists the entries 1 to N in entry order (every kind) whose name matches
    // `namePattern` and whose caption (empty without a BLOB header) matches
    // `titlePattern`, both TGrep patterns ignoring case. Every row starts
    // unchanged. An invalid pattern lists nothing and returns false.
    bool List(std::string_view namePattern, std::string_view titlePattern);
    // Empties the list (no database).
    void Clear();

    const std::vector<TStateRow>& Rows() const { return rows_; }
    size_t RowCount() const { return rows_.size(); }
    // Whether any row was edited since listing or saving.
    bool Modified() const { return modified_; }

    bool Flag(size_t row, int flag) const;
    // Every edit marks its rows changed, also one that sets the value the
    // flag already has. Rows and flags out of range are ignored.
    void SetFlag(size_t row, int flag, bool on);
    void Apply(const std::vector<size_t>& rows, int flag, TFlagEdit edit);

    // Writes the flags of every changed row (WriteEntryStateFlags, with the
    // entry found again by its ItemId when entries moved since listing; an
    // entry that is gone is skipped), in one batch, and clears the marks.
    // Runs OnSaved when anything was written. Returns the number of records
    // written. On an I/O error the marks of the rows not yet written stay.
    int Save();
    // Drops the edits: the flags as listed, no marks.
    void Discard();

    // Before the list is left (window closed, filters changed) with unsaved
    // edits: asks "Changes of document states not saved. Do you want to save
    // them ?" (Yes, No, Cancel). Yes saves, No discards; returns false for
    // Cancel (keep the list as it is). True at once without edits.
    bool SettleUnsavedChanges(IPrompt& prompt, TBabelfish2000& bf);

    // Runs after Save wrote records (the main window rebuilds its view).
    std::function<void()> OnSaved;

private:
    TGeoDB& db_;
    std::vector<TStateRow> rows_;
    bool modified_ = false;
};

}  // namespace velmora
