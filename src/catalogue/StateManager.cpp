/*
 * Keeps an editable copy of each listed entry's state flags and writes back only the rows marked
 * changed. List fills the rows from entries matching two greps, and SetFlag and Apply edit Flags
 * and mark rows. Save writes the marked rows in one lazy-write batch, finding each entry again by
 * ItemId, while Discard restores StoredFlags. modified_ records whether any edit is pending, and
 * SettleUnsavedChanges acts on it.
 */
#include "StateManager.h"

#include "BlobHeaderFields.h"
#include "KVL_GeoDB.h"
#include "KVL_Tr.h"
#include "LazyWriteBatch.h"
#include "Prompt.h"
#include "TBabelfish2000.h"
#include "TGrep.h"

namespace velmora {

namespace {

// Flag 3 gives 8. Callers check ValidFlag first, since a shift by 32 or more is undefined.
constexpr uint32_t Bit(int flag) {
    return uint32_t(1) << flag;
}

bool ValidFlag(int flag) {
    return flag >= 0 && flag < kStateFlagCount;
}

}  // namespace

bool WriteEntryStateFlags(TGeoDB& db, int n, uint32_t flags) {
    if (!db.IsOpen() || n < 1 || n > db.NumEntries()) return false;
    // The whole record is written back; only StateFlags differs from what was read.
    TGeoDBEntry entry = db.GetEntry(n);
    entry.StateFlags = flags;
    db.UpdateEntryRecord(n, entry);
    return true;
}

std::vector<std::string> ColumnChoiceItems(const TStateFlagNames& names, TBabelfish2000& bf) {
    // The two fixed items take indexes 0 and 1, matching kAllFlagsChoice and kDefinedFlagsChoice,
    // so flag i lands at index 2 + i.
    std::vector<std::string> items{bf.Translate(Tr("all flags")), bf.Translate(Tr("all defined flags"))};
    items.insert(items.end(), names.begin(), names.end());
    return items;
}

std::array<bool, kStateFlagCount> VisibleFlagColumns(int choice, const TStateFlagNames& names,
                                                     std::string_view undefinedTranslation) {
    std::array<bool, kStateFlagCount> visible{};
    for (int flag = 0; flag < kStateFlagCount; ++flag) {
        const auto i = static_cast<size_t>(flag);
        if (choice == kDefinedFlagsChoice)
            visible[i] = FlagDefined(names[i], undefinedTranslation);
        else if (choice >= kFirstFlagChoice && choice < kFirstFlagChoice + kStateFlagCount)
            visible[i] = flag == choice - kFirstFlagChoice;
        else
            visible[i] = true;
    }
    return visible;
}

TStateManager::TStateManager(TGeoDB& db) : db_(db) {}

bool TStateManager::List(std::string_view namePattern, std::string_view titlePattern) {
    // Clearing first means a pattern that fails to compile leaves an empty, unmodified list.
    Clear();
    TGrep nameGrep("GrepFileName"), titleGrep("GrepTitle");
    for (TGrep* grep : {&nameGrep, &titleGrep}) {
        grep->SetStopOnError(false);
        grep->SetIgnoreCase(true);
    }
    if (nameGrep.Compile(namePattern) != geNone || titleGrep.Compile(titlePattern) != geNone) return false;
    // With no database open, the list stays empty and the call still counts as success.
    if (!db_.IsOpen()) return true;
    TGeoDB::TReadSession session(db_);
    for (int n = 1; n <= db_.NumEntries(); ++n) {
        const TGeoDBEntry entry = db_.GetEntry(n);
        if (!nameGrep.Matches(entry.Name)) continue;
        TBlobHeader header;
        db_.ReadBlobHeader(n, header);  // cleared for entries without one
        std::string caption = Caption(header);
        if (!titleGrep.Matches(caption)) continue;
        // Flags and StoredFlags start equal and Changed false, so a fresh row is not written.
        rows_.push_back({.Entry = n,
                         .ItemId = entry.ItemId,
                         .Name = entry.Name,
                         .Caption = std::move(caption),
                         .Flags = entry.StateFlags,
                         .StoredFlags = entry.StateFlags});
    }
    return true;
}

void TStateManager::Clear() {
    rows_.clear();
    modified_ = false;
}

// A row or flag out of range reads as false.
bool TStateManager::Flag(size_t row, int flag) const {
    return row < rows_.size() && ValidFlag(flag) && (rows_[row].Flags & Bit(flag)) != 0;
}

void TStateManager::SetFlag(size_t row, int flag, bool on) {
    Apply({row}, flag, on ? TFlagEdit::feCheck : TFlagEdit::feUncheck);
}

void TStateManager::Apply(const std::vector<size_t>& rows, int flag, TFlagEdit edit) {
    if (!ValidFlag(flag)) return;
    for (size_t row : rows) {
        if (row >= rows_.size()) continue;
        TStateRow& r = rows_[row];
        switch (edit) {
            case TFlagEdit::feCheck:
                r.Flags |= Bit(flag);
                break;
            case TFlagEdit::feUncheck:
                r.Flags &= ~Bit(flag);
                break;
            case TFlagEdit::feInvert:
                r.Flags ^= Bit(flag);
                break;
        }
        // The mark is set even when the bit already had that value, so Save writes such a row too.
        r.Changed = true;
        modified_ = true;
    }
}

int TStateManager::Save() {
    int written = 0;
    try {
        TLazyWriteBatch batch(db_);
        for (TStateRow& row : rows_) {
            if (!row.Changed) continue;
            // The row's entry number is only a hint: entries move when others
            // are deleted, and the flags must never land on another document.
            int n = row.Entry;
            // Either check can trigger the search: the number is out of range now, or it holds a
            // different item.
            if (n < 1 || n > db_.NumEntries() || db_.GetEntry(n).ItemId != row.ItemId)
                n = db_.FindItemId(row.ItemId);
            // FindItemId gives 0 or less for an entry that is gone; the row is then skipped.
            if (n > 0 && WriteEntryStateFlags(db_, n, row.Flags)) {
                row.Entry = n;
                row.StoredFlags = row.Flags;
                ++written;
            }
            // The mark is cleared even for a skipped row, so a vanished entry is not searched for
            // again. A write that throws leaves its row's mark set.
            row.Changed = false;
        }
        // Commit can throw. The batch's destructor has already ended lazy write by the time the
        // catch block runs, and modified_ stays true.
        batch.Commit();
    } catch (...) {
        // What was written stays written; the view must show it.
        if (written > 0 && OnSaved) OnSaved();
        throw;
    }
    modified_ = false;
    if (written > 0 && OnSaved) OnSaved();
    return written;
}

void TStateManager::Discard() {
    for (TStateRow& row : rows_) {
        row.Flags = row.StoredFlags;
        row.Changed = false;
    }
    modified_ = false;
}

bool TStateManager::SettleUnsavedChanges(IPrompt& prompt, TBabelfish2000& bf) {
    if (!modified_) return true;
    const int answer = ShowMessageBox(
        prompt, bf.Translate(Tr("Changes of document states not saved. Do you want to save them ?")),
        mtConfirmation, {mbYes, mbNo, mbCancel});
    if (answer == mrYes) {
        // An exception from Save leaves this method with it, before the return.
        Save();
        return true;
    }
    if (answer == mrNo) {
        Discard();
        return true;
    }
    // Cancel, or any answer other than Yes or No, keeps the list and its edits.
    return false;
}

}  // namespace velmora
