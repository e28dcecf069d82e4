/*
 * Builds the print setup window and converts between its widgets and a TPrintParams. The
 * constructor lays out the three text fields, three radio groups made by RadioGroup, the length
 * spin boxes made by Number and the buttons, then fills everything from a default TPrintParams.
 * Params reads every widget back into a fresh TPrintParams and SetParams writes one in; loading
 * and saving go through these two. The print button only calls OnPrint, leaving the reading of the
 * parameters to its owner. Captions carry a BF_ prefix and the window is handed to
 * TranslateOnShow.
 */
#include "TFrmPrintout.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "Guarded.h"
#include "KVL_Tr.h"
#include "Prompt.h"
#include "QtText.h"
#include "TBabelfish2000.h"
#include "TranslateComponent.h"

namespace velmora {

TFrmPrintout::TFrmPrintout(TBabelfish2000& bf, IPrompt& prompt, QWidget* parent)
    : QDialog(parent), bf_(bf), prompt_(prompt) {
    setObjectName("FrmPrintout");
    setWindowTitle("BF_Setup Print Parameters");

    title_ = new QLineEdit(this);
    title_->setObjectName("EdTitle");
    subTitle_ = new QPlainTextEdit(this);
    subTitle_->setObjectName("MMSubTitle");
    // With Tab changing focus, Tab moves to the next field instead of typing a tab into the text.
    subTitle_->setTabChangesFocus(true);
    subTitle_->setFixedHeight(56);
    footer_ = new QPlainTextEdit(this);
    footer_->setObjectName("MMFooter");
    footer_->setTabChangesFocus(true);
    footer_->setFixedHeight(56);
    auto* texts = new QFormLayout;
    texts->addRow(new QLabel("BF_Title of Map", this), title_);
    texts->addRow(new QLabel("BF_Text below Title", this), subTitle_);
    texts->addRow(new QLabel("BF_Text Below Map Image", this), footer_);

    QGroupBox* orientation =
        RadioGroup("RGOrientation", "BF_Orientation", {"BF_Portrait", "BF_Landscape"}, orientation_);
    QGroupBox* range =
        RadioGroup("RGRangeSelect", "BF_Select Range", {"BF_Visible Portion", "BF_Entire Map"}, range_);
    QGroupBox* scale =
        RadioGroup("RGPrintScale", "BF_Print Scale",
                   {"1:25000", "1:50000", "1:100000", "1:200000", "1:500000", "1:1 Mill", "1:"}, scale_, 2);
    custScale_ = Number("NIOCustPrtScale", kMaxCustomPrintScale);
    custScale_->setMinimumWidth(110);
    // The custom field sits beside its "1:" choice.
    static_cast<QGridLayout*>(scale->layout())->addWidget(custScale_, 3, 1);
    // Any change of the custom value checks the button with id kCustomPrintScale, which is why
    // SetParams sets this value before it checks the scale.
    connect(custScale_, &QSpinBox::valueChanged, this,
            [this] { scale_->button(kCustomPrintScale)->setChecked(true); });

    titSpace_ = Number("NIOTitSpace", kMaxPrintLength);
    subTitSpace_ = Number("NIOSubTitSpace", kMaxPrintLength);
    sideMargin_ = Number("NIOSideMargin", kMaxPrintLength);
    footerSpace_ = Number("NIOFooterSpace", kMaxPrintLength);
    titleTop_ = Number("NIOTitleTop", kMaxPrintLength);
    overlap_ = Number("NIOPageOverlap", kMaxPrintOverlap);
    overlap_->setSuffix(" %");
    auto* layoutBox = new QGroupBox("BF_Page Layout (mm)", this);
    layoutBox->setObjectName("GBPageLayout");
    auto* lengths = new QFormLayout(layoutBox);
    lengths->addRow(new QLabel("BF_Title Top Space", layoutBox), titleTop_);
    lengths->addRow(new QLabel("BF_Height of Title Area", layoutBox), titSpace_);
    lengths->addRow(new QLabel("BF_Height of Subtitle Area", layoutBox), subTitSpace_);
    lengths->addRow(new QLabel("BF_Height of Footnote Area", layoutBox), footerSpace_);
    lengths->addRow(new QLabel("BF_Side Margin", layoutBox), sideMargin_);
    lengths->addRow(new QLabel("BF_Min. Map Overlap", layoutBox), overlap_);
    pageNumbers_ = new QCheckBox("BF_Print Page Numbers", layoutBox);
    pageNumbers_->setObjectName("CBoxPageNumbering");
    lengths->addRow(pageNumbers_);

    auto* print = new QPushButton("BF_OK, print the map", this);
    print->setObjectName("BtnPrint");
    print->setDefault(true);
    auto* cancel = new QPushButton("BF_cancel printing", this);
    cancel->setObjectName("BtnCancel");
    auto* help = new QPushButton("BF_Help", this);
    help->setObjectName("Help");
    auto* load = new QPushButton("BF_load print parameters from disk", this);
    load->setObjectName("BtnLoadParams");
    auto* save = new QPushButton("BF_save current print parameters on disk", this);
    save->setObjectName("BtnSaveParams");
    // Only the print button may be the default: an auto-default button would take Enter whenever
    // it has the focus.
    for (QPushButton* b : {cancel, help, load, save}) b->setAutoDefault(false);
    // Unlike cancel, this button does not close the window.
    connect(print, &QPushButton::clicked, this, [this] {
        if (OnPrint) OnPrint();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] {
        if (OnHelp) OnHelp(kPrintoutHelpTopic);
    });
    connect(load, &QPushButton::clicked, this, &TFrmPrintout::LoadClick);
    connect(save, &QPushButton::clicked, this, &TFrmPrintout::SaveClick);

    auto* left = new QVBoxLayout;
    left->addWidget(orientation);
    left->addWidget(range);
    left->addWidget(scale);
    left->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(layoutBox, 0, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(load);
    buttons->addWidget(save);
    buttons->addStretch();
    buttons->addWidget(help);
    buttons->addWidget(cancel);
    buttons->addWidget(print);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(texts);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    // Fills the widgets from the defaults before the window is first shown.
    SetParams(TPrintParams{});
    TranslateOnShow(bf_, this);
}

// Lays the items out column by column: rows is the item count divided by columns, rounded up, and
// item id goes to row id % rows, column id / rows. Ids are 0-based in item order and become the
// button ids, so checkedId gives the item's index; object names append the id to the group's name,
// e.g. RGOrientation1 for the second item. group is an out parameter set to the new button group,
// owned by the box.
QGroupBox* TFrmPrintout::RadioGroup(const char* name, const char* caption,
                                    std::initializer_list<const char*> items, QButtonGroup*& group,
                                    int columns) {
    auto* box = new QGroupBox(caption, this);
    box->setObjectName(name);
    auto* grid = new QGridLayout(box);
    group = new QButtonGroup(box);
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    int id = 0;
    for (const char* item : items) {
        auto* radio = new QRadioButton(item, box);
        radio->setObjectName(QString(name) + QString::number(id));
        group->addButton(radio, id);
        grid->addWidget(radio, id % rows, id / rows);
        ++id;
    }
    return box;
}

// Every spin box starts at 0 and is bounded by 0 and max, so setValue clamps out-of-range values
// from a loaded file.
QSpinBox* TFrmPrintout::Number(const char* name, int max) {
    auto* spin = new QSpinBox(this);
    spin->setObjectName(name);
    spin->setRange(0, max);
    return spin;
}

TPrintParams TFrmPrintout::Params() const {
    TPrintParams p;
    p.Title = S(title_->text());
    p.SubTitle = S(subTitle_->toPlainText());
    p.Footnote = S(footer_->toPlainText());
    // checkedId is -1 when no button is checked; std::max turns that into 0, the first choice.
    p.Orientation = std::max(0, orientation_->checkedId());
    p.RangeSel = std::max(0, range_->checkedId());
    p.PrintScale = std::max(0, scale_->checkedId());
    p.CustPrtScale = custScale_->value();
    p.TitSpace = titSpace_->value();
    p.SubTitSpace = subTitSpace_->value();
    p.SideMargin = sideMargin_->value();
    p.FootNoteHeight = footerSpace_->value();
    p.TitleTop = titleTop_->value();
    p.PageOverlap = overlap_->value();
    p.PageNumbers = pageNumbers_->isChecked();
    return p;
}

void TFrmPrintout::SetParams(const TPrintParams& p) {
    title_->setText(Q(p.Title));
    subTitle_->setPlainText(Q(p.SubTitle));
    footer_->setPlainText(Q(p.Footnote));
    custScale_->setValue(p.CustPrtScale);  // before the choice: editing it chooses "1:"
    // An id with no button leaves the group's earlier choice checked, e.g. an orientation of 5
    // from a file.
    const auto check = [](QButtonGroup* group, int id) {
        if (QAbstractButton* b = group->button(id)) b->setChecked(true);
    };
    check(orientation_, p.Orientation);
    check(range_, p.RangeSel);
    check(scale_, p.PrintScale);
    titSpace_->setValue(p.TitSpace);
    subTitSpace_->setValue(p.SubTitSpace);
    sideMargin_->setValue(p.SideMargin);
    footerSpace_->setValue(p.FootNoteHeight);
    titleTop_->setValue(p.TitleTop);
    overlap_->setValue(p.PageOverlap);
    pageNumbers_->setChecked(p.PageNumbers);
}

// Cancelling the file dialog leaves every field as it is; the title and filter are translated on
// each call, the filter as a caption, "|*" and the extension.
void TFrmPrintout::LoadClick() {
    TFileRequest request;
    request.Title = bf_.Translate(Tr("Load Print Parameters"));
    request.Filter = bf_.Translate(Tr("Printer Setup")) + "|*" + kPrintParamsExtension;
    if (const auto file = prompt_.AskOpenFile(request)) SetParams(LoadPrintParams(*file));
}

void TFrmPrintout::SaveClick() {
    TFileRequest request;
    request.Title = bf_.Translate(Tr("Save Print Parameters"));
    request.Filter = bf_.Translate(Tr("Printer Setup")) + "|*" + kPrintParamsExtension;
    const auto file = prompt_.AskSaveFile(request);
    if (!file) return;
    // The write and the message run under Guarded with the prompt; the message names the path
    // SavePrintParams returns rather than the one chosen.
    Guarded(prompt_, [&] {
        const std::string written = SavePrintParams(*file, Params());
        ShowMessageBox(prompt_, bf_.Translate("MSG_PRINTPARAMS_SAVED", {written}), mtInformation, {mbOK});
    });
}

}  // namespace velmora
