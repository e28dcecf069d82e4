/*
 * Builds the landmark side page and forwards its controls to handler callbacks set by the owner,
 * so the page itself holds no landmark logic. It keeps the mouse command (add, remove, move) as
 * one state shown by three exclusive checkable buttons, the highlight switch that enables the
 * detail labels, the highlight colours, the display limit choice and the set name. Its setters
 * block the widgets' signals while they change check states, so the toggled handlers do not run
 * again from the owner's own changes.
 */
#include "TLandmarkPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "DrawSymbol.h"
#include "QtText.h"

namespace velmora {

namespace {

// The current-symbol image is a square of this many pixels with the symbol drawn about its centre.
constexpr int kSymbolImageSize = 49;

QIcon Swatch(const QColor& colour) {
    QPixmap swatch(24, 12);
    swatch.fill(colour);
    return swatch;
}

}  // namespace

TLandmarkPage::TLandmarkPage(QWidget* parent) : QWidget(parent) {
    setObjectName("PageLandmarks");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* symbolRow = new QHBoxLayout;
    symbol_ = new QLabel(this);
    symbol_->setObjectName("ImgCurrentSymbol");
    symbol_->setFixedSize(kSymbolImageSize, kSymbolImageSize);
    symbolRow->addWidget(new QLabel("BF_Symbol:", this));
    symbolRow->addWidget(symbol_);
    auto* choose = new QToolButton(this);
    choose->setObjectName("SBChooseSymbol");
    choose->setText("...");
    choose->setToolTip("BF_Symbols...");
    connect(choose, &QToolButton::clicked, this, [this] {
        if (OnChooseSymbol) OnChooseSymbol();
    });
    symbolRow->addWidget(choose);
    symbolRow->addStretch(1);
    layout->addLayout(symbolRow);

    auto* mouseRow = new QHBoxLayout;
    // Pressing a mode button makes its command current; releasing it returns to no command when
    // its command was the current one and otherwise leaves the command as it is.
    const auto modeButton = [&](const char* name, const char* caption, TLandmarkMouse command) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        button->setCheckable(true);
        connect(button, &QPushButton::toggled, this, [this, command](bool down) {
            SetMouseCommand(down ? command : (mouse_ == command ? lmNone : mouse_));
        });
        mouseRow->addWidget(button);
        return button;
    };
    add_ = modeButton("BtnAddLandmark", "BF_Add", lmAdd);
    remove_ = modeButton("BtnRemoveLandmark", "BF_Remove", lmRemove);
    move_ = modeButton("BtnMoveLandmark", "BF_Move", lmMove);
    layout->addLayout(mouseRow);

    auto* highlightBox = new QGroupBox(this);
    auto* highlightLayout = new QVBoxLayout(highlightBox);
    auto* highlightRow = new QHBoxLayout;
    highlight_ = new QCheckBox("BF_Highlight Landmarks", highlightBox);
    highlight_->setObjectName("CBoxHighlightLandmarks");
    // A user toggle updates the page first and then tells the owner; SetHighlighting from the
    // owner blocks the check box's signals, so it does not reach this handler.
    connect(highlight_, &QCheckBox::toggled, this, [this](bool on) {
        SetHighlighting(on);
        if (OnHighlight) OnHighlight(on);
    });
    highlightRow->addWidget(highlight_, 1);
    const auto colourButton = [&](const char* name, const char* hint, bool line) {
        auto* button = new QToolButton(highlightBox);
        button->setObjectName(name);
        button->setToolTip(hint);
        connect(button, &QToolButton::clicked, this, [this, line] {
            if (OnChooseHighlightColour) OnChooseHighlightColour(line);
        });
        highlightRow->addWidget(button);
        return button;
    };
    lineButton_ = colourButton("SBHighlightLine", "BF_line colour of the highlighted landmark", true);
    fillButton_ = colourButton("SBHighlightFill", "BF_fill colour of the highlighted landmark", false);
    highlightLayout->addLayout(highlightRow);
    auto* fields = new QFormLayout;
    const auto field = [&](const char* name, const char* caption) {
        auto* label = new QLabel(highlightBox);
        label->setObjectName(name);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        fields->addRow(caption, label);
        return label;
    };
    name_ = field("LblLMName", "BF_Name:");
    lat_ = field("LblLMLat", "BF_Latitude:");
    long_ = field("LblLMLong", "BF_Longitude:");
    altitude_ = field("LblLMAltitude", "BF_Altitude:");
    time_ = field("LblLMTime", "BF_Time:");
    highlightLayout->addLayout(fields);
    layout->addWidget(highlightBox);

