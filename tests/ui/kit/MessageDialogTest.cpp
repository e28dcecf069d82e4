// The message dialog on screen: captions, Enter and Escape, closing, width,
// position, the Help button, and the Qt prompt around it.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "QtTranslations.h"
#include "ShellFixture.h"
#include "TFrmMessageDialog.h"
#include "TQtPrompt.h"

namespace velmora::test {
namespace {

// Builds a dialog from a layout code, buttons, text and type. It then calls QDialog::open, which
// shows the dialog window-modal and returns at once, so a test can send keys and clicks and then
// read result(). The unique_ptr destroys each dialog when its test scope or loop pass ends.
std::unique_ptr<TFrmMessageDialog> Dialog(int code, TMsgDlgButtons buttons, const std::string& text = "Text",
                                          TMsgDlgType type = mtConfirmation) {
    TMessageRequest request;
    request.Text = text;
    request.Type = type;
    request.Buttons = buttons;
    auto dialog =
        std::make_unique<TFrmMessageDialog>(MessageDialogLayout(code, type, buttons, "Velmora"), request);
    dialog->open();
    return dialog;
}

// The captions expected for code 2 come from the test's name and checks. The first button, Yes, is
// the default button, and a button that was not requested is absent, so Button returns nullptr for
// it.
TEST(MessageDialog, GermanCaptionsAndTitle) {
    auto d = Dialog(2, {mbYes, mbNo, mbCancel});
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Best\xC3\xA4tigung"));
    EXPECT_EQ(d->Button(mbYes)->text(), "&Ja");
    EXPECT_EQ(d->Button(mbNo)->text(), "&Nein");
    EXPECT_EQ(d->Button(mbCancel)->text(), "Abbruch");
    EXPECT_EQ(d->Button(mbOK), nullptr);
    EXPECT_TRUE(d->Button(mbYes)->isDefault());
}

// Each row gives the result Enter must produce and the result Escape or closing must produce. For
// example, Abort/Retry/Ignore answers Enter with Retry and Escape with Abort, while Retry/Ignore,
// which has neither Abort nor Cancel, ignores Escape and close and stays open.
TEST(MessageDialog, EnterEscapeAndClosing) {
    const struct {
        TMsgDlgButtons buttons;
        int enter, escape;  // escape mrNone: the dialog stays open
    } cases[] = {
        {{mbOK}, mrOk, mrOk},
        {{mbOK, mbCancel}, mrOk, mrCancel},
        {{mbYes, mbNo}, mrYes, mrNo},
        {{mbYes, mbNo, mbCancel}, mrYes, mrCancel},
        {{mbAbort, mbRetry, mbIgnore}, mrRetry, mrAbort},
        {{mbRetry, mbIgnore}, mrRetry, mrNone},
    };
    for (const auto& c : cases) {
        // The button mask is streamed into every failure message so the failing row can be told
        // apart.
        const std::string mask = std::to_string(c.buttons.Mask());
        {
            auto d = Dialog(1, c.buttons);
            QTest::keyClick(d.get(), Qt::Key_Return);
            EXPECT_FALSE(d->isVisible()) << mask;
            EXPECT_EQ(d->result(), c.enter) << mask;
        }
        // Escape and close() are each tried on a fresh dialog and must give the same result.
        for (bool byClose : {false, true}) {
            auto d = Dialog(1, c.buttons);
            if (byClose)
                d->close();
            else
                QTest::keyClick(d.get(), Qt::Key_Escape);
            if (c.escape == mrNone) {
                EXPECT_TRUE(d->isVisible()) << mask;
            } else {
                EXPECT_FALSE(d->isVisible()) << mask;
                EXPECT_EQ(d->result(), c.escape) << mask << (byClose ? " close" : " escape");
            }
        }
    }
}

TEST(MessageDialog, ClickedButtonGivesItsResult) {
    auto d = Dialog(3, {mbAbort, mbRetry, mbIgnore});
    EXPECT_EQ(d->Button(mbAbort)->text(), "&Abandonner");
    QTest::mouseClick(d->Button(mbIgnore), Qt::LeftButton);
    EXPECT_EQ(d->result(), mrIgnore);
}

// A two-line text makes the label as wide as its longer line, plus less than 20 pixels. The long
// text is 200 copies of "word ", 1000 characters in all. It is capped at half the available screen
// width and must wrap to more than two line heights.
TEST(MessageDialog, WidthFollowsTheLongestLineUpToHalfTheScreen) {
    const int half = QGuiApplication::primaryScreen()->availableGeometry().width() / 2;
    auto shortOne = Dialog(1, {mbOK}, "Short.\nA somewhat longer second line.");
    const int lineWidth =
        QFontMetrics(shortOne->MessageLabel()->font()).horizontalAdvance("A somewhat longer second line.");
    EXPECT_GE(shortOne->MessageLabel()->width(), lineWidth);
    EXPECT_LT(shortOne->MessageLabel()->width(), lineWidth + 20);

    std::string longText;
    for (int i = 0; i < 200; ++i) longText += "word ";
    auto longOne = Dialog(1, {mbOK}, longText);
    EXPECT_LE(longOne->MessageLabel()->width(), half);
    EXPECT_GT(longOne->MessageLabel()->height(), 2 * QFontMetrics(longOne->MessageLabel()->font()).height())
        << "long text wraps";
}

// With Left and Top set, the dialog's top-left corner is put exactly there. With both reset, the
// dialog is centred in the primary screen's available area. The centre is worked out from the
// frame's corner plus half the size hint, and may be off by up to 4 pixels in Manhattan distance.
TEST(MessageDialog, PlacedWhereAskedOrCentred) {
    TMessageRequest request;
    request.Text = "Quit?";
    request.Buttons = {mbYes, mbNo};
    request.Left = 50;
    request.Top = 70;
    TFrmMessageDialog placed(MessageDialogLayout(1, mtConfirmation, request.Buttons, "Velmora"), request);
    EXPECT_EQ(placed.pos(), QPoint(50, 70));

    request.Left.reset();
    request.Top.reset();
    TFrmMessageDialog centred(MessageDialogLayout(1, mtConfirmation, request.Buttons, "Velmora"), request);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint middle = centred.frameGeometry().topLeft() +
                          QPoint(centred.sizeHint().width() / 2, centred.sizeHint().height() / 2);
    EXPECT_LE((middle - area.center()).manhattanLength(), 4);
}

TEST(MessageDialog, HelpButtonDoesNotClose) {
    auto d = Dialog(2, {mbOK, mbHelp});
    EXPECT_EQ(d->Button(mbHelp)->text(), "&Hilfe");
    // The Help button starts disabled and is clickable after SetHelpHandler. A click runs the
    // handler exactly once and leaves the dialog open.
    EXPECT_FALSE(d->Button(mbHelp)->isEnabled());
    int helped = 0;
    d->SetHelpHandler([&] { ++helped; });
    QTest::mouseClick(d->Button(mbHelp), Qt::LeftButton);
    EXPECT_EQ(helped, 1);
    EXPECT_TRUE(d->isVisible());
}

// ShowMessageBox blocks in the dialog's modal loop. So the checks are queued with a zero-delay
// timer, which fires inside that loop once the dialog is the active modal widget. Clicking No ends
// the loop, and ShowMessageBox returns mrNo. With mtCustom the title is the name given to
// TBabelfish2000, and the No caption follows its language code.
TEST(QtPrompt, ShowMessageBoxUsesTheTranslatorsLanguage) {
    TBabelfish2000 bf("Velmora");
    bf.SetLanguageCode(2);
    TQtPrompt prompt(bf, nullptr);
    QString title, noCaption;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TFrmMessageDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        title = d->windowTitle();
        noCaption = d->Button(mbNo)->text();
        QTest::mouseClick(d->Button(mbNo), Qt::LeftButton);
    });
    EXPECT_EQ(ShowMessageBox(prompt, "Programm beenden?", mtCustom, {mbYes, mbNo}), mrNo);
    EXPECT_EQ(title, "Velmora");
    EXPECT_EQ(noCaption, "&Nein");
}

