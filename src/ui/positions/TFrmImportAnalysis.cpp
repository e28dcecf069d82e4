/*
 * Edits a simple import filter and previews it against one sample line. Filter() reads the widgets
 * back into a TSimpleFilter, and each setting change runs UpdatePreview. UpdatePreview colours the
 * line's fields, lists them with the result columns they feed, shows converted values or problems
 * and the triggers' result, and says whether the import takes the line. SetFilter loads widgets
 * with loading_ set and records the text form in saved_ for Modified. Open and Save read and write
 * import filter entries, and closing asks about unsaved changes first.
 */
#include "TFrmImportAnalysis.h"
#include "QtText.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>

#include "DocumentKinds.h"
#include "GeoDBTypes.h"
#include "ImportFilterEntry.h"
#include "ImportProcessor.h"
#include "KVL_GeoDB.h"
#include "PosDataEntry.h"
#include "ShellFiles.h"
#include "SimpleFilterPreview.h"
#include "TranslateComponent.h"

namespace velmora {

namespace {

// Field backgrounds, alternating, in the sample line and the field list.
const QColor kFieldColours[2] = {QColor(0xcf, 0xe3, 0xff), QColor(0xff, 0xe9, 0xa8)};
const QColor kProblemColour(0xa0, 0x10, 0x10);

// Caption shown in the choice box, and the separator text that choice puts into the edit field.
struct TSeparatorChoice {
    const char* Caption;
    const char* Text;
};
// The last item stands for any other separator typed into the field.
constexpr TSeparatorChoice kSeparators[] = {
    {"BF_comma", ","},
    {"BF_semicolon", ";"},
    {"BF_tab", "\\#9"},
    {"BF_blanks (runs count as one)", "\\#129"},
    {"BF_column alignment (two blanks or a tab)", "\\#130"},
    {"BF_other", ""},
};
// Index of the last item; SeparatorChosen ignores it, and SeparatorEdited falls back to it when
// the edit matches none of the earlier texts.
constexpr int kOtherSeparator = 5;

// Offered in the editable date box; any other pattern may be typed, and typed patterns are not
// added to the list.
constexpr const char* kDatePatterns[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "d.M.yy", "d.MMM.yy",
                                         "d.MMMM.yyyy",         "MMM-d yyyy"};
constexpr const char* kTimePatterns[] = {"H:m:s", "h:mt"};

// Captions of the six columns and the translation keys of the result
// columns ("Date" holds date and time together).
constexpr const char* kColumnCaptions[] = {"BF_Latitude", "BF_Longitude", "BF_Altitude",
                                           "BF_Date",     "BF_Time",      "BF_Additional text"};
// Indexed by the column numbers scLatitude to scText, in the same order as kColumnCaptions and
// columns_; T() translates them for the field and value grids.
constexpr const char* kColumnNames[] = {Tr("Latitude"), Tr("Longitude"), Tr("Altitude"),
                                        Tr("Date"),     Tr("Time"),      Tr("Additional text")};

// By TPreviewProblem.
constexpr const char* kProblemKeys[] = {"",
                                        "MSG_FILTERPREVIEW_NOFIELD",
                                        "MSG_FILTERPREVIEW_NOANGLE",
                                        "MSG_FILTERPREVIEW_NONUMBER",
                                        "MSG_FILTERPREVIEW_NODATE",
                                        "MSG_FILTERPREVIEW_NOTIME",
                                        "MSG_FILTERPREVIEW_DATERANGE"};
// The build fails if the problem enum grows past this table without a new key; the empty first key
// is never looked up, because UpdatePreview translates only when a problem exists.
static_assert(std::size(kProblemKeys) == static_cast<size_t>(ppDateOutOfRange) + 1);

// Maps a preview value's header to the translation key of its result column. "Date" becomes "Date
// and time" because that column holds both, and any other header falls back to the additional-text
// name.
const char* ResultName(const std::string& header) {
    if (header == "Latitude") return kColumnNames[scLatitude];
    if (header == "Longitude") return kColumnNames[scLongitude];
    if (header == "Altitude") return kColumnNames[scAltitude];
    if (header == "Date") return Tr("Date and time");
    return kColumnNames[scText];
}

// Item index equals field number, with index 0 meaning none, so Filter() stores currentIndex()
// directly and SetFilter sets it back the same way.
QComboBox* FieldChoice(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->addItem("BF_none");
    for (int n = 1; n <= kMaxFieldNumber; ++n) box->addItem(QString::number(n));
    return box;
}

// Editable so a pattern outside the list can be typed; NoInsert keeps typed patterns out of the
// item list.
QComboBox* PatternChoice(QWidget* parent, std::initializer_list<const char*> patterns) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    for (const char* p : patterns) box->addItem(p);
    return box;
}

// Read-only grid with whole-row single selection whose last column stretches; used for both
// preview grids.
QTableWidget* Grid(QWidget* parent, const char* name, std::initializer_list<const char*> heads) {
    auto* grid = new QTableWidget(0, static_cast<int>(heads.size()), parent);
    grid->setObjectName(name);
    int c = 0;
    for (const char* head : heads) grid->setHorizontalHeaderItem(c++, new QTableWidgetItem(head));
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

}  // namespace

// Builds the sample line and its coloured view, the settings form, the preview grids with the
// trigger and line-state labels, and the buttons. Every setting is connected to UpdatePreview,
// except the separator choice and text, which go through their own handlers. Translation runs
// after all widgets exist.
TFrmImportAnalysis::TFrmImportAnalysis(TBabelfish2000& bf, IPrompt& prompt, ISelectPrompt& select, TGeoDB& db,
                                       TImportAnalysisHooks hooks, QWidget* parent)
    : QDialog(parent), bf_(bf), prompt_(prompt), select_(select), db_(db), hooks_(std::move(hooks)) {
    setObjectName("FrmImportAnalysis");
    setWindowTitle("BF_GPS Data Import Analysis");
    // Both the edit field and the coloured view use the fixed font, so the view lines up character
    // for character with the typed sample.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    sample_ = new QLineEdit(this);
    sample_->setObjectName("EditSample");
    sample_->setFont(fixed);
    sample_->setPlaceholderText("BF_Type or paste a line of your file here");
    sampleView_ = new QLabel(this);
    sampleView_->setObjectName("LblSampleFields");
    sampleView_->setFont(fixed);
    // Rich text is needed for the background spans UpdatePreview builds.
    sampleView_->setTextFormat(Qt::RichText);
    sampleView_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sampleView_->setMinimumHeight(sampleView_->fontMetrics().height() + 8);
    sampleView_->setFrameShape(QFrame::StyledPanel);

    skip_ = new QSpinBox(this);
    skip_->setObjectName("SpinSkip");
    skip_->setRange(0, 999999);
    separatorChoice_ = new QComboBox(this);
    separatorChoice_->setObjectName("CBoxSeparator");
    // Long captions of some languages must not widen the whole settings box.
    separatorChoice_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    separatorChoice_->setMinimumContentsLength(14);
    for (const TSeparatorChoice& s : kSeparators) separatorChoice_->addItem(s.Caption);
    separator_ = new QLineEdit(",", this);
    separator_->setObjectName("EditSeparator");
    // The edit cannot hold a separator longer than kMaxSeparatorBytes.
    separator_->setMaxLength(kMaxSeparatorBytes);
    separator_->setFont(fixed);
    separator_->setToolTip("BF_Up to 8 characters; \\#n stands for the character with the code n");
    const char* columnNames[] = {"CBoxLatitude", "CBoxLongitude", "CBoxAltitude",
                                 "CBoxDate",     "CBoxTime",      "CBoxText"};
    // columns_ follows the order of columnNames, kColumnCaptions and kColumnNames, so index c
    // names the same column everywhere.
    for (size_t c = 0; c < columns_.size(); ++c) {
        columns_[c] = FieldChoice(this);
        columns_[c]->setObjectName(columnNames[c]);
    }
    conversion_ = new QComboBox(this);
    conversion_->setObjectName("CBoxConversion");
    conversion_->addItems({"BF_none", "BF_feet to metres", "BF_metres to feet"});
    dateFmt_ = PatternChoice(this, {kDatePatterns[0], kDatePatterns[1], kDatePatterns[2], kDatePatterns[3],
                                    kDatePatterns[4], kDatePatterns[5]});
    dateFmt_->setObjectName("CBoxDateFmt");
    timeFmt_ = PatternChoice(this, {kTimePatterns[0], kTimePatterns[1]});
    timeFmt_->setObjectName("CBoxTimeFmt");
    startTrig_ = new QLineEdit(this);
    startTrig_->setObjectName("EditStartTrig");
    stopTrig_ = new QLineEdit(this);
    stopTrig_->setObjectName("EditStopTrig");

    fieldGrid_ = Grid(this, "GridFields", {"BF_Field", "BF_Text", "BF_Used for"});
    valueGrid_ = Grid(this, "GridValues", {"BF_Column", "BF_Field", "BF_Converted value"});
    // The texts get the room; numbers and names take what they need.
    fieldGrid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    fieldGrid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    fieldGrid_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    valueGrid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    valueGrid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    valueGrid_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    for (QTableWidget* grid : {fieldGrid_, valueGrid_}) grid->setWordWrap(false);
    triggers_ = new QLabel(this);
    triggers_->setObjectName("LblTriggers");
    triggers_->setWordWrap(true);
    lineState_ = new QLabel(this);
    lineState_->setObjectName("LblLineState");
    lineState_->setWordWrap(true);
    filterName_ = new QLabel(this);
    filterName_->setObjectName("LblFilterName");

    // Settings
    auto* settings = new QGroupBox("BF_Filter settings", this);
    auto* form = new QFormLayout(settings);
    const auto row = [&](const char* caption, QWidget* field) {
        auto* label = new QLabel(caption, settings);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    row("BF_Lines to skip", skip_);
    auto* separatorRow = new QWidget(settings);
    auto* separatorLayout = new QHBoxLayout(separatorRow);
    separatorLayout->setContentsMargins(0, 0, 0, 0);
    separatorLayout->addWidget(separatorChoice_, 1);
    separatorLayout->addWidget(separator_);
    // The separator field gets a fixed width of ten wide characters, so the choice box takes the
    // rest of the row.
    separator_->setFixedWidth(separator_->fontMetrics().horizontalAdvance(QString(10, 'M')));
    auto* separatorLabel = new QLabel("BF_Separator", settings);
    separatorLabel->setBuddy(separatorChoice_);
    form->addRow(separatorLabel, separatorRow);
    for (size_t c = 0; c < columns_.size(); ++c) {
        row(kColumnCaptions[c], columns_[c]);
        // The conversion, date pattern and time pattern rows follow the column they belong to.
        if (c == scAltitude) row("BF_Altitude conversion", conversion_);
        if (c == scDate) row("BF_Date pattern", dateFmt_);
        if (c == scTime) row("BF_Time pattern", timeFmt_);
    }
    row("BF_Start trigger", startTrig_);
    row("BF_Stop trigger", stopTrig_);

    // Preview
    auto* preview = new QGroupBox("BF_Preview of the sample line", this);
    auto* previewLayout = new QVBoxLayout(preview);
    previewLayout->addWidget(fieldGrid_, 1);
    previewLayout->addWidget(valueGrid_, 1);
    previewLayout->addWidget(triggers_);
    previewLayout->addWidget(lineState_);

    auto* open = new QPushButton("BF_&Open Filter...", this);
    open->setObjectName("SBOpen");
    auto* save = new QPushButton("BF_&Save Filter...", this);
    save->setObjectName("SBSave");
    auto* help = new QPushButton("BF_&Help", this);
    help->setObjectName("SBHelp");
    // The captions carry their own Alt keys; these are the usual ones besides.
    new QShortcut(QKeySequence::Open, this, [open] { open->click(); });
    new QShortcut(QKeySequence::Save, this, [save] { save->click(); });
    new QShortcut(QKeySequence::HelpContents, this, [help] { help->click(); });
    auto* close = new QPushButton("BF_Close", this);
    close->setObjectName("SBClose");
    // Enter in a field must not press a button and leave the dialog.
    for (QPushButton* b : {open, save, help, close}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* sampleLabel = new QLabel("BF_Sample line", this);
    sampleLabel->setBuddy(sample_);
    auto* middle = new QHBoxLayout;
    middle->addWidget(settings, 2);
    middle->addWidget(preview, 3);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel("BF_Filter:", this));
    nameRow->addWidget(filterName_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(open);
    bottom->addWidget(save);
    bottom->addWidget(help);
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sampleLabel);
    layout->addWidget(sample_);
    layout->addWidget(sampleView_);
    layout->addLayout(middle, 1);
    layout->addLayout(nameRow);
    layout->addLayout(bottom);
    resize(1000, 660);

    // Each setting change rebuilds the whole preview from Filter() and the sample line.
    const auto changed = [this] { UpdatePreview(); };
    connect(sample_, &QLineEdit::textChanged, this, changed);
    connect(skip_, &QSpinBox::valueChanged, this, changed);
    // The choice writes the edit's text, and the edit's handler syncs the choice and previews, so
    // both stay consistent whichever is changed.
    connect(separatorChoice_, &QComboBox::currentIndexChanged, this, &TFrmImportAnalysis::SeparatorChosen);
    connect(separator_, &QLineEdit::textChanged, this, &TFrmImportAnalysis::SeparatorEdited);
    for (QComboBox* box : columns_) connect(box, &QComboBox::currentIndexChanged, this, changed);
    connect(conversion_, &QComboBox::currentIndexChanged, this, changed);
    connect(dateFmt_, &QComboBox::currentTextChanged, this, changed);
    connect(timeFmt_, &QComboBox::currentTextChanged, this, changed);
    connect(startTrig_, &QLineEdit::textChanged, this, changed);
    connect(stopTrig_, &QLineEdit::textChanged, this, changed);
    connect(open, &QPushButton::clicked, this, [this] { SBOpenClick(); });
    connect(save, &QPushButton::clicked, this, [this] { SBSaveClick(); });
    connect(help, &QPushButton::clicked, this, [this] {
        if (hooks_.OnHelp) hooks_.OnHelp(kImportAnalysisHelpTopic);
    });
    connect(close, &QPushButton::clicked, this, &TFrmImportAnalysis::reject);

    TranslateComponent(bf_, this);
    TranslateOnShow(bf_, this);
    // Loading an empty filter fills every widget and records saved_, so a fresh dialog is not
    // Modified().
    SetFilter(TSimpleFilter{});
    sample_->setFocus();
}

// Translates a key with parameters through the dialog's translator.
std::string TFrmImportAnalysis::T(const char* key, const std::vector<std::string>& params) const {
    return bf_.Translate(key, params);
}

// Runs a button action and turns any std::exception into an error message and a false result;
// ChangesSettled therefore treats a save that threw as not settled.
template <class F>
bool TFrmImportAnalysis::Guarded(F&& action) {
    // Nothing may leave a slot through Qt's event loop.
    try {
        return action();
    } catch (const std::exception& e) {
        ShowMessageBox(prompt_, e.what(), mtError, {mbOK});
        return false;
    }
}

// Field choices are stored as combo indices, 0 for none. The name comes from name_, which only
// SetFilter and a successful save change.
TSimpleFilter TFrmImportAnalysis::Filter() const {
    TSimpleFilter f;
    f.Name = name_;
    f.Skip = skip_->value();
    f.Separator = separator_->text().toStdString();
    for (size_t c = 0; c < columns_.size(); ++c) f.Columns[c] = columns_[c]->currentIndex();
    f.Conversion = conversion_->currentIndex();
    f.DateFmt = dateFmt_->currentText().toStdString();
    f.TimeFmt = timeFmt_->currentText().toStdString();
    f.StartTrig = startTrig_->text().toStdString();
    f.StopTrig = stopTrig_->text().toStdString();
    return f;
}

// While loading_ is set, widget signals skip UpdatePreview and SeparatorChosen, so half-loaded
// settings are never previewed. Field numbers are clamped to 0..kMaxFieldNumber and the conversion
// to acNone..acMetresToFeet. A field above the maximum selects the last field, and a negative one
// selects none.
void TFrmImportAnalysis::SetFilter(const TSimpleFilter& filter) {
    loading_ = true;
    name_ = filter.Name;
    skip_->setValue(filter.Skip);
    separator_->setText(Q(filter.Separator));
    for (size_t c = 0; c < columns_.size(); ++c)
        columns_[c]->setCurrentIndex(std::clamp(filter.Columns[c], 0, kMaxFieldNumber));
    conversion_->setCurrentIndex(std::clamp(filter.Conversion, int(acNone), int(acMetresToFeet)));
    dateFmt_->setCurrentText(Q(filter.DateFmt));
    timeFmt_->setCurrentText(Q(filter.TimeFmt));
    startTrig_->setText(Q(filter.StartTrig));
    stopTrig_->setText(Q(filter.StopTrig));
    loading_ = false;
    // Runs after loading_ is cleared, so the choice box is synced to the loaded separator text.
    SeparatorEdited();
    // saved_ is taken from the widgets rather than from the given filter, so values adjusted by
    // clamping or by the widgets do not count as changes.
    saved_ = SimpleFilterToText(Filter());
    filterName_->setText(name_.empty() ? Q(T(Tr("(new filter, not saved yet)"))) : Q(name_));
    UpdatePreview();
}

// Compares text forms, so only settings SimpleFilterToText writes count; editing the sample line
// never makes the filter modified.
bool TFrmImportAnalysis::Modified() const {
    return SimpleFilterToText(Filter()) != saved_;
}

void TFrmImportAnalysis::SetSampleLine(const std::string& line) {
    sample_->setText(Q(line));
}

void TFrmImportAnalysis::SeparatorChosen(int item) {
    // Ignored while loading, and for the last item, which keeps whatever text was typed. Otherwise
    // the new text reaches SeparatorEdited through textChanged, and that handler previews.
    if (loading_ || item < 0 || item == kOtherSeparator) return;
    separator_->setText(kSeparators[item].Text);
}

// Selects the choice whose text equals the edit exactly, otherwise the last item. The signal
// blocker keeps this selection from reaching SeparatorChosen and rewriting the text.
void TFrmImportAnalysis::SeparatorEdited() {
    int item = kOtherSeparator;
    for (int i = 0; i < kOtherSeparator; ++i)
        if (separator_->text() == kSeparators[i].Text) item = i;
    {
        const QSignalBlocker block(separatorChoice_);
        separatorChoice_->setCurrentIndex(item);
    }
    UpdatePreview();
}

void TFrmImportAnalysis::UpdatePreview() {
    // Skipped while SetFilter is loading; SetFilter calls it once at the end instead.
    if (loading_) return;
    const TSimpleFilter filter = Filter();
    const std::string line = sample_->text().toStdString();
    const TSimpleFilterPreview p = PreviewSimpleFilter(filter, line);

    // The sample line with its fields on alternating backgrounds.
    QString html = "<span style=\"white-space:pre\">";
    size_t at = 0;
    for (size_t i = 0; i < p.Fields.size(); ++i) {
        const TPreviewField& f = p.Fields[i];
        // Text between fields, the separators, is copied uncoloured, and field i gets colour i %
        // 2. For "1,2" with fields at 0 and 2 the view is coloured "1", plain ",", coloured "2".
        // Any rest after the last field is appended plain.
        if (f.Begin > at) html += Q(line.substr(at, f.Begin - at)).toHtmlEscaped();
        html += QString("<span style=\"background-color:%1\">%2</span>")
                    .arg(kFieldColours[i % 2].name(), Q(f.Text).toHtmlEscaped());
        at = f.Begin + f.Text.size();
    }
    if (at < line.size()) html += Q(line.substr(at)).toHtmlEscaped();
    sampleView_->setText(html + "</span>");

    fieldGrid_->setRowCount(0);
    // An empty sample line gets no field rows, whatever the preview reports.
    fieldGrid_->setRowCount(line.empty() ? 0 : static_cast<int>(p.Fields.size()));
    for (int r = 0; r < fieldGrid_->rowCount(); ++r) {
        const TPreviewField& f = p.Fields[static_cast<size_t>(r)];
        std::string uses;
        // Lists the result columns each field feeds, for instance "Date, Time" when both use the
        // same field.
        for (TSimpleColumn c : f.Feeds) uses += (uses.empty() ? "" : ", ") + T(kColumnNames[c]);
        const QString cells[] = {QString::number(f.Number), Q(f.Text), Q(uses)};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Each row takes its field's colour from the sample view; black text stays readable on
            // both light backgrounds.
            item->setBackground(kFieldColours[r % 2]);
            item->setForeground(Qt::black);
            fieldGrid_->setItem(r, c, item);
        }
    }

    valueGrid_->setRowCount(0);
    valueGrid_->setRowCount(static_cast<int>(p.Values.size()));
    for (int r = 0; r < valueGrid_->rowCount(); ++r) {
        const TPreviewValue& v = p.Values[static_cast<size_t>(r)];
        QStringList fields;
        for (int n : v.FieldNumbers) fields << QString::number(n);
        const std::string field = std::to_string(v.ProblemField);
        // A value with a problem shows the problem's message with the offending field number
        // instead of the value, in the problem colour.
        const std::string result = v.Problem == ppNone ? v.Value : T(kProblemKeys[v.Problem], {field});
        valueGrid_->setItem(r, 0, new QTableWidgetItem(Q(T(ResultName(v.Header)))));
        valueGrid_->setItem(r, 1, new QTableWidgetItem(fields.join(", ")));
        auto* item = new QTableWidgetItem(Q(result));
        if (v.Problem != ppNone) item->setForeground(kProblemColour);
        valueGrid_->setItem(r, 2, item);
    }

    QStringList triggers;
    const auto trigger = [&](const char* caption, const TPreviewTrigger& t) {
        // A trigger that is not set gets no line; an error in it is shown in place of the match
        // result.
        if (!t.Set) return;
        const std::string state = !t.Error.empty() ? T("MSG_FILTERPREVIEW_BADTRIGGER", {t.Error})
                                  : t.Matches      ? T(Tr("finds the sample line"))
                                                   : T(Tr("does not find the sample line"));
        triggers << Q(T(caption) + ": " + state);
    };
    trigger(Tr("Start trigger"), p.StartTrigger);
    trigger(Tr("Stop trigger"), p.StopTrigger);
    triggers_->setText(triggers.join("\n"));
    // The label is hidden when neither trigger is set.
    triggers_->setVisible(!triggers.isEmpty());

    // Three states: no line yet, a line the import takes, or a line it turns away, coloured green
    // or red.
    if (line.empty()) {
        lineState_->setText(Q(T(Tr("Type a line of your file above to see what the filter makes of it."))));
        lineState_->setStyleSheet({});
    } else if (p.Valid) {
        lineState_->setText(Q(T(Tr("The import takes this line."))));
        lineState_->setStyleSheet("color: #1a6b1a");
    } else {
        lineState_->setText(Q(T(Tr("The import turns this line away."))));
        lineState_->setStyleSheet("color: #a01010");
    }
}

// Returns true when nothing is unsaved, when the user answers No, or when a Yes leads to a
// successful save. Cancel, any other answer, or a save that fails or is cancelled gives false.
bool TFrmImportAnalysis::ChangesSettled() {
    if (!Modified()) return true;
    const int answer =
        ShowMessageBox(prompt_, T("MSG_IMPORTANALCHANGED"), mtConfirmation, {mbYes, mbNo, mbCancel});
    if (answer == mrYes) return SBSaveClick();
    return answer == mrNo;
}

void TFrmImportAnalysis::reject() {
    // Esc and Close both end here; the dialog stays open unless the changes are settled.
    if (ChangesSettled()) QDialog::reject();
}

bool TFrmImportAnalysis::SBOpenClick() {
    return Guarded([&] {
        // The database and the list of filters are checked before the unsaved-changes question, so
        // the user is not asked when nothing could be opened.
        if (!db_.IsOpen()) {
            ShowMessageBox(prompt_, T("MSG_NOINITIALDB"), mtInformation, {mbOK});
            return false;
        }
        const std::vector<TFilterChoice> filters = ImportFilterChoices(db_);
        if (filters.empty()) {
            ShowMessageBox(prompt_, T("MSG_IMPFILTERS_AVAILABLE"), mtInformation, {mbOK});
            return false;
        }
        if (!ChangesSettled()) return false;
        TSelectorRequest request;
        request.Db = &db_;
        request.Title = T("MSG_SELECT_IMPFILT");
        request.TypeMask = KindBit(btImportFilter);
        request.KindItem = btImportFilter;
        request.KindChoice = false;
        std::vector<int> entries;
        for (const TFilterChoice& f : filters) entries.push_back(f.Entry);
        request.Entries = entries;
        const std::vector<int> chosen = select_.SelectEntries(request);
        if (chosen.empty()) return false;
        const auto it = std::find_if(filters.begin(), filters.end(),
                                     [&](const TFilterChoice& f) { return f.Entry == chosen.front(); });
        // A choice outside the offered filters opens nothing.
        if (it == filters.end()) return false;
        const std::optional<std::string> text = ReadImportFilterText(db_, it->Entry);
        if (!text) {
            ShowMessageBox(prompt_, T("MSG_IMPORTFILT_UNREADABLE", {it->Name}), mtError, {mbOK});
            return false;
        }
        // Only text in the simple-filter form can be edited here; any other filter text gives an
        // error naming the entry.
        if (!IsSimpleFilterText(*text)) {
            ShowMessageBox(prompt_, T("MSG_IMPORTFILT_NOTWIZZ", {it->Name}), mtError, {mbOK});
            return false;
        }
        TSimpleFilter filter = SimpleFilterFromText(*text);
        // Saving again proposes the entry, whatever name the text carries.
        filter.Name = it->Name;
        SetFilter(filter);
        return true;
    });
}

// Proposes the current name. The answer is trimmed and passed through StoredText with
// kNameCapacity, and an empty result saves nothing. Otherwise the entry is written, its name and
// text become the saved state, and OnSaved runs if set.
bool TFrmImportAnalysis::SBSaveClick() {
    return Guarded([&] {
        if (!db_.IsOpen()) {
            ShowMessageBox(prompt_, T("MSG_NOINITIALDB"), mtInformation, {mbOK});
            return false;
        }
        TEntryNameRequest request;
        request.Db = &db_;
        request.Caption = T(Tr("Saving Data Import Script"));
        request.ProposedName = name_;
        request.Kind = btImportFilter;
        const std::optional<TSaveName> answer = AskNameForSave(select_, prompt_, bf_, request);
        if (!answer) return false;
        const std::string name = StoredText(TrimWhitespace(answer->Name), kNameCapacity);
        if (name.empty()) return false;
        TSimpleFilter filter = Filter();
        filter.Name = name;
        const std::string text = SimpleFilterToText(filter);
        SaveImportFilterEntry(db_, name, text, "", PosDataNow());
        name_ = name;
        // saved_ takes the text just written, so Modified() stays false until the next change.
        saved_ = text;
        filterName_->setText(Q(name_));
        if (hooks_.OnSaved) hooks_.OnSaved();
        return true;
    });
}

}  // namespace velmora
