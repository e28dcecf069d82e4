/*
 * Shows the symbol repository as a painted grid of cells and edits the selected definition in a
 * form beside it. The grid owns the selection and reports each change through OnSelected, which
 * makes the dialog load that definition into the editors via ShowSymbol. Every editor change then
 * goes through Edited, which writes the whole definition back to the repository at once and
 * repaints the grid. The showing_ flag keeps ShowSymbol's own editor updates from being written
 * back. Copy holds one definition in the dialog, paste writes it over the selected cell, and New
 * Symbol grows the repository by one and selects the new last entry.
 */
#include "TFrmSymbols.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "DrawSymbol.h"
#include "OkCancelButtons.h"
#include "QtColours.h"
#include "QtText.h"
#include "TranslateComponent.h"

namespace velmora {

namespace {

// Sizes 1 to this value are offered; ShowSymbol clamps stored sizes into that range, so a stored
// size of 0 shows as 1 and 50 shows as 40.
constexpr int kMaxSymbolSize = 40;
// Directions are offered in steps of this many degrees, giving 24 entries from 0 to 345; a stored
// direction between steps shows as the step below it, e.g. 50 shows as 45.
constexpr int kDirectionStep = 15;
// The arrow lengths offered; a stored length not in this list leaves the length box empty instead
// of picking a neighbour.
constexpr int kLengths[] = {10, 12, 14, 16, 18, 20, 22, 24, 26};

bool HasDirection(int element) {
    return element == seTriangle || element == seArrowFrom || element == seArrowTo;
}
bool HasLength(int element) { return element == seArrowFrom || element == seArrowTo; }

// The colour is also kept on the button as a property, because Edited and the colour dialog read
// it back from there.
void PaintSwatch(QPushButton* button, const QColor& colour) {
    QPixmap swatch(28, 14);
    swatch.fill(colour);
    button->setIcon(swatch);
    button->setProperty("colour", colour);
}

}  // namespace

// ---- the grid

TSymbolGrid::TSymbolGrid(TSymbolRepository& symbols, QWidget* parent) : QWidget(parent), symbols_(symbols) {
    setObjectName("GridSymbols");
    setFocusPolicy(Qt::StrongFocus);
    SymbolsChanged();
}

QSize TSymbolGrid::sizeHint() const {
    // Rows round up, with at least one even for an empty repository; e.g. 17 entries need (17 +
    // 15) / 16 = 2 rows, giving a hint of 721 by 73 pixels.
    const int rows = std::max(1, (symbols_.NumEntries() + kColumns - 1) / kColumns);
    return {kColumns * kCellWidth + 1, rows * kCellHeight + 1};
}

void TSymbolGrid::SymbolsChanged() {
    // The size is fixed to the content so the scroll area scrolls instead of squeezing the cells;
    // this must run again whenever the number of entries changes.
    setFixedSize(sizeHint());
    update();
}

void TSymbolGrid::Select(int number) {
    // Out-of-range numbers leave both the selection and the form unchanged.
    if (number < 1 || number > symbols_.NumEntries()) return;
    selected_ = number;
    update();
    if (OnSelected) OnSelected(number);
}

int TSymbolGrid::NumberAt(QPoint at) const {
    // Points left of, above or right of the columns give 0; points below the last row are caught
    // by the count check.
    if (at.x() < 0 || at.y() < 0 || at.x() >= kColumns * kCellWidth) return 0;
    // Cells are numbered row by row from 1; e.g. the point (100, 40) lies in row 1, column 2,
    // giving 1 * 16 + 2 + 1 = 19.
    const int number = at.y() / kCellHeight * kColumns + at.x() / kCellWidth + 1;
    return number <= symbols_.NumEntries() ? number : 0;
}

void TSymbolGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(238, 238, 238));
    for (int i = 1; i <= symbols_.NumEntries(); ++i) {
        const int x = (i - 1) % kColumns * kCellWidth, y = (i - 1) / kColumns * kCellHeight;
        // Each symbol is drawn about the middle of its 45 by 36 cell.
        DrawSymbolDefinition(p, {x + 23, y + 19}, symbols_.GetSymbol(i));
        if (i == selected_) {
            p.setPen(QPen(QColor(0, 0, 128), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRect(x + 1, y + 1, kCellWidth - 2, kCellHeight - 2));
        }
    }
}

