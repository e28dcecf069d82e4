#pragma once
// The values the options dialog shows and edits, apart from the widgets: the
// dialog fills a TOptionsForm from the program options, edits it and, when
// confirmed, writes it back. Nothing reaches the program options before that.
#include <array>
#include <cstddef>
#include <string>

#include "ProgramSettings.h"

namespace velmora {

// The map cache limits the dialog offers, in the order of its list; the last
// one switches the cache off.
inline constexpr std::array<double, 5> kMapCacheLimitChoices = {0.666666666, 0.5, 0.3, 0.25, 0.0};
// The thumbnail markings the dialog offers: 0 up to this value. Higher ones
// are set by other commands and survive the dialog unless the user picks one.
inline constexpr int kOfferedMarkThumbnailsMax = 3;
// The name the reset button gives every flag; the word that marks a flag as
// not defined, so it is not translated.
inline constexpr const char* kUndefinedFlagName = "undefined";

// Index in kMapCacheLimitChoices of the choice nearest to `limit`; the first
// of two equally near ones, and the "off" choice for a value that isn't a
// number.
size_t NearestMapCacheLimitChoice(double limit);

struct TOptionsForm {
    bool DisplayPhotoHint = false;
    int MarkThumbnails = 0;
    size_t MapCacheLimitChoice = kMapCacheLimitChoices.size() - 1;
    bool PanAfterZoom = false;
    std::string DefAuthor;
    std::string ImgEditor, ImgEdParams;
    std::string TxtEditor, TxtEdParams;
    std::string BlueMarbleDir;
    std::string WebMapAddress;
    std::string MapServiceAddress, MapServiceLayer, MapRepository;
    std::array<std::string, kStateFlagCount> StateFlagNames;
    int FlagDisplayMode = 0;

    // Shows the names held in the program options again.
    void ReloadStateFlagNames(const TProgramOptions& options) { StateFlagNames = options.StateFlagNames; }
    // Every name becomes kUndefinedFlagName.
    void ResetStateFlagNames();
};

TOptionsForm FillFromOptions(const TProgramOptions& options);
// Writes every value of the form into `options`; the map cache limit as the
// offered value chosen; an emptied web map address as its default.
// ExpertMode is not on the form and stays.
void ApplyToOptions(const TOptionsForm& form, TProgramOptions& options);

}  // namespace velmora