// File dialogs and standard buttons come from Qt: they speak the language
// chosen for the program too.
TEST(QtPrompt, QtsOwnTextsFollowTheLanguage) {
    // InstallQtTranslations returns true after loading Qt's own catalogue for German and false for
    // English. The English button box still reads "Cancel", so the German catalogue no longer
    // applies after the second call. The '&' is removed so the check does not depend on where a
    // translation puts its accelerator.
    ASSERT_TRUE(InstallQtTranslations(TBabelfish2000::lcGerman)) << "qt6-translations-l10n installed?";
    QDialogButtonBox german(QDialogButtonBox::Cancel);
    EXPECT_EQ(german.button(QDialogButtonBox::Cancel)->text().remove('&'), "Abbrechen");
    EXPECT_FALSE(InstallQtTranslations(TBabelfish2000::lcEnglish));
    QDialogButtonBox english(QDialogButtonBox::Cancel);
    EXPECT_EQ(english.button(QDialogButtonBox::Cancel)->text().remove('&'), "Cancel");
}

// QtNameFilter reads "description|patterns" pairs and turns them into "description (patterns)"
// joined by ";;". A ";" between patterns becomes a space, "*.*" becomes "*", and an empty filter
// stays empty.
TEST(QtPrompt, NameFilters) {
    EXPECT_EQ(QtNameFilter("Internationalisation files|*.language.*"),
              "Internationalisation files (*.language.*)");
    EXPECT_EQ(QtNameFilter("Pictures|*.jpg;*.bmp|All|*"), "Pictures (*.jpg *.bmp);;All (*)");
    EXPECT_EQ(QtNameFilter("Logs|*.log|All Files|*.*"), "Logs (*.log);;All Files (*)")
        << "*.* shows names without a dot too";
    EXPECT_EQ(QtNameFilter(""), "");
}

}  // namespace
}  // namespace velmora::test
