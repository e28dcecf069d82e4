// The time correlation window: choosers, matching without the search and
// with a known shift, "cannot assign", the charts following each other, and
// the positions written.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <filesystem>

#include "DocumentKinds.h"
#include "KVL_GeoDB.h"
#include "ScriptedPrompt.h"
#include "ScriptedSelect.h"
#include "TFrmCorrPhotoData.h"
#include "ShellFixture.h"
#include "TrackDataFixture.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

class CorrPhotoData : public ::testing::Test {
protected:
    void SetUp() override {
        bf.LoadTranslations(ReadBytes(SourceDir() + "data/velmora.language.english"));
        db.SetDBName(home / "trip");
        // Photos 30, 100, 150 and 1000 s into the walk (points every 60 s).
        data.Build(db, bf, home.Dir(), {30, 100, 150, 1000}, false);
        window = std::make_unique<TFrmCorrPhotoData>(db, bf, prompt, select);
        select.Selections.push_back(data.Photos);
        window->SelectPhotosClick();
        select.Selections.push_back({data.Track});
        window->SelectDataClick();
    }
    void TearDown() override { db.SetDBName(""); }

    std::vector<std::string> Column(int col) const {
        std::vector<std::string> texts;
        for (int r = 0; r < window->PhotoList()->rowCount(); ++r)
            texts.push_back(window->PhotoList()->item(r, col)->text().toStdString());
        return texts;
    }

    TTempHome home;
    TBabelfish2000 bf{"velmora"};
    TGeoDB db;
    TTrackDataFixture data;
    TScriptedPrompt prompt;
    TScriptedSelect select;
    std::unique_ptr<TFrmCorrPhotoData> window;
};

TEST_F(CorrPhotoData, MatchesTheNearestPointWithinAMinute) {
    ASSERT_EQ(select.Chooser.size(), 2u);
    EXPECT_EQ(select.Chooser[0].TypeMask, KindBit(btPhoto));
    EXPECT_TRUE(select.Chooser[0].Multiple);
    EXPECT_EQ(select.Chooser[1].TypeMask, KindBit(btPositionData));
    EXPECT_FALSE(select.Chooser[1].Multiple);
    EXPECT_EQ(window->PointChart()->From(), window->PhotoChart()->From()) << "the charts share their range";

    EXPECT_TRUE(window->NoSearch()->isChecked());
    window->CorrelateClick();
    EXPECT_EQ(window->ShiftLabel()->text(), "Time Shift = 0");
    // 30 s lies as far from the first point as from the second: the first wins.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "3", "3", "0"}));
    EXPECT_EQ(Column(3).back(), "cannot assign");

    // A known shift of one minute moves the photos a minute earlier.
    window->KnownShift()->setValue(1.0);
    window->CorrelateClick();
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "2", "0"}));
    EXPECT_EQ(window->AssignPositionsClick(), 3);
    const TGeoDBEntry e = db.GetEntry(data.Photos[1]);
    EXPECT_FLOAT_EQ(e.LowLat, static_cast<float>(TTrackDataFixture::PointLat(1)));
    EXPECT_FLOAT_EQ(e.LowLong, static_cast<float>(TTrackDataFixture::PointLong(1)));
    EXPECT_EQ(db.GetEntry(data.Photos[3]).LowLat, 0.0f) << "cannot assign: left alone";
}

TEST_F(CorrPhotoData, PointsBeforeEveryPhotoDoNotCorrelate) {
    window->KnownShift()->setValue(-60.0);  // photos an hour later than the walk
    prompt.AnswerMessage(mrOk);
    window->CorrelateClick();
    ASSERT_EQ(prompt.MessageTexts().size(), 1u);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"0", "0", "0", "0"}));
}

// The camera's clock as the track-data window takes it: a camera a minute
// ahead of UTC matches as a known shift of a minute does; a zone that does
// not read is said and nothing is matched anew.
TEST_F(CorrPhotoData, TheCameraZoneTurnsPhotoTimesIntoUtc) {
    window->CameraClock()->Zone()->setText("+00:01");
    window->CorrelateClick();
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "2", "0"}));

    window->CameraClock()->Zone()->setText("two hours");
    prompt.AnswerMessage(mrOk);
    window->CorrelateClick();
    ASSERT_EQ(prompt.MessageTexts().size(), 1u);
    EXPECT_NE(prompt.MessageTexts()[0].find("\"two hours\""), std::string::npos) << prompt.MessageTexts()[0];
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "2", "0"})) << "the last match stays";
}

}  // namespace
}  // namespace velmora::test
