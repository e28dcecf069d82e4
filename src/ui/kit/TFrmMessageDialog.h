#pragma once
// The program's message dialog: shows a TMessageDialogLayout (title, captions,
// default and cancel buttons come from there) with the message, the standard
// icon of its type, a width that follows the longest line up to half the
// screen, and the requested or a centred position. exec() returns the
// TModalResult of the button pressed.
#include <QDialog>
#include <functional>
#include <vector>

#include "MessageDialogLayout.h"

class QLabel;
class QPushButton;

namespace velmora {

class TFrmMessageDialog : public QDialog {
    Q_OBJECT
public:
    TFrmMessageDialog(const TMessageDialogLayout& layout, const TMessageRequest& request,
                      QWidget* parent = nullptr);

    // The button for `button`; nullptr when not offered.
    QPushButton* Button(TMsgDlgBtn button) const;
    QLabel* MessageLabel() const { return message_; }
    // Called by the Help button, which does not close the dialog; without a
    // handler the button is disabled.
    void SetHelpHandler(std::function<void()> handler);

    void reject() override;

private:
    TMessageDialogLayout layout_;
    std::vector<QPushButton*> buttons_;  // parallel to layout_.Buttons
    QLabel* message_ = nullptr;
    std::function<void()> onHelp_;
};

// Shows the dialog modally for the translator's language code and returns the
// button pressed. The application title (type 4) is `appTitle`.
int ExecMessageDialog(QWidget* parent, int languageCode, const std::string& appTitle,
                      const TMessageRequest& request, std::function<void()> onHelp = {});

}  // namespace velmora
