#pragma once
// Slide show scripts: the text a slide show entry (kind 8) holds. Lines end
// in CR LF; the options come first, in this order, then one line per slide
// (docs/file-formats.md has the whole layout):
//
//   /DELAY=8
//   /AUTOMATIC=TRUE
//   /LOOP=TRUE
//   /GEOMAP=FALSE
//   /SHOWTITLES=FALSE
//   /ADJUSTSLDSIZE=FALSE
//   /RANDOMSLIDES=FALSE
//   /BKGNDCOLOR=00000000
//   00000012:Beach
//
// A slide names its photo by ItemId, which stays valid while entries move.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TBabelfish2000;
class TGeoDB;

inline constexpr int kMaxSlideDelay = 600;

// The editor's settings; the values here are a new show's.
struct TSlideShowSettings {
    int Delay = 8;  // seconds, 0..kMaxSlideDelay
    bool Automatic = true;
    bool Loop = true;
    bool ShowTitles = false;
    bool AdjustSize = false;
    bool GeoMap = false;
    bool Random = false;
    uint32_t BackgroundColor = 0;  // 0x00BBGGRR; black
    bool operator==(const TSlideShowSettings&) const = default;
};

// One row of the slide list. Entry is the photo's entry number (0 for a row
// whose photo is missing, as "00000000"); ItemId is what the script keeps.
// A missing photo's row remembers the ItemId and title its script line
// had, so that saving the show again does not lose them.
struct TSlideRow {
    int Entry = 0;
    int32_t ItemId = 0;
    std::string Title;
    std::string ScriptTitle;  // the title as the script wrote it (missing rows)
    bool Empty() const { return Entry == 0 && ItemId == 0; }
    bool Missing() const { return Entry == 0 && ItemId != 0; }
    bool operator==(const TSlideRow&) const = default;
};

struct TSlideShow {
    TSlideShowSettings Settings;
    std::vector<TSlideRow> Rows;
};

// The entry number as the lists show it: eight digits with leading zeros.
std::string EntryNumberText(int entry);

// The script of `show`, byte for byte. Empty rows are skipped.
std::string SlideShowScriptText(const TSlideShow& show);

// Reads a script into `show`: automatic, loop and map go off and the delay
// becomes 10 before the options are read; the other settings keep what
// `show` had. The rows are replaced by the script's slides, each looked up
// by ItemId in `db`: its title is the entry's caption, or its name when the
// caption is empty; a slide whose entry is gone gets the translation of
// "missing photo", ": " and the script's title. Lines may end in CR LF or LF.
void ParseSlideShowScript(TGeoDB& db, TBabelfish2000& bf, std::string_view script, TSlideShow& show);

// Loads slide show entry `n` (storage type 7, kind 8) into `show`; false,
// with `show` unchanged, for any other entry.
bool LoadSlideShowScript(TGeoDB& db, TBabelfish2000& bf, int n, TSlideShow& show);

// Stores the script of `show` as the slide show entry `name` with an empty
// BLOB header and `now` as its date: the slide show of that name is
// replaced (its state flags kept), else an entry is added; an entry of
// another kind with the same name is never touched. Returns the entry number.
int SaveSlideShowScript(TGeoDB& db, const TSlideShow& show, std::string_view name, double now);

// The default name of a new show: "Slide Show (YYYY-MM-DD HH:NN:SS)".
std::string DefaultSlideShowName(double now);

// The title of a photo in the lists: its caption, or "[" + name + "]"
// (name cut to 60 bytes, never inside a character) when the caption is empty.
std::string BracketedTitle(std::string_view caption, std::string_view name);

// A slide list row for the photo entry `n` (caption, else name, as loading
// gives it); an empty row for an entry outside the database.
TSlideRow SlideRowOf(TGeoDB& db, int n);

// The entries of kind 8, in entry order.
std::vector<int> SlideShowEntries(TGeoDB& db);

}  // namespace velmora
