// The calibration procedure's state: commands, instructions, the nearest
// point for moving and the web-map address.
#include <gtest/gtest.h>

#include <clocale>

#include "CalibrationProcedure.h"

namespace velmora {
namespace {

// Adds points on a plate carrée grid (0.01° per pixel) spread over the
// whole 1000 x 800 image.
void AddSpread(TCalibration& c, TCalibrationProcedure& proc, int from, int to) {
    // Eight pixels spread over corners, edges and middle; AddSpread adds those with index
    // from..to-1, so a test can add them in steps.
    const TPixel pixels[] = {{50, 40}, {950, 760}, {900, 60}, {80, 700}, {500, 400}, {300, 200}, {700, 600},
                             {200, 500}};
    for (int i = from; i < to; ++i) {
        const TPixel p = pixels[i];
        // Plate carrée at 0.01° a pixel. Example: (950, 760) gives 42.4 N, 19.5 E.
        c.AddCalibPoint(p.X, p.Y, 50 - p.Y * 0.01, 10 + p.X * 0.01);
        // Reported after every single add, so the procedure sees each count.
        proc.PointAdded(c);
    }
}

TEST(CalibrationProcedure, NewMapOffersOnlyLoadingUntilAnImageIsThere) {
    TCalibrationProcedure proc;
    EXPECT_FALSE(proc.Active());
    // A new map starts with only LoadImage and Abort enabled.
    proc.StartNew();
    EXPECT_TRUE(proc.Active());
    EXPECT_EQ(proc.LoadImage, (TCalibCommand{true, true}));
    EXPECT_EQ(proc.Abort, (TCalibCommand{true, true}));
    for (const TCalibCommand* c : {&proc.Add, &proc.Remove, &proc.Move, &proc.Oops, &proc.Store})
        EXPECT_FALSE(c->Enabled);
    EXPECT_EQ(proc.Instruction.Key, "MSG_MAPCAL_STEP0");

    // Once the image is there, adding, removing and moving become possible, and the instruction
    // shows the count "0".
    proc.ImageLoaded();
    EXPECT_FALSE(proc.LoadImage.Enabled);
    EXPECT_EQ(proc.Add, (TCalibCommand{true, true}));
    EXPECT_TRUE(proc.Remove.Enabled && proc.Move.Enabled);
    EXPECT_FALSE(proc.Store.Enabled);
    EXPECT_EQ(proc.Instruction, (TCalibInstruction{"MSG_MAPCAL_STEP2", {"0"}, false}));

    // Ending resets every command to its default value.
    proc.End();
    EXPECT_FALSE(proc.Active());
    for (const TCalibCommand* c :
         {&proc.LoadImage, &proc.Add, &proc.Remove, &proc.Move, &proc.Oops, &proc.Store, &proc.Abort})
        EXPECT_EQ(*c, TCalibCommand{});
}

TEST(CalibrationProcedure, TheSeventhPointEnablesStoring) {
    TCalibration c;
    c.SetImageSize(1000, 800);
    TCalibrationProcedure proc;
    proc.StartNew();
    proc.ImageLoaded();
    // Six points still ask for more.
    AddSpread(c, proc, 0, 6);
    EXPECT_EQ(proc.Instruction, (TCalibInstruction{"MSG_MAPCAL_STEP2", {"6"}, false}));
    EXPECT_FALSE(proc.Store.Enabled);
    // The seventh point switches the instruction to step 3 and enables storing.
    AddSpread(c, proc, 6, 7);
    EXPECT_EQ(proc.Instruction, (TCalibInstruction{"MSG_MAPCAL_STEP3", {"7"}, false}));
    EXPECT_EQ(proc.Store, (TCalibCommand{true, true}));
}

TEST(CalibrationProcedure, InstructionTable) {
    struct TCase {
        int Count;
        bool Poor;
        const char* Key;
    };
    // The step changes between 6 and 7 points; a poor spread overrides the count whatever it is.
    const TCase cases[] = {{0, false, "MSG_MAPCAL_STEP2"}, {6, false, "MSG_MAPCAL_STEP2"},
                           {7, false, "MSG_MAPCAL_STEP3"}, {3, true, "MSG_POORCALPOINTS"},
                           {9, true, "MSG_POORCALPOINTS"}};
    for (const TCase& t : cases) {
        const TCalibInstruction i = PointsInstruction(t.Count, t.Poor);
        EXPECT_EQ(i.Key, t.Key) << t.Count;
        EXPECT_EQ(i.Warning, t.Poor);
        // Parameters are checked only for the count instructions.
        if (!t.Poor) {
            EXPECT_EQ(i.Params, std::vector<std::string>{std::to_string(t.Count)});
        }
    }
}

TEST(CalibrationProcedure, PointsOnFortyPercentOfTheWidthWarn) {
    TCalibration c;
    c.SetImageSize(1000, 1000);
    TCalibrationProcedure proc;
    proc.StartNew();
    proc.ImageLoaded();
    // 40 % of the width, 80 % of the height.
    const TPixel pixels[] = {{300, 100}, {700, 900}, {500, 500}, {300, 900}};
    for (const TPixel& p : pixels) {
        c.AddCalibPoint(p.X, p.Y, 50 - p.Y * 0.01, 10 + p.X * 0.01);
        proc.PointAdded(c);
    }
    EXPECT_EQ(proc.Instruction.Key, "MSG_POORCALPOINTS");
    EXPECT_TRUE(proc.Instruction.Warning);
    // Widened to 90 %: well spread again, with the count.
    c.AddCalibPoint(950, 500, 45, 19.5);
    c.AddCalibPoint(50, 500, 45, 10.5);
    proc.PointAdded(c);
    EXPECT_EQ(proc.Instruction, (TCalibInstruction{"MSG_MAPCAL_STEP2", {"6"}, false}));
}

TEST(CalibrationProcedure, RemovingAndUndoingDriveOopsAndStore) {
    TCalibration c;
    c.SetImageSize(1000, 800);
    TCalibrationProcedure proc;
    proc.StartNew();
    proc.ImageLoaded();
    AddSpread(c, proc, 0, 4);
    // The click at (52, 41) is near the first point (50, 40), and RemoveCalibPoint's result tells
    // the procedure whether anything was removed.
    proc.PointRemoved(c.RemoveCalibPoint(52, 41), c);
    EXPECT_TRUE(proc.Oops.Enabled);
    EXPECT_TRUE(proc.Store.Enabled);
    // The count shown after removal is 3.
    EXPECT_EQ(proc.Instruction.Params, std::vector<std::string>{"3"});
    proc.Undone(c);  // the window undid it
    EXPECT_FALSE(proc.Oops.Enabled);

    TCalibrationProcedure empty;
    empty.StartNew();
    empty.ImageLoaded();
    // A false result means nothing was removed, so neither Oops nor Store is enabled.
    empty.PointRemoved(false, TCalibration{});
    EXPECT_FALSE(empty.Oops.Enabled) << "nothing removed";
    EXPECT_FALSE(empty.Store.Enabled);
}

TEST(CalibrationProcedure, AdjustingEnablesStoringWithTheFirstChange) {
    TCalibration c;
    c.SetImageSize(1000, 800);
    TCalibrationProcedure proc;
    // Adjusting starts without loading an image, with the editing commands on and storing off.
    proc.StartAdjust();
    EXPECT_EQ(proc.Instruction.Key, "MSG_MAPCAL_ADJUST");
    EXPECT_FALSE(proc.LoadImage.Enabled);
    EXPECT_TRUE(proc.Add.Enabled && proc.Remove.Enabled && proc.Move.Enabled);
    EXPECT_FALSE(proc.Store.Enabled);
    // A single added point is enough change to enable storing.
    AddSpread(c, proc, 0, 1);
    EXPECT_TRUE(proc.Store.Enabled);

    TCalibrationProcedure moved;
    moved.StartAdjust();
    // Moving a point also counts as a change.
    moved.PointMoved(c);
    EXPECT_TRUE(moved.Store.Enabled);
    TCalibrationProcedure model;
    model.StartAdjust();
    // Choosing a model also counts as a change.
    model.ModelChosen();
    EXPECT_TRUE(model.Store.Enabled);
}

TEST(CalibrationProcedure, NearestPointForMoving) {
    TCalibData d;
    // With no points the result is -1.
    EXPECT_EQ(NearestCalibPoint(d, {0, 0}), -1);
    d.NumCalPoints = 3;
    d.CalPoints[0] = {0, 0, 10, 10};
    d.CalPoints[1] = {0, 0, 20, 10};
    d.CalPoints[2] = {0, 0, 100, 100};
    EXPECT_EQ(NearestCalibPoint(d, {99, 98}), 2);
    // (15, 10) is 5 pixels from both of the first two points; the lower index wins.
    EXPECT_EQ(NearestCalibPoint(d, {15, 10}), 0) << "equally near: the first stays";
    EXPECT_EQ(NearestCalibPoint(d, {16, 10}), 1);
    // A point far beyond any image is still found.
    d.NumCalPoints = 1;
    // Coordinate differences of 4,000,000,000 in each axis do not fit in an int; the test expects
    // the point to be found anyway.
    d.CalPoints[0] = {0, 0, -2000000000, 2000000000};
    EXPECT_EQ(NearestCalibPoint(d, {2000000000, -2000000000}), 0);
}

TEST(CalibrationProcedure, WebMapAddressIgnoresTheLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    // Where that locale is missing, setlocale fails and the current locale stays; the expectations
    // hold either way.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // where installed: a comma locale
    EXPECT_EQ(WebMapAddress("https://maps.example.org/", 47.5, -11.25),
              "https://maps.example.org/googlemap.php?lat=47.500000&long=-11.250000&mag=14");
    // Six-decimal rounding: -0.0000004 prints as "-0.000000" and 179.9999996 as "180.000000".
    EXPECT_EQ(WebMapAddress("https://x/", -0.0000004, 179.9999996),
              "https://x/googlemap.php?lat=-0.000000&long=180.000000&mag=14");
    // A base without a trailing slash gets one added.
    EXPECT_EQ(WebMapAddress("https://x", 1, 2), "https://x/googlemap.php?lat=1.000000&long=2.000000&mag=14");
    // Restores the saved numeric locale so later tests are not affected.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
}  // namespace velmora
