// The template package dialog on a small templates folder: the list, the
// preview, OK only for a package, activation, Cancel and the translation.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <filesystem>

#include "ShellFixture.h"
#include "TBabelfish2000.h"
#include "TFrmWebTemplates.h"

namespace velmora::test {
namespace {
namespace fs = std::filesystem;

// The templates folder holds two packages with a description.html each, plus one folder without
// that file, which the list leaves out; that is why the count below is 3 including the
// placeholder.
class WebTemplatesWindow : public ::testing::Test {
protected:
    void SetUp() override {
        bf.LoadTranslations(ReadBytes(SourceDir() + "data/velmora.language.english"));
        // Amber's title is "Amber album", so its entry reads "Amber/Amber album": the folder name,
        // a slash, then the description's title.
        Package("Amber", "<html><head><title>Amber album</title></head><body><p>Warm colours.</p>"
                         "<img src=\"template_preview.png\" alt=\"\"></body></html>");
        // Slate's description is only a bare title and a paragraph, with no html or head element.
        Package("Slate", "<title>Slate</title><p>Grey and calm.</p>");
        fs::create_directories(templates / "NotAPackage");
    }
    void Package(const std::string& folder, const std::string& description) {
        fs::create_directories(templates / folder);
        WriteBytes((templates / folder / "description.html").string(), description);
    }
    QListWidget& List(TFrmWebTemplates& w) { return *w.findChild<QListWidget*>("Packages"); }
    QTextBrowser& Preview(TFrmWebTemplates& w) { return *w.findChild<QTextBrowser*>("Preview"); }
    QPushButton& Button(TFrmWebTemplates& w, const char* name) { return *w.findChild<QPushButton*>(name); }

    TBabelfish2000 bf{"Velmora"};
    TTempHome home;
    fs::path templates = fs::path(home.Dir()) / "templates";
};

TEST_F(WebTemplatesWindow, StartsOnThePlaceholderAndPreviewsTheChosenPackage) {
    TFrmWebTemplates window(bf, templates);
    EXPECT_EQ(window.windowTitle(), "Web Publishing Templates");
    QListWidget& list = List(window);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(0)->text(), "(select a template)");
    // After the placeholder, the packages appear in folder order, and NotAPackage does not appear.
    EXPECT_EQ(list.item(1)->text(), "Amber/Amber album");
    EXPECT_EQ(list.item(2)->text(), "Slate/Slate");
    EXPECT_EQ(list.currentRow(), 0);
    // On the placeholder the preview is empty and OK is disabled; choosing a package fills the
    // preview from its description and enables OK.
    EXPECT_TRUE(Preview(window).toPlainText().isEmpty());
    EXPECT_FALSE(Button(window, "OK").isEnabled());

    list.setCurrentRow(2);
    EXPECT_TRUE(Preview(window).toPlainText().contains("Grey and calm."));
    EXPECT_TRUE(Button(window, "OK").isEnabled());
    list.setCurrentRow(1);
    EXPECT_TRUE(Preview(window).toPlainText().contains("Warm colours."));

    list.setCurrentRow(0);
    EXPECT_TRUE(Preview(window).toPlainText().isEmpty());
    EXPECT_FALSE(Button(window, "OK").isEnabled());
}

// Each block builds its own window, which is destroyed when the block ends, so the three choices
// do not affect one another.
TEST_F(WebTemplatesWindow, OkReturnsThePackageNameAndCancelNothing) {
    {
        TFrmWebTemplates window(bf, templates);
        List(window).setCurrentRow(1);
        Button(window, "OK").click();
        EXPECT_EQ(window.PackageName(), "Amber/Amber album");
        ASSERT_NE(window.Chosen(), nullptr);
        // Chosen() also carries the package's folder, built from the templates path.
        EXPECT_EQ(window.Chosen()->Folder, templates / "Amber");
    }
    {
        TFrmWebTemplates window(bf, templates);
        List(window).setCurrentRow(1);
        Button(window, "Cancel").click();
        // Cancel gives no name, even when a package is selected.
        EXPECT_FALSE(window.PackageName().has_value());
    }
    {
        // Enter on the placeholder does not accept it as a package.
        TFrmWebTemplates window(bf, templates);
        window.show();
        QTest::keyClick(&List(window), Qt::Key_Return);
        EXPECT_FALSE(window.PackageName().has_value());
    }
}

TEST_F(WebTemplatesWindow, KeyboardChoosesAndEnterAccepts) {
    TFrmWebTemplates window(bf, templates);
    window.show();
    // Starting on the placeholder at row 0, two Down presses reach row 2, Slate, and Return
    // accepts the dialog with it.
    QTest::keyClick(&List(window), Qt::Key_Down);
    QTest::keyClick(&List(window), Qt::Key_Down);
    QTest::keyClick(&List(window), Qt::Key_Return);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(window.PackageName(), "Slate/Slate");
}

TEST_F(WebTemplatesWindow, HelpAndTheGermanPlaceholder) {
    TBabelfish2000 german{"Velmora"};
    german.LoadTranslations(ReadBytes(SourceDir() + "data/velmora.language.deutsch"));
    TFrmWebTemplates window(german, templates);
    EXPECT_EQ(List(window).item(0)->text(), "(Vorlage auswählen)");
    std::string topic;
    // Help does not open anything itself; it passes the topic to this callback.
    window.OnHelp = [&topic](const std::string& t) { topic = t; };
    Button(window, "Help").click();
    EXPECT_EQ(topic, kWebTemplatesHelpTopic);
}

}  // namespace
}  // namespace velmora::test
