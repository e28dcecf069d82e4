/*
 * Builds the selector's rows and runs the name dialog of save commands. SelectorRows walks either
 * the caller's fixed entry list or every entry number in order, all inside one read session, and
 * fills one row per entry. It filters by kind mask and compiled pattern only when no fixed list
 * was given. AskNameForSave repeats the name prompt, checks each name against entries of the
 * requested kind and asks whether to replace a match. SaveParameter pulls one quoted value from a
 * key="value" string, and FixedKindRequest and HasDocumentsOfKind serve commands that work with a
 * single kind.
 */
#include "EntrySelection.h"

#include <cstdio>

#include "BlobHeaderFields.h"
#include "DocumentKinds.h"
#include "KVL_GeoDB.h"
#include "PhotoPositions.h"
#include "Prompt.h"
#include "TBabelfish2000.h"
#include "TGrep.h"

namespace velmora {

namespace {

// Coordinates as text with five decimals, e.g. 48.1 gives "48.10000".
std::string Fixed5(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.5f", value);
    return text;
}

// Non-BLOB entries never pass and bit 0 admits any BLOB. Otherwise the Tag's own bit must be set;
// Tags outside 0..31 are refused because KindBit cannot represent them in a 32-bit mask.
bool KindAdmitted(const TGeoDBEntry& entry, uint32_t mask) {
    if (entry.ItemType != itBLOB) return false;
    if (mask & KindBit(0)) return true;
    return entry.Tag >= 0 && entry.Tag < 32 && (mask & KindBit(entry.Tag)) != 0;
}

}  // namespace

std::vector<TSelectorRow> SelectorRows(const TSelectorRequest& request, const std::string& pattern,
                                       const TSelectorContext& context) {
    std::vector<TSelectorRow> rows;
    TGeoDB* db = request.Db;
    if (db == nullptr || !db->IsOpen()) return rows;
    // Compiled once before the loop, so every candidate is matched against the same expression,
    // ignoring case.
    TGrep grep("Grep1");
    grep.SetIgnoreCase(true);
    grep.Compile(pattern);
    // Without a FlagText callback the state column stays empty and matches only an empty-matching
    // pattern.
    const auto flagText = [&](uint32_t flags) { return context.FlagText ? context.FlagText(flags) : std::string(); };

    std::vector<int> candidates;
    // A given list keeps its own order and any repeats; otherwise every entry number from 1 up is
    // a candidate.
    if (request.Entries) {
        candidates = *request.Entries;
    } else {
        for (int n = 1; n <= db->NumEntries(); ++n) candidates.push_back(n);
    }
    // One read session spans every GetEntry and ReadBlobHeader call of the loop.
    TGeoDB::TReadSession session(*db);
    for (int n : candidates) {
        // Numbers outside 1..NumEntries in a given list are skipped without error.
        if (n < 1 || n > db->NumEntries()) continue;
        const TGeoDBEntry entry = db->GetEntry(n);
        TSelectorRow row;
        row.Entry = n;
        char id[16];
        // At least six digits with leading zeros, e.g. ItemId 42 gives "000042"; wider ids are
        // written whole.
        std::snprintf(id, sizeof id, "%06d", entry.ItemId);
        row.ItemId = id;
        row.Name = entry.Name;
        // Two-column lists show and search the name only: no header reads.
        TBlobHeader header;
        // A failed header read leaves caption and keywords empty instead of dropping the row.
        if (request.Extended && entry.ItemType == itBLOB && db->ReadBlobHeader(n, header)) {
            row.Caption = Caption(header);
            row.Keywords = Keywords(header);
        }
        // A photo marked as having no position gets empty coordinate columns; every other entry
        // shows its low latitude and longitude.
        if (entry.Tag != btPhoto || !HasNoPosition(entry)) {
            row.Latitude = Fixed5(entry.LowLat);
            row.Longitude = Fixed5(entry.LowLong);
        }
        if (request.Extended) row.State = flagText(entry.StateFlags);
        // The row is built before filtering because the pattern is matched against its finished
        // columns; a given entry list bypasses both filters.
        if (!request.Entries) {
            if (!KindAdmitted(entry, request.TypeMask)) continue;
            // In two-column mode only the name can match; extended mode also admits a match in
            // caption, state text or keywords.
            const bool found = grep.Matches(row.Name) ||
                               (request.Extended && (grep.Matches(row.Caption) || grep.Matches(row.State) ||
                                                     grep.Matches(row.Keywords)));
            if (!found) continue;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace velmora

namespace velmora {

// The search runs on lowercased copies, but the value is cut from the original text so its case
// survives; lowering byte by byte keeps positions equal. Example: parameters 'Name="Trip"
// kind="2"' with key "KIND" give "2".
std::string SaveParameter(std::string_view parameters, std::string_view key) {
    const auto lower = [](std::string_view s) {
        std::string out(s);
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    const std::string text = lower(parameters);
    const std::string wanted = lower(key) + "=\"";
    size_t at = 0;
    while ((at = text.find(wanted, at)) != std::string::npos) {
        // A whole key: at the start or after a blank.
        if (at == 0 || text[at - 1] == ' ') {
            const size_t from = at + wanted.size();
            // Without a closing quote the value runs to the end of the parameters.
            const size_t to = parameters.find('"', from);
            return std::string(parameters.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
        }
        // Not a whole key: the search resumes one byte further on.
        ++at;
    }
    return {};
}

TSelectorRequest FixedKindRequest(TGeoDB& db, std::string title, int kind, bool multiple) {
    TSelectorRequest request;
    request.Db = &db;
    request.Title = std::move(title);
    // Only that kind's bit is set, and KindChoice false locks the type box on it.
    request.TypeMask = KindBit(kind);
    request.KindItem = kind;
    request.KindChoice = false;
    request.Multiple = multiple;
    return request;
}

// Linear scan; stops at the first BLOB whose Tag equals `kind`.
bool HasDocumentsOfKind(TGeoDB& db, int kind) {
    for (int n = 1; n <= db.NumEntries(); ++n)
        if (db.GetEntry(n).ItemType == itBLOB && db.GetEntry(n).Tag == kind) return true;
    return false;
}

namespace {

// Only an entry of the kind being saved can be replaced: another kind of
// the same name (a photo named like a track) would lose its data to a Yes.
int FindEntryOfKind(TGeoDB& db, const std::string& name, int32_t kind) {
    // Kind 0 accepts an entry of any type with this name. Otherwise the BLOB matches are walked
    // from entry 1 on, each search resuming after the previous hit, until one has the wanted Tag.
    const std::string pattern = "=" + name;
    if (kind == 0) return db.FindEntry(pattern);
    for (int n = db.FindEntryFiltered(pattern, itBLOB, 255, 1); n > 0;
         n = db.FindEntryFiltered(pattern, itBLOB, 255, n + 1))
        if (db.GetEntry(n).Tag == kind) return n;
    return 0;
}

}  // namespace

std::optional<TSaveName> AskNameForSave(ISelectPrompt& select, IPrompt& prompt, TBabelfish2000& bf,
                                        const TEntryNameRequest& request) {
    // A working copy, so only the proposed name changes between rounds.
    TEntryNameRequest ask = request;
    for (;;) {
        const std::optional<std::string> name = select.AskEntryName(ask);
        if (!name) return std::nullopt;
        // Without a database nothing is checked and every name counts as new.
        const int existing = request.Db != nullptr ? FindEntryOfKind(*request.Db, *name, request.Kind) : 0;
        if (existing <= 0) return TSaveName{*name, 0};
        const int answer = ShowMessageBox(prompt, bf.Translate("MSG_FILE_ALREADY_EXISTS", {*name}), mtConfirmation,
                                          {mbYes, mbNo, mbCancel});
        if (answer == mrYes) return TSaveName{*name, existing};
        // Cancel, or any answer other than Yes or No, ends the dialog; No asks again with the
        // rejected name proposed.
        if (answer != mrNo) return std::nullopt;
        ask.ProposedName = *name;
    }
}

}  // namespace velmora
