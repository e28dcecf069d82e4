// Titles, captions, order and default/cancel buttons of the message dialog.
#include "MessageDialogLayout.h"
#include "ShellFixture.h"

namespace velmora::test {
namespace {

// Titles for each language code and dialog type 0 to 4. Type 4 shows the application name passed
// in. Codes with no table of their own (9, -1) read as English.
TEST(MessageDialogLayout, TitlesPerLanguageAndType) {
    const struct {
        int code;
        const char* titles[5];
    } cases[] = {
        {0, {"Warning", "Error", "Information", "Confirm", "Velmora"}},
        {1, {"Warning", "Error", "Information", "Confirm", "Velmora"}},
        {2, {"Warnung", "Fehler", "Information", "Best\xC3\xA4tigung", "Velmora"}},
        {3, {"Warning", "Faute", "Information", "Confirmer", "Velmora"}},
        {4, {"Warning", "Error", "Information", "Confirm", "Velmora"}},
        {9, {"Warning", "Error", "Information", "Confirm", "Velmora"}},  // unknown codes read English
        {-1, {"Warning", "Error", "Information", "Confirm", "Velmora"}},
    };
    for (const auto& c : cases)
        for (int type = 0; type <= 4; ++type)
            EXPECT_EQ(MessageDialogLayout(c.code, TMsgDlgType(type), {mbOK}, "Velmora").Title, c.titles[type])
                << "code " << c.code << " type " << type;
    // A type beyond the known ones also gets the application name.
    EXPECT_EQ(MessageDialogTitle(1, TMsgDlgType(17), "Velmora"), "Velmora");
}

// With every button present, the layout lists them in enum order, so the i-th button is
// TMsgDlgBtn(i). Captions are checked per language.
TEST(MessageDialogLayout, CaptionsPerLanguageInDisplayOrder) {
    const struct {
        int code;
        std::vector<std::string> captions;  // Yes, No, OK, Cancel, Abort, Retry, Ignore, All, Help
    } cases[] = {
        {0, {"&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&All", "&Help"}},
        {1, {"&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&All", "&Help"}},
        {2, {"&Ja", "&Nein", "OK", "Abbruch", "&Abbruch", "&Wiederholen", "&Ignorieren", "&Alle", "&Hilfe"}},
        {3, {"&Oui", "&Non", "OK", "Annuler", "&Abandonner", "&Repeter", "&Ignorer", "&Tout", "&Aide"}},
        {4, {"&Si", "&Non", "OK", "Cancelar", "&Anular", "&Retry", "&Ignore", "&All", "&Help"}},
    };
    TMsgDlgButtons all;
    for (int b = 0; b < kMsgDlgBtnCount; ++b) all.Add(TMsgDlgBtn(b));
    for (const auto& c : cases) {
        const TMessageDialogLayout layout = MessageDialogLayout(c.code, mtConfirmation, all, "Velmora");
        std::vector<std::string> captions;
        for (size_t i = 0; i < layout.Buttons.size(); ++i) {
            captions.push_back(layout.Buttons[i].Caption);
            // Holds only because every button was added; with fewer buttons the indexes shift.
            EXPECT_EQ(layout.Buttons[i].Button, TMsgDlgBtn(i)) << "display order";
        }
        EXPECT_EQ(captions, c.captions) << "code " << c.code;
    }
}

// The same expectations are checked for every language code, so the choice of buttons and of Enter
// and Escape does not depend on language.
TEST(MessageDialogLayout, DefaultAndCancelButtons) {
    const struct {
        TMsgDlgButtons buttons;
        std::vector<TModalResult> results;  // in display order
        TModalResult enter, escape;         // mrNone: no such button
    } cases[] = {
        {{mbOK}, {mrOk}, mrOk, mrOk},
        {{mbOK, mbCancel}, {mrOk, mrCancel}, mrOk, mrCancel},
        {{mbYes, mbNo}, {mrYes, mrNo}, mrYes, mrNo},
        {{mbNo, mbYes, mbCancel}, {mrYes, mrNo, mrCancel}, mrYes, mrCancel},
        {{mbYes, mbNo, mbOK}, {mrYes, mrNo, mrOk}, mrOk, mrNo},
        {{mbOK, mbHelp}, {mrOk, mrNone}, mrOk, mrOk},
        {{mbAbort, mbRetry, mbIgnore}, {mrAbort, mrRetry, mrIgnore}, mrRetry, mrAbort},
        {{mbRetry, mbCancel}, {mrCancel, mrRetry}, mrRetry, mrCancel},
        {{mbRetry, mbIgnore}, {mrRetry, mrIgnore}, mrRetry, mrNone},
        {{mbHelp, mbAll}, {mrAll, mrNone}, mrAll, mrNone},
        {{}, {mrOk}, mrOk, mrOk},  // a dialog always has a way out
        {{mbHelp}, {mrOk, mrNone}, mrOk, mrOk},
    };
    for (int code = 0; code <= 4; ++code) {
        for (const auto& c : cases) {
            const TMessageDialogLayout layout = MessageDialogLayout(code, mtWarning, c.buttons, "Velmora");
            std::vector<TModalResult> results;
            for (const auto& b : layout.Buttons) results.push_back(b.Result);
            EXPECT_EQ(results, c.results) << "mask " << c.buttons.Mask();
            // A negative index means the layout has no default or no cancel button, and reads as
            // mrNone.
            const auto resultAt = [&](int i) { return i < 0 ? mrNone : layout.Buttons[size_t(i)].Result; };
            EXPECT_EQ(resultAt(layout.DefaultButton), c.enter) << "mask " << c.buttons.Mask();
            EXPECT_EQ(resultAt(layout.CancelButton), c.escape) << "mask " << c.buttons.Mask();
        }
    }
}

}  // namespace
}  // namespace velmora::test
