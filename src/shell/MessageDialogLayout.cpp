/*
 * Turns a language code, a dialog type and a button set into the title, the ordered captions and
 * the default and cancel indices that the message dialog shows. MessageDialogLayout first makes
 * sure a closing button is present. It then walks the buttons in enum order, so display order
 * follows TMsgDlgBtn, and takes each caption from the language's row and each result from
 * ButtonResult. The default and cancel indices are searched afterwards in Buttons, so they always
 * point at positions in the final list.
 */
#include "MessageDialogLayout.h"

namespace velmora {
namespace {

// Rows by language code 0..4; code 0 reads English.
constexpr const char* kTitles[5][4] = {
    {"Warning", "Error", "Information", "Confirm"},
    {"Warning", "Error", "Information", "Confirm"},
    {"Warnung", "Fehler", "Information", "Best\xC3\xA4tigung"},
    {"Warning", "Faute", "Information", "Confirmer"},
    {"Warning", "Error", "Information", "Confirm"},
};

// Yes, No, OK, Cancel, Abort, Retry, Ignore, All, Help.
constexpr const char* kCaptions[5][kMsgDlgBtnCount] = {
    {"&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&All", "&Help"},
    {"&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&All", "&Help"},
    {"&Ja", "&Nein", "OK", "Abbruch", "&Abbruch", "&Wiederholen", "&Ignorieren", "&Alle", "&Hilfe"},
    {"&Oui", "&Non", "OK", "Annuler", "&Abandonner", "&Repeter", "&Ignorer", "&Tout", "&Aide"},
    // Cancel and Abort would read "Abrir" ("open") in the inherited table,
    // which invites the wrong click; they say what they do.
    {"&Si", "&Non", "OK", "Cancelar", "&Anular", "&Retry", "&Ignore", "&All", "&Help"},
};

// Any code outside 0..4 falls back to row 1, which holds the same English texts as row 0.
int Row(int languageCode) {
    return languageCode >= 0 && languageCode <= 4 ? languageCode : 1;
}

// A linear search whose -1 for an absent button lets the caller's candidate loops move on to the
// next one.
int IndexOf(const std::vector<TMessageButtonSpec>& buttons, TMsgDlgBtn b) {
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].Button == b) return int(i);
    return -1;
}

}  // namespace

std::string MessageDialogTitle(int languageCode, TMsgDlgType type, std::string_view appTitle) {
    if (type < mtWarning || type > mtConfirmation) return std::string(appTitle);
    return kTitles[Row(languageCode)][type];
}

std::string MessageButtonCaption(int languageCode, TMsgDlgBtn button) {
    // A value outside the button range gives an empty caption instead of indexing past the table.
    if (button < 0 || button >= kMsgDlgBtnCount) return {};
    return kCaptions[Row(languageCode)][button];
}

TMessageDialogLayout MessageDialogLayout(int languageCode, TMsgDlgType type, TMsgDlgButtons buttons,
                                         std::string_view appTitle) {
    // A dialog needs a button that closes it.
    if ((buttons.Mask() & ~TMsgDlgButtons{mbHelp}.Mask()) == 0) buttons.Add(mbOK);
    TMessageDialogLayout layout;
    layout.Title = MessageDialogTitle(languageCode, type, appTitle);
    // For {mbHelp} the mask holds only bit 8, which the test above clears to 0, so OK is added and
    // the list becomes OK, Help.
    for (int b = 0; b < kMsgDlgBtnCount; ++b) {
        const auto button = TMsgDlgBtn(b);
        if (buttons.Has(button))
            layout.Buttons.push_back(
                {button, MessageButtonCaption(languageCode, button), ButtonResult(button)});
    }
    // The first hit among OK, Yes and Retry wins: {Abort, Retry, Ignore} lays out as Abort 0,
    // Retry 1, Ignore 2 and gives index 1.
    for (TMsgDlgBtn b : {mbOK, mbYes, mbRetry}) {
        if (layout.DefaultButton < 0) layout.DefaultButton = IndexOf(layout.Buttons, b);
    }
    // Every button but Help has a result other than mrNone, and the set always holds at least one
    // such button, so this fallback always leaves a valid index; {Ignore, All} gives 0.
    for (size_t i = 0; layout.DefaultButton < 0 && i < layout.Buttons.size(); ++i)
        if (layout.Buttons[i].Result != mrNone) layout.DefaultButton = int(i);
    // {Yes, No} gives cancel index 1, while {Ignore, All} matches none of the four and keeps -1.
    for (TMsgDlgBtn b : {mbCancel, mbNo, mbOK, mbAbort}) {
        if (layout.CancelButton < 0) layout.CancelButton = IndexOf(layout.Buttons, b);
    }
    return layout;
}

}  // namespace velmora
