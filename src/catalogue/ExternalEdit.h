#pragma once
// Editing an entry's payload in an outside program: which editor a kind
// goes to, the file the payload is written to, and storing it back.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TGeoDB;

enum TEditorKind { ekNoEditor, ekImageEditor, ekTextEditor, ekSlideShowEditor };

// The editor for a BLOB of kind `tag`: images (map image, photo) to the
// image editor, calibration, position data and import filters to the text
// editor, slide shows to the slide-show editor; kind 10 keeps `previous`,
// other kinds have none.
TEditorKind EditorKindOf(int32_t tag, TEditorKind previous);

// The file name (no folder) an entry is edited as: the name up to its first
// "." and the name's extension, every character other than A-Z, a-z and 0-9
// (the extension's dot apart) replaced by "_". The result never leaves the
// working directory. "Beach 1.jpg" gives "Beach_1.jpg", "a.b.txt" "a.txt".
std::string ExternalEditFileName(std::string_view name);

// The parameters of the editor's command: the file first, then the words of
// the editor parameters setting (blanks separate them; double quotes group).
std::vector<std::string> ExternalEditArguments(const std::string& file, std::string_view params);

// Replaces entry n's payload with `bytes`; name, kind, flags, coordinates,
// altitude and BLOB header stay, DateTime becomes `dateTime`. False for an
// entry number outside the database or an entry that is no BLOB.
bool StoreEditedPayload(TGeoDB& db, int n, const std::vector<uint8_t>& bytes, double dateTime);

// Runs `editor` on `args` and returns once it has ended; raises with the
// system's reason when it cannot start.
using TRunEditor = std::function<void(const std::string& editor, const std::vector<std::string>& args)>;

// The round trip of an outside edit: entry n's payload is written to `file`,
// the editor runs on it with `params`, and the file is stored back (its time
// becomes DateTime) only when the editor changed it. The file is removed at
// the end, whatever happened. True when the payload was stored.
bool EditPayloadExternally(TGeoDB& db, int n, const std::string& file, const std::string& editor,
                           std::string_view params, const TRunEditor& run);

}  // namespace velmora
