#pragma once
// What the message dialog shows for a language code, a dialog type and a set
// of buttons: its title, the captions of its buttons in order, and which
// button Enter (default) and Escape or closing the window (cancel) press.
// The Qt dialog (src/ui/TFrmMessageDialog) only displays this.
#include <string>
#include <string_view>
#include <vector>

#include "Prompt.h"

namespace velmora {

struct TMessageButtonSpec {
    TMsgDlgBtn Button;
    std::string Caption;  // "&" marks the access key
    TModalResult Result;  // mrNone for Help, which does not close the dialog
};

struct TMessageDialogLayout {
    std::string Title;
    std::vector<TMessageButtonSpec> Buttons;  // display order
    int DefaultButton = -1;                   // index into Buttons
    // Index into Buttons; -1 when no offered button can stand for "cancel":
    // then Escape does nothing and the window cannot be closed without a choice.
    int CancelButton = -1;
};

// Title of a dialog type (0 warning, 1 error, 2 information, 3 confirmation);
// type 4 and unknown types give `appTitle`. Unknown language codes read English.
std::string MessageDialogTitle(int languageCode, TMsgDlgType type, std::string_view appTitle);
std::string MessageButtonCaption(int languageCode, TMsgDlgBtn button);

// Buttons in the order Yes, No, OK, Cancel, Abort, Retry, Ignore, All, Help;
// a set without a closing button (empty, or Help alone) gets OK. Default: OK when
// offered, else Yes, else Retry, else the first button that closes. Cancel: Cancel when
// offered, else No, else OK, else Abort.
TMessageDialogLayout MessageDialogLayout(int languageCode, TMsgDlgType type, TMsgDlgButtons buttons,
                                         std::string_view appTitle);

}  // namespace velmora
