// Printing the map shown: the commands follow the map and the calibration,
// the setup window keeps its fields and its parameter files, the questions
// come before the preview, and the preview shows the pages that print.
#include <QAction>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <filesystem>
#include <fstream>

#include "AlpsMap.h"
#include "CalibrationController.h"
#include "MainWindowHome.h"
#include "MapController.h"
#include "PrintoutController.h"
#include "ScriptedPrompt.h"
#include "ScriptedSelect.h"
#include "TFrmMain.h"
#include "TFrmPrintout.h"
#include "TGeoMap.h"
#include "TMapPage.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Fixture whose database "trip" holds the stored Alps map and is named as LastDB, so the main
// window opens on it. Tool and Menu find the toolbar and map popup print actions by object name;
// they return nullptr when the action is missing.
class Printout : public TMainWindowRun {
protected:
    void SetUp() override {
        // The base SetUp runs first: it fills the home and the settings store that the lines below
        // write to.
        TMainWindowHome::SetUp();
        TGeoDB db;
        db.SetDBName(home / "trip");
        // The calibration entry that StoreAlps returns; ShowAlps loads the map through it.
        alps = StoreAlps(db, home.Dir());
        // The name is cleared before LastDB points the window at the same database.
        db.SetDBName("");
        store.Write("LastDB", home / "trip");
    }
    static QAction* Tool(TFrmMain& w) { return w.Maps().Page().findChild<QAction*>("SBPrintMap"); }
    static QAction* Menu(TFrmMain& w) { return w.Maps().Page().Map().findChild<QAction*>("PopmenPrintMap"); }
    void ShowAlps(TFrmMain& window) {
        // An ASSERT in a void helper returns only from the helper, so the calling test goes on
        // after a failed load.
        ASSERT_TRUE(window.Maps().LoadMapEntry(alps));
        // The resolution the calibration gives; the stored fixture has none.
        window.Maps().Page().Map().Calibration().CalcMapCorners();
        window.Maps().MenMapWindowClick();
        // Three rounds of events let the map window lay out and paint before the tests check it.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    int alps = 0;
};

TEST_F(Printout, CommandsAreEnabledOnlyWithAMapShownAndNoCalibrationRunning) {
    auto window = Start(QSize(1000, 700));
    ASSERT_NE(Tool(*window), nullptr);
    ASSERT_NE(Menu(*window), nullptr);
    window->Maps().MenMapWindowClick();
    TGeoMap& map = window->Maps().Page().Map();
    map.ClearMap();
    // Each state change is followed by a repaint before the checks, so the actions are read after
    // the map has drawn in its new state.
    map.repaint();
    EXPECT_FALSE(Tool(*window)->isEnabled());
    EXPECT_FALSE(Menu(*window)->isEnabled());
    // Without a map the setup window does not open; the user is told why.
    window->Printout().PrintClick();
    EXPECT_EQ(prompt.MessageTexts().back(), window->Translator().Translate("MSG_PRINT_NOMAP"));
    ShowAlps(*window);
    map.repaint();
    EXPECT_TRUE(Tool(*window)->isEnabled());
    EXPECT_TRUE(Menu(*window)->isEnabled());
    window->Calibration().MenAdjustCalibrationClick();
    ASSERT_TRUE(window->Calibration().Calibrating());
    map.repaint();
    EXPECT_FALSE(Tool(*window)->isEnabled());
    EXPECT_FALSE(Menu(*window)->isEnabled());
    // After the calibration is aborted, only the toolbar action is checked again.
    window->Calibration().AbortCalibrationClick();
    map.repaint();
    EXPECT_TRUE(Tool(*window)->isEnabled());
    Quit(*window);
}

TEST_F(Printout, SeveralPagesAreConfirmedThenPreviewedAndPrinted) {
    auto window = Start(QSize(1000, 700));
    ShowAlps(*window);
    TPrintoutController& printout = window->Printout();
    TPrintParams params;
    params.Title = "<%MAPTITLE%> walk";
    params.RangeSel = 1;
    params.PrintScale = kCustomPrintScale;
    params.CustPrtScale = 700000;
    params.PageNumbers = true;
    // SetParams must show the values in the setup window: the custom scale of 700000 comes back,
    // and it checks the sixth print scale radio button.
    printout.Setup().SetParams(params);
    EXPECT_EQ(printout.Setup().Params().CustPrtScale, 700000);
    EXPECT_TRUE(printout.Setup().findChild<QRadioButton*>("RGPrintScale6")->isChecked());

    // Cancelled: no preview.
    int previews = 0;
    int previewPages = 0;
    const fs::path pdf = home / "map.pdf";
    // RunPreview stands in for running the dialog. It counts calls, renders the preview so that
    // pageCount is valid, then prints through the preview widget into a PDF and returns 0.
    printout.RunPreview = [&](QPrintPreviewDialog& preview) {
        ++previews;
        auto* widget = preview.findChild<QPrintPreviewWidget*>();
        widget->updatePreview();
        previewPages = widget->pageCount();
        // The preview's print path, into a PDF file.
        preview.printer()->setOutputFormat(QPrinter::PdfFormat);
        preview.printer()->setOutputFileName(QString::fromStdString(pdf.string()));
        widget->print();
        return 0;
    };
    // Cancel answers the page count question, so the preview never runs and exactly one message is
    // recorded.
    prompt.AnswerMessage(mrCancel);
    printout.PrintMap();
    EXPECT_EQ(previews, 0);
    ASSERT_EQ(prompt.MessageTexts().size(), 1u);
    // The question from the cancelled run is kept; the confirmed run below must then show as many
    // preview pages as it names.
    const std::string question = prompt.MessageTexts().back();
    EXPECT_NE(question.find("pages in all"), std::string::npos) << question;

    prompt.AnswerMessage(mrYes);
    printout.PrintMap();
    EXPECT_EQ(previews, 1);
    EXPECT_GT(previewPages, 1);
    EXPECT_NE(question.find(std::to_string(previewPages) + " pages in all"), std::string::npos) << question;
    EXPECT_TRUE(fs::exists(pdf));
    // More than 1000 bytes shows that pages were written, not just an empty file.
    EXPECT_GT(fs::file_size(pdf), 1000u);
    Quit(*window);
}

TEST_F(Printout, MapWithoutResolutionIsOfferedAFittedPage) {
    auto window = Start(QSize(1000, 700));
    ShowAlps(*window);
    TGeoMap& map = window->Maps().Page().Map();
    TCalibData data = map.Calibration().Data();
    // A resolution of 0 makes PrintMap ask MSG_PRINT_NORESOLUTION instead of giving a page count.
    // Cancel leaves pages at 0, and Yes previews exactly one fitted page.
    data.Resolution = 0;
    map.Calibration().SetData(data, map.CalibModel());
    TPrintoutController& printout = window->Printout();
    int pages = 0;
    printout.RunPreview = [&](QPrintPreviewDialog& preview) {
        auto* widget = preview.findChild<QPrintPreviewWidget*>();
        widget->updatePreview();
        pages = widget->pageCount();
        return 0;
    };
    prompt.AnswerMessage(mrCancel);
    printout.PrintMap();
    EXPECT_EQ(prompt.MessageTexts().back(), window->Translator().Translate("MSG_PRINT_NORESOLUTION"));
    EXPECT_EQ(pages, 0);
    prompt.AnswerMessage(mrYes);
    printout.PrintMap();
    EXPECT_EQ(pages, 1);
    Quit(*window);
}

TEST_F(Printout, ParametersAreSavedAndLoadedThroughTheFileDialogs) {
    auto window = Start();
    TFrmPrintout& setup = window->Printout().Setup();
    TPrintParams params;
    params.Title = "Saved";
    params.SideMargin = 12;
    setup.SetParams(params);
    // The answered name "plan.a4.txt" is saved as "plan.vlmprt": both ".a4" and ".txt" give way to
    // the setup extension.
    prompt.AnswerSaveFile(home / "plan.a4.txt");
    // Ok answers the message that names the saved file; the save dialog and this message are the
    // two prompts counted below.
    prompt.AnswerMessage(mrOk);
    setup.findChild<QPushButton*>("BtnSaveParams")->click();
    ASSERT_TRUE(fs::exists(home / "plan.vlmprt"));
    EXPECT_NE(prompt.MessageTexts().back().find("plan.vlmprt"), std::string::npos);
    ASSERT_EQ(prompt.Asked().size(), 2u);
    EXPECT_EQ(prompt.Asked()[0].File.Filter, "Printer setup|*.vlmprt");

    // The file sets only SideMargin. After loading, the fields it lacks take their defaults ("No
    // Title", scale 200000, page numbers on) rather than keeping the earlier "Saved" title.
    std::ofstream(home / "part.vlmprt") << "[TV_PrtSetup]\nSideMargin=7\n";
    prompt.AnswerOpenFiles({home / "part.vlmprt"});
    setup.findChild<QPushButton*>("BtnLoadParams")->click();
    EXPECT_EQ(setup.findChild<QSpinBox*>("NIOSideMargin")->value(), 7);
    EXPECT_EQ(setup.Params().Title, "No Title");
    EXPECT_EQ(setup.Params().CustPrtScale, 200000);
    EXPECT_TRUE(setup.Params().PageNumbers);
    Quit(*window);
}

}  // namespace
}  // namespace velmora::test
