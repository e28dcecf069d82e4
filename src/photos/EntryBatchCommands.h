#pragma once
// Commands that change many entries at once: the author of many entries,
// payloads replaced from newer files (one entry or many), and the list of
// entry names. The desktop program picks the entries and files through its
// dialogs, velmora-cli from its arguments; both call these.
#include <functional>
#include <string>
#include <vector>

#include "ThumbnailIndex.h"

namespace velmora {

class TGeoDB;

// Sets field 1 of the tagged meta text of every entry that has a BLOB
// header (an empty author removes it). Returns the entries changed.
int SetAuthorOfEntries(TGeoDB& db, const std::vector<int>& entries, const std::string& author);

enum TUpdateOutcome { uoUpdated, uoNoHeader, uoNoFile, uoFailed };

struct TUpdateResult {
    std::string Entry;
    std::string File;
    TUpdateOutcome Outcome = uoFailed;
    std::string Problem;
};

// Replaces the payload of entry `n` from `file`: with `takeFileName` the
// entry takes the file's name, else keeps its own; its DateTime becomes the
// file's modification time and its source path the file's path; Tag, CFg,
// StateFlags, coordinates, Altitude and the other header fields stay.
// uoNoHeader when the entry has no BLOB header (nothing changes).
TUpdateResult UpdateEntryFromFile(TGeoDB& db, int n, const std::string& file, bool takeFileName);

// The pairs (entry number, file) one after the other, each whole or not at
// all (takeFileName as above); inside one LazyWrite batch. The thumbnails of updated photos are
// made anew and `thumbs` saved. `progress` gets percent done.
std::vector<TUpdateResult> UpdateEntriesFromFiles(TGeoDB& db,
                                                  const std::vector<std::pair<int, std::string>>& jobs,
                                                  bool takeFileName, std::vector<TThumbRecord>& thumbs,
                                                  const std::string& workDir,
                                                  const std::function<void(int)>& progress = {});

// The file of each entry in `folder`: folder + entry name. Entries whose
// names could lead out of the folder (separators, "..") get an empty path.
std::vector<std::pair<int, std::string>> FilesInFolder(TGeoDB& db, const std::vector<int>& entries,
                                                       const std::string& folder);

// Writes the names of `entries` to `file`, one per line, from the last to
// the first. Returns the number of names.
int WriteNameList(TGeoDB& db, const std::vector<int>& entries, const std::string& file);

// The kinds the list of names offers: map calibrations, map images,
// photos, position data, import filters, slide shows, comments.
inline constexpr int kNameListKinds[] = {1, 2, 3, 4, 5, 8, 9};

}  // namespace velmora
