#pragma once
// Template expansion: the tags of album page templates replaced by the
// photo's texts, links, pictures and map pictures. docs/web-templates.md
// lists every tag.
//
// A template is processed line by line (lines end at LF; control characters
// other than TAB are dropped). On each line the tags are replaced in a fixed
// order, variable tags until none is left (at most kMaxVariableRounds), every
// other tag once per pass; while a line still holds "[#" the pass is
// repeated, at most 100 passes. Each output line ends with CR LF. Tag names
// are found in any letter case; parameters follow the name and ":" and end
// at the next "#]"; in texts "&colon;" stands for ":".
//
//   [#var:SITE#]      the variable's text
//   [#title#]         caption, else keywords, else "[" + name + "]"
//   [#image:400#]     <img src="imgs/N.jpg" width="300" height="400" alt="..." title="...">
//                     for a 1200 x 1600 photo; [#image#] (no ":") is an error
#include <string>
#include <string_view>

namespace velmora {

struct TAlbumRun;
struct TAlbumPhoto;

struct TExpandEntries {
    const TAlbumPhoto* Current = nullptr;  // none for additional pages
    const TAlbumPhoto* Prev = nullptr;
    const TAlbumPhoto* Next = nullptr;
    bool RestrictToAlbum = false;
};

struct TExpandResult {
    int Result = 0;  // -1: an invalid image, thumb, map or overview tag
    int Line = 0;    // 1-based template line of the error
};

inline constexpr int kMaxTagPasses = 100;
// Variables may name variables; after this many replacements on one line (a
// variable that names itself) or at kMaxExpandedLine bytes the rest stay.
inline constexpr int kMaxVariableRounds = 1000;
inline constexpr size_t kMaxExpandedLine = 1 << 20;

// Appends the expansion of `templ` to `output`. Processing stops after the
// line on which an error result was set. ETVError passes for a random
// insert without file and for a map that the database does not hold.
TExpandResult ExpandTemplate(TAlbumRun& run, std::string_view templ, const TExpandEntries& entries,
                             std::string& output);

}  // namespace velmora
