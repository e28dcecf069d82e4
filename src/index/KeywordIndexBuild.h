#pragma once
// The keyword index of a database: building it from the entries' keywords
// and loading it for lookups. The configuration and the three index files
// are entries of kind 7 ("tv_index.cfg", ".ixd", ".ixu", ".ixk"); they are
// worked on as copies in the working directory ("tv_index" + extension).
// Both the desktop program and velmora-cli call these; asking and telling
// the user is theirs.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TIndex.h"

namespace velmora {

class TGeoDB;

struct TKeywordIndexContext {
    TGeoDB& Db;
    std::string WorkDir;  // with a trailing separator
    std::string HomeDir;  // with a trailing separator; configuration files may be read there too
    double Now = 0;       // date of entries added
    // Documents indexed so far of the database's entries.
    std::function<void(int done, int total)> OnProgress;
    // Lets the user interface handle its events between entries.
    std::function<void()> ProcessEvents;
};

struct TKeywordIndexResult {
    int Documents = 0;
    int Keywords = 0;
    bool ConfigurationAdded = false;  // the default configuration was stored
    int ConfigurationErrorLine = 0;   // last line with a syntax error, 0 when none
    std::vector<TSynonymRow> FailedSynonyms;
    std::vector<std::string> RefusedFiles;  // outside the working and home directories
};

// Builds the index anew: stores the default configuration when the database
// has none (or `configuration` when given, replacing the stored one), runs
// it with the synonym block and the meta-information command, and stores
// the three files in the database, each written once. Raises on a bad
// pattern in the configuration (EKVLStringlError) and on I/O failures; the
// database's index entries are only replaced when the build succeeded.
TKeywordIndexResult BuildKeywordIndex(const TKeywordIndexContext& context,
                                      const std::optional<std::string>& configuration = std::nullopt);

// Copies the database's index files to the working directory and opens
// them; nullptr when the database has no index (no ".ixd" entry).
std::unique_ptr<TIndex> LoadKeywordIndex(TGeoDB& db, const std::string& workDir);

// The handler of "/addmetainfo=PATTERN,SOURCE[,ARGUMENT]": indexes every
// entry but system data, thumbnails and originals whose name matches
// PATTERN (case ignored) under its ItemId ("00000042"), with the text that
// SOURCE names: "indexkwd" the keywords, else the caption, else the name;
// "caption" the caption; "descriptor" nothing. Other lines are ignored.
void AddMetaInformation(TIndex& index, TGeoDB& db, const std::string& line,
                        const std::function<void()>& afterEntry = {});

// The lines of the synonym error window, through
// the translator's message keys (synonym "X" already exists as a regular
// keyword; target keyword "X" does not exist).
using TTranslate = std::function<std::string(std::string_view key, const std::vector<std::string>& params)>;
std::vector<std::string> SynonymErrorLines(const std::vector<TSynonymRow>& failed, const TTranslate& tr);

}  // namespace velmora
