#pragma once
// The working directory: the scratch folder that documents are copied out of
// the database into, emptied of its files when the program ends.
#include <string>
#include <vector>

namespace velmora {

struct TCleanUpResult {
    int Deleted = 0;
    // Files that stayed because deleting them failed.
    std::vector<std::string> Failed;
    // The folder was left alone because it is a folder whose files are not
    // ours (see CleanWorkingDirectory).
    bool Refused = false;
};

// Deletes every file directly in `dir`. Names beginning with "." stay, as do
// sub-folders (and links to folders) with everything in them; a link to a
// file is removed, never its target. An empty `dir` does nothing.
//
// Refused, deleting nothing: the file-system root, the user's $HOME and the
// program's home directory (HomeDirectory()). Emptying those at every exit
// would wipe the user's files or the program's support files, and a working
// directory pointed there by mistake is otherwise never noticed.
//
// Never throws: this runs while the program closes.
TCleanUpResult CleanWorkingDirectory(const std::string& dir);

}  // namespace velmora
