/*
 * Builds the message dialog from a TMessageDialogLayout and a TMessageRequest: an optional
 * standard icon, a plain-text selectable message sized to its longest line, and a centred row of
 * buttons. Each button ends exec() with its layout result, except Help, which calls the handler
 * and leaves the dialog open. buttons_ is filled in layout order, so Button() and the default and
 * cancel indexes look buttons up by position. ExecMessageDialog builds the layout for a language
 * code and runs the dialog modally.
 */
#include "TFrmMessageDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace velmora {
namespace {

// Types without a standard icon map to SP_CustomBase, which the constructor takes to mean no icon.
QStyle::StandardPixmap IconOf(TMsgDlgType type) {
    switch (type) {
        case mtWarning:
            return QStyle::SP_MessageBoxWarning;
        case mtError:
            return QStyle::SP_MessageBoxCritical;
        case mtInformation:
            return QStyle::SP_MessageBoxInformation;
        case mtConfirmation:
            return QStyle::SP_MessageBoxQuestion;
        default:
            return QStyle::SP_CustomBase;
    }
}

// Prefers the parent's screen; with no parent or no screen it falls back to the primary screen,
// which may itself be null.
QScreen* ScreenFor(const QWidget* parent) {
    if (parent != nullptr && parent->screen() != nullptr) return parent->screen();
    return QGuiApplication::primaryScreen();
}

}  // namespace

TFrmMessageDialog::TFrmMessageDialog(const TMessageDialogLayout& layout, const TMessageRequest& request,
                                     QWidget* parent)
    : QDialog(parent), layout_(layout) {
    setObjectName("FrmMessageDialog");
    setWindowTitle(QString::fromStdString(layout_.Title));
    setModal(true);

    auto* body = new QHBoxLayout;
    const QStyle::StandardPixmap icon = IconOf(request.Type);
    if (icon != QStyle::SP_CustomBase) {
        auto* iconLabel = new QLabel(this);
        iconLabel->setObjectName("Icon");
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        iconLabel->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(size, size));
        iconLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        body->addWidget(iconLabel);
        body->addSpacing(12);
    }
    message_ = new QLabel(QString::fromStdString(request.Text), this);
    message_->setObjectName("Message");
    message_->setTextFormat(Qt::PlainText);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message_->setWordWrap(true);
    // As wide as the longest line, at most half the screen; longer lines wrap.
    const QScreen* screen = ScreenFor(parent);
    // Half the available width, e.g. 960 on a 1920-pixel screen; 640 when there is no screen.
    const int limit = screen != nullptr ? screen->availableGeometry().width() / 2 : 640;
    const QFontMetrics metrics(message_->font());
    int longest = 0;
    for (const QString& line : message_->text().split(QLatin1Char('\n')))
        longest = std::max(longest, metrics.horizontalAdvance(line));
    // Two pixels of slack beyond the longest line, and never less than 1 even for an empty message
    // or a zero limit; e.g. on a 1920 screen a 300-pixel line gives 302 and a 2000-pixel line
    // gives 960.
    message_->setFixedWidth(std::clamp(longest + 2, 1, std::max(limit, 1)));
    body->addWidget(message_, 1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (size_t i = 0; i < layout_.Buttons.size(); ++i) {
        const TMessageButtonSpec& entry = layout_.Buttons[i];
        auto* button = new QPushButton(QString::fromStdString(entry.Caption), this);
        button->setObjectName(QString("Button%1").arg(int(entry.Button)));
        // Without auto-default, only the layout's default button answers Enter, not whichever
        // button has the focus.
        button->setAutoDefault(false);
        if (entry.Button == mbHelp) {
            // Help starts disabled; SetHelpHandler enables it once a handler is set.
            button->setEnabled(false);
            connect(button, &QPushButton::clicked, this, [this] {
                if (onHelp_) onHelp_();
            });
        } else {
            const int result = entry.Result;
            connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        }
        buttons_.push_back(button);
        row->addWidget(button);
    }
    row->addStretch(1);
    if (layout_.DefaultButton >= 0) {
        // DefaultButton indexes buttons_, which runs parallel to layout_.Buttons, so it must be
        // below that size.
        QPushButton* def = buttons_[size_t(layout_.DefaultButton)];
        def->setDefault(true);
        def->setFocus();
    }

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(body);
    outer->addSpacing(8);
    outer->addLayout(row);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    adjustSize();
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        const QSize size = sizeHint();
        // Left and Top each override their centred coordinate independently; sizeHint after
        // adjustSize gives the fixed size.
        const int x = request.Left ? *request.Left : area.x() + (area.width() - size.width()) / 2;
        const int y = request.Top ? *request.Top : area.y() + (area.height() - size.height()) / 2;
        move(x, y);
    }
}

QPushButton* TFrmMessageDialog::Button(TMsgDlgBtn button) const {
    for (size_t i = 0; i < layout_.Buttons.size(); ++i)
        if (layout_.Buttons[i].Button == button) return buttons_[i];
    return nullptr;
}

void TFrmMessageDialog::SetHelpHandler(std::function<void()> handler) {
    onHelp_ = std::move(handler);
    // An empty handler disables the button again.
    if (QPushButton* help = Button(mbHelp)) help->setEnabled(bool(onHelp_));
}

void TFrmMessageDialog::reject() {
    // Escape and closing the window press the cancel button; without one the
    // user has to choose.
    if (layout_.CancelButton >= 0) done(layout_.Buttons[size_t(layout_.CancelButton)].Result);
}

int ExecMessageDialog(QWidget* parent, int languageCode, const std::string& appTitle,
                      const TMessageRequest& request, std::function<void()> onHelp) {
    TFrmMessageDialog dialog(MessageDialogLayout(languageCode, request.Type, request.Buttons, appTitle),
                             request, parent);
    dialog.SetHelpHandler(std::move(onHelp));
    return dialog.exec();
}

}  // namespace velmora
