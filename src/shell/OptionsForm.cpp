/*
 * Copies values between the program options and the options dialog's form, and maps the stored map
 * cache limit onto one of the offered choices. FillFromOptions and ApplyToOptions mirror each
 * other field by field, with two exceptions. The cache limit travels as an index into
 * kMapCacheLimitChoices, and the three map service texts get their defaults back when left empty.
 */
#include "OptionsForm.h"

#include <cmath>

namespace velmora {

size_t NearestMapCacheLimitChoice(double limit) {
    // Without this check every distance would be NaN, no comparison would succeed and index 0
    // would be returned.
    if (std::isnan(limit)) return kMapCacheLimitChoices.size() - 1;
    size_t best = 0;
    double bestDistance = std::fabs(limit - kMapCacheLimitChoices[0]);
    for (size_t i = 1; i < kMapCacheLimitChoices.size(); ++i) {
        const double distance = std::fabs(limit - kMapCacheLimitChoices[i]);
        // Strict < keeps the earlier of two equally near choices. The default 0.6 lies 0.0667 from
        // 0.666666666 and 0.1 from 0.5, so it maps to index 0.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

void TOptionsForm::ResetStateFlagNames() {
    StateFlagNames.fill(kUndefinedFlagName);
}

TOptionsForm FillFromOptions(const TProgramOptions& options) {
    TOptionsForm form;
    form.DisplayPhotoHint = options.DisplayPhotoHint;
    form.MarkThumbnails = options.MarkThumbnails;
    form.MapCacheLimitChoice = NearestMapCacheLimitChoice(options.MapCacheLimit);
    form.PanAfterZoom = options.PanAfterZoom;
    form.DefAuthor = options.DefAuthor;
    form.ImgEditor = options.ImgEditor;
    form.ImgEdParams = options.ImgEdParams;
    form.TxtEditor = options.TxtEditor;
    form.TxtEdParams = options.TxtEdParams;
    form.BlueMarbleDir = options.BlueMarbleDir;
    form.WebMapAddress = options.WebMapAddress;
    form.MapServiceAddress = options.MapServiceAddress;
    form.MapServiceLayer = options.MapServiceLayer;
    form.MapRepository = options.MapRepository;
    form.StateFlagNames = options.StateFlagNames;
    form.FlagDisplayMode = options.FlagDisplayMode;
    return form;
}

void ApplyToOptions(const TOptionsForm& form, TProgramOptions& options) {
    options.DisplayPhotoHint = form.DisplayPhotoHint;
    options.MarkThumbnails = form.MarkThumbnails;
    // at throws std::out_of_range for an index past the five choices instead of reading beyond the
    // array.
    options.MapCacheLimit = kMapCacheLimitChoices.at(form.MapCacheLimitChoice);
    options.PanAfterZoom = form.PanAfterZoom;
    options.DefAuthor = form.DefAuthor;
    options.ImgEditor = form.ImgEditor;
    options.ImgEdParams = form.ImgEdParams;
    options.TxtEditor = form.TxtEditor;
    options.TxtEdParams = form.TxtEdParams;
    options.BlueMarbleDir = form.BlueMarbleDir;
    // The same rule applies to the map service address and layer below; MapRepository has no
    // default and may stay empty.
    options.WebMapAddress = form.WebMapAddress.empty() ? kDefaultWebMapAddress : form.WebMapAddress;
    options.MapServiceAddress = form.MapServiceAddress.empty() ? kDefaultMapServiceAddress : form.MapServiceAddress;
    options.MapServiceLayer = form.MapServiceLayer.empty() ? kDefaultMapServiceLayer : form.MapServiceLayer;
    options.MapRepository = form.MapRepository;
    options.StateFlagNames = form.StateFlagNames;
    options.FlagDisplayMode = form.FlagDisplayMode;
}

}  // namespace velmora
