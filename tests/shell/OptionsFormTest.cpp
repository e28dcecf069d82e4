// The options dialog's values apart from its widgets: the nearest offered map
// cache limit, the round trip through the form and the flag-name buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "OptionsForm.h"

namespace velmora::test {
namespace {

// NearestMapCacheLimitChoice returns an index into kMapCacheLimitChoices. Values above the largest
// choice, including infinity, show the largest; negatives and NaN show 0.0.
TEST(OptionsForm, MapCacheLimitShowsTheNearestOfferedValue) {
    struct TCase {
        double stored;
        double shown;
    };
    const TCase cases[] = {
        {0.6, 0.666666666},  // the value in force before settings are read
        {0.666666666, 0.666666666},
        {1.0, 0.666666666},
        {0.55, 0.5},
        {0.275, 0.3},  // halfway: either neighbour, never a value that isn't offered
        {0.26, 0.25},
        {0.1, 0.0},
        {0.0, 0.0},
        {-3.0, 0.0},
        {std::numeric_limits<double>::infinity(), 0.666666666},
        {std::numeric_limits<double>::quiet_NaN(), 0.0},
    };
    for (const TCase& c : cases) {
        const size_t choice = NearestMapCacheLimitChoice(c.stored);
        // The index stays in range for every input, including non-finite ones, so indexing the
        // table is safe to check.
        ASSERT_LT(choice, kMapCacheLimitChoices.size()) << c.stored;
        // 0.275 lies exactly between 0.25 and 0.3, so either neighbour is accepted.
        if (c.stored == 0.275)
            EXPECT_TRUE(kMapCacheLimitChoices[choice] == 0.3 || kMapCacheLimitChoices[choice] == 0.25);
        else
            EXPECT_EQ(kMapCacheLimitChoices[choice], c.shown) << c.stored;
    }
}

// Every field is set away from its preset. A cache limit of 0.31 is not one of the offered values,
// so the round trip must snap it.
TProgramOptions SampleOptions() {
    TProgramOptions options;
    options.DisplayPhotoHint = false;
    options.MarkThumbnails = 2;
    options.MapCacheLimit = 0.31;
    options.PanAfterZoom = false;
    options.DefAuthor = "J\xC3\xBCrgen";
    options.ImgEditor = "/usr/bin/gimp";
    options.ImgEdParams = "--new-instance";
    options.TxtEditor = "/usr/bin/kate";
    options.TxtEdParams = "-n";
    options.BlueMarbleDir = "/data/blue marble/";
    options.ExpertMode = true;
    options.FlagDisplayMode = 1;
    for (int i = 0; i < kStateFlagCount; ++i) options.StateFlagNames[size_t(i)] = "flag " + std::to_string(i);
    return options;
}

TEST(OptionsForm, RoundTripKeepsEveryValueAndSnapsTheCacheLimit) {
    const TProgramOptions before = SampleOptions();
    TProgramOptions after;
    // The options are copied into a form and back into a fresh TProgramOptions: 0.31 becomes the
    // nearest choice, 0.3.
    ApplyToOptions(FillFromOptions(before), after);
    EXPECT_EQ(after.DisplayPhotoHint, before.DisplayPhotoHint);
    EXPECT_EQ(after.MarkThumbnails, 2);
    EXPECT_EQ(after.MapCacheLimit, 0.3);
    EXPECT_EQ(after.PanAfterZoom, before.PanAfterZoom);
    EXPECT_EQ(after.DefAuthor, before.DefAuthor);
    EXPECT_EQ(after.ImgEditor, before.ImgEditor);
    EXPECT_EQ(after.ImgEdParams, before.ImgEdParams);
    EXPECT_EQ(after.TxtEditor, before.TxtEditor);
    EXPECT_EQ(after.TxtEdParams, before.TxtEdParams);
    EXPECT_EQ(after.BlueMarbleDir, before.BlueMarbleDir);
    EXPECT_EQ(after.FlagDisplayMode, 1);
    EXPECT_EQ(after.StateFlagNames, before.StateFlagNames);
    // The form does not carry ExpertMode, so the preset false survives.
    EXPECT_FALSE(after.ExpertMode) << "expert mode is not the dialog's";
}

// Resetting sets every name on the form to "undefined" and leaves the source options alone;
// reloading copies the options' names back onto the form.
TEST(OptionsForm, ResetAndReloadOfFlagNamesTouchOnlyTheForm) {
    const TProgramOptions options = SampleOptions();
    TOptionsForm form = FillFromOptions(options);
    form.StateFlagNames[5] = "Printed";
    form.ResetStateFlagNames();
    for (const std::string& name : form.StateFlagNames) EXPECT_EQ(name, "undefined");
    EXPECT_EQ(options.StateFlagNames[5], "flag 5");
    form.ReloadStateFlagNames(options);
    EXPECT_EQ(form.StateFlagNames, options.StateFlagNames);
}

}  // namespace
}  // namespace velmora::test
