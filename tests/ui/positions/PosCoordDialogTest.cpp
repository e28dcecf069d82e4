// The coordinate entry window: notations that follow each other, the
// hemispheres, the clipboard both ways, and what OK accepts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include "ScriptedPrompt.h"
#include "TFrmPosCoord.h"

namespace velmora::test {
namespace {

// Selecting everything first makes the typed keys replace the whole content instead of being
// appended, and sending real key clicks runs the same edit handlers a user's typing would.
void Type(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClicks(field, text);
}

TEST(PosCoordDialog, NotationsFollowEachOtherAndHemispheresSign) {
    TBabelfish2000 bf("Velmora");
    TScriptedPrompt prompt;
    TFrmPosCoord dialog(bf, prompt, pcmPosition);
    // The sign goes into the hemisphere box (index 1 for the negative latitude) and the fields
    // show only the magnitude: 0.9° is 54 minutes, and 0.25° of longitude is 15.0000 minutes.
    dialog.SetPosition(-33.9, 151.25);
    EXPECT_EQ(dialog.Field(0, 0)->text(), "33.900000");
    EXPECT_EQ(dialog.Field(0, 2)->text(), "33 54 00.00");
    EXPECT_EQ(dialog.Hemisphere(0)->currentIndex(), 1);
    EXPECT_EQ(dialog.Field(1, 1)->text(), "151 15.0000");

    // Worked numbers: 8.2292 min / 60 = 0.137153°, so the decimal field reads 48.137153; 0.2292
    // min × 60 = 13.752 s, shown as 13.75. The hemisphere box still holds index 1, so the latitude
    // stays negative until it is switched.
    Type(dialog.Field(0, 1), "48 08.2292");
    EXPECT_EQ(dialog.Field(0, 0)->text(), "48.137153");
    EXPECT_EQ(dialog.Field(0, 2)->text(), "48 08 13.75");
    EXPECT_NEAR(dialog.Latitude(), -48.137153, 1e-6);
    dialog.Hemisphere(0)->setCurrentIndex(0);
    EXPECT_NEAR(dialog.Latitude(), 48.137153, 1e-6);
    // In pcmPosition mode the dialog has neither the pixel nor the altitude spin box, so findChild
    // finds nothing.
    EXPECT_EQ(dialog.findChild<QSpinBox*>("SpinPixelX"), nullptr);
    EXPECT_EQ(dialog.findChild<QDoubleSpinBox*>("SpinAltitude"), nullptr);
}

TEST(PosCoordDialog, ClipboardBothWays) {
    TBabelfish2000 bf("Velmora");
    TScriptedPrompt prompt;
    // pcmAltitude mode adds the height, which then shows up as the third key in the copied text.
    TFrmPosCoord dialog(bf, prompt, pcmAltitude);
    dialog.SetPosition(48.5, -11.25, 545);
    dialog.CopyClick();
    EXPECT_EQ(QApplication::clipboard()->text(), "lat=48.500000;long=-11.250000;height=545.000000");

    QApplication::clipboard()->setText("lat=-33.9;long=151.25;height=12");
    dialog.PasteClick();
    EXPECT_DOUBLE_EQ(dialog.Latitude(), -33.9);
    EXPECT_DOUBLE_EQ(dialog.Longitude(), 151.25);
    EXPECT_DOUBLE_EQ(dialog.Altitude(), 12);

    QApplication::clipboard()->setText("no position here");
    // The scripted prompt needs this answer queued before the paste that raises the message, or
    // the message would have no reply.
    prompt.AnswerMessage(mrOk);
    dialog.PasteClick();
    ASSERT_EQ(prompt.MessageTexts().size(), 1u);
    EXPECT_DOUBLE_EQ(dialog.Latitude(), -33.9);  // unchanged
    dialog.ClearClick();
    EXPECT_EQ(dialog.Latitude(), 0);
    EXPECT_EQ(dialog.Altitude(), 0);
}

TEST(PosCoordDialog, OkNeedsReadableCoordinatesAndEnterMeansOk) {
    TBabelfish2000 bf("Velmora");
    TScriptedPrompt prompt;
    // pcmPixelReadOnly shows the pixel values but does not let them be edited.
    TFrmPosCoord dialog(bf, prompt, pcmPixelReadOnly);
    dialog.SetPixel(120, 340);
    EXPECT_EQ(dialog.PixelX(), 120);
    EXPECT_TRUE(dialog.findChild<QSpinBox*>("SpinPixelY")->isReadOnly());
    dialog.show();
    // Return in a field acts as OK, and OK refuses a longitude of 181 because it is outside ±180,
    // so the dialog stays open.
    Type(dialog.Field(1, 0), "181");  // beyond 180: not taken
    QTest::keyClick(dialog.Field(1, 0), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "refused";
    Type(dialog.Field(1, 0), "11.5");
    QTest::keyClick(dialog.Field(1, 0), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.Longitude(), 11.5);
}

}  // namespace
}  // namespace velmora::test