    auto* limitRow = new QHBoxLayout;
    limitRow->addWidget(new QLabel("BF_Display limit:", this));
    limit_ = new QComboBox(this);
    limit_->setObjectName("CBoxLandmarkLimit");
    for (const char* text : {"5000", "10000", "20000", "50000", "100000", "- - -"}) limit_->addItem(text);
    // Index 2 (20000) is preselected before the handler is connected, so construction reports no
    // limit; the texts and kLandmarkLimits are read by the same index, so they must keep the same
    // order.
    limit_->setCurrentIndex(2);
    connect(limit_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An emptied box (index -1) reports nothing.
        if (index >= 0 && OnLimit) OnLimit(kLandmarkLimits[index]);
    });
    limitRow->addWidget(limit_, 1);
    layout->addLayout(limitRow);

    auto* commands = new QGridLayout;
    // Buttons receive the address of a handler member rather than its value, so handlers assigned
    // after construction are the ones called.
    commands->addWidget(Button("BtnLMVisibility", "BF_Visibility", &OnVisibility), 0, 0);
    commands->addWidget(Button("BtnLMDeleteAll", "BF_Delete All", &OnDeleteAll), 0, 1);
    commands->addWidget(save_ = Button("BtnLMSave", "BF_Save", &OnSave), 1, 0);
    commands->addWidget(Button("BtnLMLoad", "BF_Load", &OnLoad), 1, 1);
    commands->addWidget(Button("BtnLMEdit", "BF_Edit", &OnEdit), 2, 0);
    commands->addWidget(Button("BtnLMHelp", "BF_&Help", &OnHelp), 2, 1);
    layout->addLayout(commands);
    auto* setRow = new QHBoxLayout;
    setRow->addWidget(new QLabel("BF_Landmark set:", this));
    setName_ = new QLabel("-", this);
    setName_->setObjectName("LblLandmarkSet");
    setName_->setWordWrap(true);
    setRow->addWidget(setName_, 1);
    layout->addLayout(setRow);
    layout->addStretch(1);
    // Starts with highlighting off: colour buttons and detail labels disabled and empty.
    SetHighlighting(false);
}

// The handler is read only at click time and an empty one does nothing; the pointer must stay
// valid for the button's lifetime, which holds for members of this page.
QPushButton* TLandmarkPage::Button(const char* name, const char* caption, const std::function<void()>* handler) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    connect(button, &QPushButton::clicked, this, [handler] {
        if (*handler) (*handler)();
    });
    return button;
}

void TLandmarkPage::ShowSymbol(const TLMSymbol& symbol) {
    // A fresh image each time, filled with the page grey, so nothing of the previous symbol
    // remains.
    symbolImage_ = QImage(kSymbolImageSize, kSymbolImageSize, QImage::Format_RGB32);
    symbolImage_.fill(QColor(238, 238, 238));
    QPainter p(&symbolImage_);
    DrawSymbolDefinition(p, {kSymbolImageSize / 2, kSymbolImageSize / 2}, symbol);
    p.end();
    symbol_->setPixmap(QPixmap::fromImage(symbolImage_));
    symbol_->setToolTip(Q(symbol.Name));
}

void TLandmarkPage::SetMouseCommand(TLandmarkMouse command) {
    const TLandmarkMouse before = mouse_;
    mouse_ = command;
    // Signals are blocked so exactly the button of the new command ends up checked, none for
    // lmNone, without their toggled handlers calling back into this method.
    for (auto [button, c] : {std::pair{add_, lmAdd}, {remove_, lmRemove}, {move_, lmMove}}) {
        const QSignalBlocker block(button);
        button->setChecked(c == command);
    }
    // The owner is told only on a real change, so setting the current command again is silent.
    if (before != command && OnMouseCommand) OnMouseCommand(command);
}

void TLandmarkPage::ReleaseMouseCommand() { SetMouseCommand(lmNone); }

bool TLandmarkPage::Highlighting() const { return highlight_->isChecked(); }

void TLandmarkPage::SetHighlighting(bool on) {
    {
        const QSignalBlocker block(highlight_);
        highlight_->setChecked(on);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{lineButton_, fillButton_, name_, lat_, long_, altitude_, time_})
        w->setEnabled(on);
    // Turning highlighting off also clears the shown landmark details.
    if (!on) ShowLandmark({}, {}, {}, {}, {});
}

void TLandmarkPage::SetHighlightColours(const QColor& line, const QColor& fill) {
    line_ = line;
    fill_ = fill;
    // The colours are kept and shown as swatches on the two colour buttons.
    lineButton_->setIcon(Swatch(line));
    fillButton_->setIcon(Swatch(fill));
}

void TLandmarkPage::ShowLandmark(const QString& name, const QString& lat, const QString& lon,
                                 const QString& altitude, const QString& time) {
    name_->setText(name);
    lat_->setText(lat);
    long_->setText(lon);
    altitude_->setText(altitude);
    time_->setText(time);
}

int TLandmarkPage::LimitIndex() const { return limit_->currentIndex(); }

// A changed index reports the new limit through OnLimit, just as a user's choice would.
void TLandmarkPage::SetLimitIndex(int index) { limit_->setCurrentIndex(index); }

void TLandmarkPage::ShowSetName(const std::string& name) { setName_->setText(Q(name)); }

QString TLandmarkPage::SetName() const { return setName_->text(); }

void TLandmarkPage::SetSaveEnabled(bool on) { save_->setEnabled(on); }

}  // namespace velmora