void TSymbolGrid::mousePressEvent(QMouseEvent* event) {
    if (const int number = NumberAt(event->position().toPoint())) Select(number);
}

void TSymbolGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (NumberAt(event->position().toPoint()) && OnDoubleClicked) OnDoubleClicked();
}

void TSymbolGrid::keyPressEvent(QKeyEvent* event) {
    // Left and right step by one, up and down by a whole row; with nothing selected the step
    // starts from 1, so Right selects 2. Steps leaving 1..NumEntries are dropped by Select, so the
    // selection stays put at the edges.
    const int steps[] = {-1, 1, -kColumns, kColumns};
    const int keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
    for (int i = 0; i < 4; ++i)
        if (event->key() == keys[i]) {
            Select(std::max(selected_, 1) + steps[i]);
            return;
        }
    // Other keys keep the base widget's handling.
    QWidget::keyPressEvent(event);
}

// ---- the dialog

TFrmSymbols::TFrmSymbols(TBabelfish2000& bf, TSymbolRepository& symbols, int selected, QWidget* parent)
    : QDialog(parent), bf_(bf), symbols_(symbols) {
    setObjectName("FrmSymbols");
    setWindowTitle("BF_Symbols");
    grid_ = new TSymbolGrid(symbols_, this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(grid_);
    // Wide enough for all 16 columns plus 24 pixels of room, and high enough for four rows.
    scroll->setMinimumWidth(TSymbolGrid::kColumns * TSymbolGrid::kCellWidth + 24);
    scroll->setMinimumHeight(4 * TSymbolGrid::kCellHeight + 8);

    shape_ = new QComboBox(this);
    shape_->setObjectName("CBoxShape");
    // The combo index is used as the element number in both directions, in ShowSymbol and in
    // Edited, so this order must match the element numbering.
    for (const char* name : {"BF_Cross", "BF_Square", "BF_Triangle", "BF_Circle", "BF_Arrow From", "BF_Arrow To",
                             "BF_Cross Box", "BF_Spade", "BF_User-Defined"})
        shape_->addItem(name);
    size_ = new QComboBox(this);
    size_->setObjectName("CBoxSize");
    for (int s = 1; s <= kMaxSymbolSize; ++s) size_->addItem(QString::number(s));
    lineColour_ = new QPushButton("BF_Line Colour...", this);
    lineColour_->setObjectName("BtnLineColour");
    fillColour_ = new QPushButton("BF_Fill Colour...", this);
    fillColour_->setObjectName("BtnFillColour");
    name_ = new QLineEdit(this);
    name_->setObjectName("EdSymbolName");
    // The name editor cannot take more characters than a definition's name holds.
    name_->setMaxLength(static_cast<int>(TLMSymbol::kNameCapacity));
    filled_ = new QCheckBox("BF_Filled", this);
    filled_->setObjectName("CBoxFilled");
    category_ = new QSpinBox(this);
    category_->setObjectName("EdCategory");
    category_->setRange(0, 999999);
    direction_ = new QComboBox(this);
    direction_->setObjectName("CBoxDirection");
    for (int d = 0; d < 360; d += kDirectionStep) direction_->addItem(QString::number(d) + QChar(0x00B0));
    length_ = new QComboBox(this);
    length_->setObjectName("CBoxLength");
    for (int l : kLengths) length_->addItem(QString::number(l));

    auto* form = form_ = new QFormLayout;
    form->addRow("BF_Shape:", shape_);
    form->addRow("BF_Size:", size_);
    form->addRow(lineColour_);
    form->addRow(fillColour_);
    form->addRow(filled_);
    form->addRow("BF_Name:", name_);
    form->addRow("BF_Category:", category_);
    form->addRow("BF_Direction:", direction_);
    form->addRow("BF_Length:", length_);
    auto* copy = new QPushButton("BF_Copy", this);
    copy->setObjectName("BtnCopySymbol");
    paste_ = new QPushButton("BF_Paste", this);
    paste_->setObjectName("BtnPasteSymbol");
    // Paste stays disabled until a definition has been copied.
    paste_->setEnabled(false);
    auto* add = new QPushButton("BF_New Symbol", this);
    add->setObjectName("BtnNewSymbol");
    auto* clip = new QHBoxLayout;
    clip->addWidget(copy);
    clip->addWidget(paste_);
    clip->addWidget(add);
    form->addRow(clip);

    auto* top = new QHBoxLayout;
    top->addWidget(scroll, 1);
    top->addLayout(form);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    QDialogButtonBox* buttons = OkCancelButtons(this);
    auto* help = buttons->addButton("BF_&Help", QDialogButtonBox::HelpRole);
    help->setObjectName("Help");
    connect(help, &QPushButton::clicked, this, [this] {
        if (OnHelp) OnHelp(kSymbolsHelpTopic);
    });
    layout->addWidget(buttons);

    grid_->OnSelected = [this](int number) { ShowSymbol(number); };
    // A double click on a cell selects it through the press first and then accepts the dialog with
    // that selection.
    grid_->OnDoubleClicked = [this] { accept(); };
    // These signals also fire while ShowSymbol fills the form; Edited ignores them then through
    // showing_.
    const auto edited = [this] { Edited(); };
    connect(shape_, &QComboBox::currentIndexChanged, this, edited);
    connect(size_, &QComboBox::currentIndexChanged, this, edited);
    connect(direction_, &QComboBox::currentIndexChanged, this, edited);
    connect(length_, &QComboBox::currentIndexChanged, this, edited);
    connect(filled_, &QCheckBox::toggled, this, edited);
    connect(name_, &QLineEdit::textEdited, this, edited);
    connect(category_, &QSpinBox::valueChanged, this, edited);
    connect(lineColour_, &QPushButton::clicked, this, [this] { ChooseColour(true); });
    connect(fillColour_, &QPushButton::clicked, this, [this] { ChooseColour(false); });
    connect(copy, &QPushButton::clicked, this, &TFrmSymbols::CopySymbol);
    connect(paste_, &QPushButton::clicked, this, &TFrmSymbols::PasteSymbol);
    connect(add, &QPushButton::clicked, this, &TFrmSymbols::AddSymbol);
    // Translation runs after all widgets exist so every caption is covered.
    TranslateComponent(bf_, this);
    // Selecting runs ShowSymbol through OnSelected. With an empty repository the clamp gives 1,
    // which Select rejects, so the next line loads the form for number 0 with its editors
    // disabled.
    grid_->Select(std::clamp(selected, 1, std::max(1, symbols_.NumEntries())));
    if (grid_->Selected() == 0) ShowSymbol(0);
    grid_->setFocus();
}

void TFrmSymbols::ShowSymbol(int number) {
    // Editors are enabled only for an existing definition, but the values are loaded from
    // GetSymbol either way.
    const bool exists = number >= 1 && number <= symbols_.NumEntries();
    for (QWidget* w : std::initializer_list<QWidget*>{shape_, size_, lineColour_, fillColour_, name_, filled_,
                                                      category_, direction_, length_})
        w->setEnabled(exists);
    const TLMSymbol s = symbols_.GetSymbol(number);
    // Set while the editors are loaded, so their change signals do not reach Edited and rewrite
    // the definition from a half-filled form.
    showing_ = true;
    // Element numbers past the last shape show as user-defined.
    shape_->setCurrentIndex(std::min<int>(s.Element, seUserDefined));
    size_->setCurrentIndex(std::clamp(s.Size, 1, kMaxSymbolSize) - 1);
    PaintSwatch(lineColour_, ToQColor(uint32_t(s.ColorFg)));
    PaintSwatch(fillColour_, ToQColor(uint32_t(s.ColorBg)));
    name_->setText(Q(s.Name));
    filled_->setChecked(!s.Transp);
    category_->setValue(s.Category);
    // Negative directions are wrapped first; e.g. -30 gives 330, which is index 22.
    direction_->setCurrentIndex(((s.Dir % 360 + 360) % 360) / kDirectionStep);
    const auto length = std::find(std::begin(kLengths), std::end(kLengths), s.Leng);
    // Index -1 leaves the length box empty.
    length_->setCurrentIndex(length == std::end(kLengths) ? -1 : int(length - std::begin(kLengths)));
    ShowDirectionAndLength(s.Element);
    showing_ = false;
}

void TFrmSymbols::ShowDirectionAndLength(int element) {
    form_->setRowVisible(direction_, HasDirection(element));
    form_->setRowVisible(length_, HasLength(element));
}

void TFrmSymbols::Edited() {
    const int number = grid_->Selected();
    // Nothing is written while ShowSymbol fills the form or when no definition is selected.
    if (showing_ || number < 1) return;
    // Starts from the stored definition so fields the form does not hold are kept.
    TLMSymbol s = symbols_.GetSymbol(number);
    // An empty shape box (index -1) is stored as element 0.
    s.Element = static_cast<uint8_t>(std::max(0, shape_->currentIndex()));
    s.Size = size_->currentIndex() + 1;
    s.ColorFg = int32_t(FromQColor(lineColour_->property("colour").value<QColor>()));
    s.ColorBg = int32_t(FromQColor(fillColour_->property("colour").value<QColor>()));
    s.Name = S(name_->text());
    s.Transp = !filled_->isChecked();
    s.Category = category_->value();
    // Direction and length are written only when their boxes hold a value, so a length outside the
    // offered list survives edits of other fields.
    if (direction_->currentIndex() >= 0) s.Dir = direction_->currentIndex() * kDirectionStep;
    if (length_->currentIndex() >= 0) s.Leng = kLengths[length_->currentIndex()];
    symbols_.SetSymbol(number, s);
    // A new shape can show or hide the direction and length rows.
    ShowDirectionAndLength(s.Element);
    grid_->update();
}

void TFrmSymbols::ChooseColour(bool line) {
    QPushButton* button = line ? lineColour_ : fillColour_;
    const QColor colour = QColorDialog::getColor(button->property("colour").value<QColor>(), this);
    // A cancelled colour dialog returns an invalid colour and changes nothing.
    if (!colour.isValid()) return;
    line ? SetLineColour(colour) : SetFillColour(colour);
}

void TFrmSymbols::SetLineColour(const QColor& colour) {
    // The swatch is painted before Edited because Edited reads the colour back from the button's
    // property.
    PaintSwatch(lineColour_, colour);
    Edited();
}

void TFrmSymbols::SetFillColour(const QColor& colour) {
    PaintSwatch(fillColour_, colour);
    Edited();
}

void TFrmSymbols::CopySymbol() {
    if (grid_->Selected() < 1) return;
    // The copy is a value held by the dialog, so later edits to the source cell leave it
    // unchanged.
    copied_ = symbols_.GetSymbol(grid_->Selected());
    paste_->setEnabled(true);
}

void TFrmSymbols::PasteSymbol() {
    if (!copied_ || grid_->Selected() < 1) return;
    symbols_.SetSymbol(grid_->Selected(), *copied_);
    // The selection does not change, so OnSelected does not fire; the form is refreshed here
    // instead.
    ShowSymbol(grid_->Selected());
    grid_->update();
}

void TFrmSymbols::AddSymbol() {
    // The repository grows first so Select accepts the new last number; SymbolsChanged then
    // resizes the grid for the extra cell.
    symbols_.SetNumEntries(symbols_.NumEntries() + 1);
    grid_->SymbolsChanged();
    grid_->Select(symbols_.NumEntries());
}

}  // namespace velmora
