#pragma once
// Renaming many photos at once. The desktop program writes the chosen
// photos into a request file, lets the renaming tool (velmora-rename) write
// the new names into an answer file and applies them; `velmora-cli photos
// rename` takes the pairs from a map file. Both go through ApplyPhotoRenames,
// which checks every new name before anything is renamed.
//
// Request file "$tvrename.txt" (CR LF lines): "Trevanto - renaming multiple
// files", then per photo its DateTime as " 3.87654321000000E+0004" (exponent
// notation, leading blank), one blank and the entry name.
// Answer file "$renamed$_$tvrename.txt": the number of pairs, then per pair
// "<" old name ">=<" new name ">".
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ThumbnailIndex.h"

namespace velmora {

class TGeoDB;

inline constexpr const char* kRenameRequestFile = "$tvrename.txt";
inline constexpr const char* kRenameAnswerFile = "$renamed$_$tvrename.txt";
inline constexpr const char* kRenameRequestTitle = "Trevanto - renaming multiple files";

struct TRenamePair {
    std::string OldName;
    std::string NewName;
    bool operator==(const TRenamePair&) const = default;
};

// One photo of a request: its date (day count) and name.
struct TRenameItem {
    double DateTime = 0;
    std::string Name;
};

// " 3.87654321000000E+0004": the day count as the request file writes it.
std::string RenameDateText(double dateTime);
std::string RenameRequestText(const std::vector<TRenameItem>& items);
// The items of a request file's text; lines that do not read are skipped.
std::vector<TRenameItem> ParseRenameRequest(std::string_view text);
std::string RenameAnswerText(const std::vector<TRenamePair>& pairs);
// The pairs of an answer file: at most the number its first line states;
// lines that are not "<old>=<new>" are skipped. Raises EKVLError when the
// first line is no number.
std::vector<TRenamePair> ParseRenameAnswer(std::string_view text);
// The pairs of a map file: "old=new" per line, split at the first "=";
// empty lines and lines starting with "#" are skipped. Raises EKVLError
// naming the line for a line without "=".
std::vector<TRenamePair> ParseRenameMap(std::string_view text);

enum TRenameOutcome { rnRenamed, rnUnchanged, rnNotFound, rnRefused };
enum TRenameRefusal {
    rfNone,
    rfEmpty,      // the new name is empty
    rfSeparator,  // holds "/" or "\"
    rfDotDot,     // holds ".."
    rfControl,    // holds a control character
    rfTooLong,    // longer than 59 bytes
    rfDuplicate,  // given twice (as a new name, or the old name twice)
    rfTaken,      // another entry has that name already
};

struct TRenameResult {
    TRenamePair Pair;
    TRenameOutcome Outcome = rnNotFound;
    TRenameRefusal Refusal = rfNone;
    int Entry = 0;  // the entry renamed or refused
};

// The checks of one new name by itself (not against other names).
TRenameRefusal CheckNewName(const std::string& name);

// The renaming tool's pattern: prefix, the photo's date (YYYY-MM-DD) and
// time (HH-NN-SS), a counter with leading zeros, and the old extension, the
// parts present joined by "_". "Trip_2024-07-15_001.jpg".
struct TRenamePattern {
    std::string Prefix;
    bool Date = true;
    bool Time = false;
    int FirstNumber = 1;
    int Digits = 3;  // 0: no counter
    bool KeepExtension = true;
};
std::vector<std::string> PatternNames(const TRenamePattern& pattern, const std::vector<TRenameItem>& items);

// English text of a refusal, for velmora-cli.
std::string RenameRefusalText(TRenameRefusal refusal);

// Applies `pairs` to the `candidates` (entry numbers) whose name equals an
// old name exactly. Every new name is checked first (names compared without
// regard to ASCII case against each other and against every other entry of
// the database); a refused pair leaves its photo as it is. Renamed photos
// keep their thumbnails: their records in `thumbs` take the new name and
// the index is saved. One result per pair, in their order.
std::vector<TRenameResult> ApplyPhotoRenames(TGeoDB& db, const std::vector<int>& candidates,
                                             const std::vector<TRenamePair>& pairs,
                                             std::vector<TThumbRecord>& thumbs);

// Every photo entry of the database, for the map file of velmora-cli.
std::vector<int> PhotoEntries(TGeoDB& db);

// Runs `program` with `args` and returns once it has ended; raises when it
// cannot start.
using TRunTool = std::function<void(const std::string& program, const std::vector<std::string>& args)>;

// The renaming through the tool: writes the request for `entries` into
// `workDir` (with a trailing separator), runs `tool` on it, reads the answer
// and applies it as ApplyPhotoRenames does. Both files are removed at the
// end. A missing answer raises EInOutError and renames nothing.
std::vector<TRenameResult> RenamePhotosWithTool(TGeoDB& db, const std::vector<int>& entries,
                                                std::vector<TThumbRecord>& thumbs, const std::string& workDir,
                                                const std::string& tool, const TRunTool& run);

}  // namespace velmora
