// The choice of Export Documents where the photos' positions go.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QPushButton>
#include <QRadioButton>

#include "TFrmExportPositions.h"

namespace velmora::test {
namespace {

// The dialog starts on the mode given to its constructor, and Choice() then follows each clicked
// radio button; the XMP button is clicked last, so the loop ends back on the mode it started with.
TEST(ExportPositionsDialog, ShowsTheLastChoiceAndGivesTheClickedOne) {
    TBabelfish2000 bf("Velmora");
    TFrmExportPositions dialog(bf, TPositionExport::XmpSidecar);
    EXPECT_EQ(dialog.Choice(), TPositionExport::XmpSidecar);
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("PositionsXmp")->isChecked());
    const struct {
        const char* Button;
        TPositionExport Mode;
    } clicks[] = {{"PositionsExif", TPositionExport::ExifTags},
                  {"PositionsNone", TPositionExport::None},
                  {"PositionsXmp", TPositionExport::XmpSidecar}};
    for (const auto& c : clicks) {
        dialog.findChild<QRadioButton*>(c.Button)->click();
        // The button name is streamed into the failure message, so a failing row says which button
        // it was.
        EXPECT_EQ(dialog.Choice(), c.Mode) << c.Button;
    }
    std::string topic;
    // OnHelp is set before Help is clicked, so the topic the button hands over is caught here.
    dialog.OnHelp = [&](const std::string& t) { topic = t; };
    dialog.findChild<QPushButton*>("Help")->click();
    EXPECT_EQ(topic, "export_positions.htm");
    // A picture is saved only when VELMORA_SHOT_DIR is set; without it the test grabs nothing.
    if (const char* shot = std::getenv("VELMORA_SHOT_DIR"))
        dialog.grab().save(QString::fromStdString(std::string(shot) + "/export_positions.png"));
}

}  // namespace
}  // namespace velmora::test
