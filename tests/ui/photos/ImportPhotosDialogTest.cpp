// The photo import dialog: files from the prompt, names that follow the
// options at once, removing rows.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <filesystem>
#include <fstream>

#include "ScriptedPrompt.h"
#include "TFrmImportPhotos.h"

namespace velmora::test {
namespace {

TEST(ImportPhotosDialog, NamesFollowTheOptionsAndRowsCanGo) {
    const std::string dir = ::testing::TempDir() + "import_dialog/";
    std::filesystem::create_directories(dir);
    for (const char* name : {"b.jpg", "a.jpg", "c.jpg"}) std::ofstream(dir + name) << "x";
    TBabelfish2000 bf("Velmora");
    TScriptedPrompt prompt;
    // Each click on add files uses one answer; the second answer repeats a.jpg.
    prompt.AnswerOpenFiles({dir + "b.jpg", dir + "a.jpg"}).AnswerOpenFiles({dir + "c.jpg", dir + "a.jpg"});
    TFrmImportPhotos dialog(bf, prompt, dir);
    ASSERT_TRUE(dialog.SButAddFilesClick());
    EXPECT_EQ(prompt.Asked().back().File.StartDir, dir);
    EXPECT_TRUE(prompt.Asked().back().File.AllowMultiple);
    ASSERT_TRUE(dialog.SButAddFilesClick());
    ASSERT_EQ(dialog.Grid()->rowCount(), 3) << "a file listed already is not added twice";
    // Rows come in name order, so a.jpg comes first even though b.jpg was picked first.
    EXPECT_EQ(dialog.Grid()->item(0, 1)->text(), "a.jpg");

    dialog.findChild<QLineEdit*>("EditPrefix")->setText("tour_");
    dialog.findChildren<QRadioButton*>()[6]->click();  // prefix and counter
    // Rows are numbered from 9998: row 0 gets 9998, row 1 9999, and row 2 wraps to 0000, four
    // digits wide.
    dialog.findChild<QSpinBox*>("SpinCounter")->setValue(9998);
    EXPECT_EQ(dialog.Grid()->item(2, 2)->text(), "tour_0000.jpg");
    EXPECT_EQ(dialog.Options().Naming, inPrefixCounter);

    dialog.Grid()->selectRow(1);
    dialog.PopMenRemoveSelectedFiles1Click();
    ASSERT_EQ(dialog.Rows().size(), 2u);
    EXPECT_EQ(dialog.Rows()[1].OriginalName, "c.jpg");
    // Removing b.jpg moves c.jpg up to row 1, so it takes 9999.
    EXPECT_EQ(dialog.Grid()->item(1, 2)->text(), "tour_9999.jpg") << "numbers follow the rows";
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

TEST(ImportPhotosDialog, OwnMetadataIsTakenUnlessSwitchedOff) {
    TBabelfish2000 bf("Velmora");
    TScriptedPrompt prompt;
    TFrmImportPhotos dialog(bf, prompt, ::testing::TempDir());
    auto* check = dialog.findChild<QCheckBox*>("CheckReadMetadata");
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->isChecked());
    EXPECT_TRUE(dialog.Options().ReadMetadata);
    // Unchecking the box clears ReadMetadata at once.
    check->click();
    EXPECT_FALSE(dialog.Options().ReadMetadata);
    TImportOptions options;
    // Default TImportOptions has ReadMetadata set, so SetOptions checks the box again.
    dialog.SetOptions(options);
    EXPECT_TRUE(check->isChecked()) << "the options given are shown";
    std::string topic;
    dialog.OnHelp = [&](const std::string& t) { topic = t; };
    dialog.findChild<QPushButton*>("Help")->click();
    EXPECT_EQ(topic, "photo_import.htm");
}

}  // namespace
}  // namespace velmora::test
