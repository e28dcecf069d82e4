#pragma once
// The configuration language of the keyword index, run by
// TIndex::RunConfiguration. One command per line; lines end at LF, CR and
// other control characters except TAB are dropped; blanks around a line are
// ignored, and so are empty lines and lines starting with "#". Command names
// are compared without regard to case, and a line that begins with "/" and a
// command name is that command ("/stopwordsfile=x" is "/stopwords").
//
//   /adddocs=PATH,RECURSIVE[,EXTRA]  index the files matching PATH (a folder
//                                    and a name with "*" and "?"); RECURSIVE
//                                    "true" includes subfolders
//   /scanstarttrigger=TEXT           scanning starts inactive and begins
//                                    after TEXT in each document
//   /scanstoptrigger=TEXT            scanning pauses after TEXT
//   /stopwords=FILE                  stop-word patterns, one per line;
//                                    selects stop-word mode
//   /thesaurus=FILE                  thesaurus patterns; selects thesaurus mode
//   /addseparators=CODES             CODES become separators
//   /removeseparators=CODES          CODES are no longer separators
//   /noseparators                    no character is a separator
//   /defaultseparators               the separators after opening
//   /omithtmltags=true|false         leave out everything between "<" and ">"
//   /allowed1stchars=CODES           only these characters begin a keyword;
//                                    "41-5A" is a range
//   /minkwdleng=N                    shortest keyword in characters (1..60;
//                                    0, negative or missing is 1)
//
// CODES are hexadecimal character codes of two digits separated by commas,
// each optionally after "$": "3B,0D,0A", "$2C". FILE and PATH keep their
// case and are taken from the configuration's folder when relative; they
// are read only inside the allowed folders (TIndex::SetAllowedFolders).
//
// Legal:   "/NoSeparators", "/AddSeparators=3B,0D,0A", "/minkwdleng",
//          "/Allowed1stChars=30-39, 41-5A", "/adddocs=docs/*.htm,true"
// Syntax errors (the line number is returned): "/stopwords" (no "="),
//          "/adddocs=docs/*.htm" (no ","), "/addseparators=XY" (not a code),
//          "/minkwdleng=many" (not a number)
// Any other line, "/addmetainfo=.*, indexkwd" for one, goes to the
// UnknownCommand event.
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The configuration a database receives with its first index, lines ended
// by CR LF.
extern const std::string_view kDefaultIndexConfiguration;

struct TSynonymPair {
    std::string Target;   // the keyword in the index
    std::string Synonym;  // the new keyword that stands for it
};
// The pairs of the synonym block: the lines after one that begins with
// "/synonyms" up to "/$synonyms" (or the end); each line with "->" gives
// target -> synonym, both trimmed (a side left empty gives no pair).
// Comment lines ("# ...") are skipped.
std::vector<TSynonymPair> ReadSynonymBlock(std::string_view configuration);

// Whether `name` matches the file name pattern `pattern` ("*" any run, "?"
// any one byte); both as given, the caller lower-cases.
bool MatchFileName(std::string_view pattern, std::string_view name);

}  // namespace velmora
