/*
 * Builds and runs the metadata dialog of one database entry. The constructor creates every field
 * and connects each button to its handler. Load fills the fields from ReadMetadata and keeps that
 * record in loaded_. Edited starts from a copy of loaded_ and overwrites only what the fields can
 * change, so anything the dialog does not show passes through unchanged. accept checks the edited
 * record with MetadataProblem, writes it with WriteMetadata and closes only when both succeed.
 * Load has to succeed before the dialog is accepted, because entry_ stays 0 and loaded_ stays
 * default until then.
 */
#include "TFrmEditMetadata.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <cstdio>

#include "BlobHeaderFields.h"
#include "DatabaseView.h"
#include "EntrySelection.h"
#include "KVL_GeoDB.h"
#include "KVL_Tr.h"
#include "OkCancelButtons.h"
#include "OleDate.h"
#include "PosCoordText.h"
#include "Prompt.h"
#include "QtText.h"
#include "TBabelfish2000.h"
#include "TextEditKeys.h"
#include "TranslateComponent.h"

namespace velmora {

namespace {

// The range is symmetric around zero. The callers pass 90 with 6 decimals for latitude, 180 with 6
// for longitude, and 100000 with 2 for the altitude in metres.
QDoubleSpinBox* CoordSpin(QWidget* parent, const QString& name, double limit, int decimals) {
    auto* spin = new QDoubleSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(-limit, limit);
    spin->setDecimals(decimals);
    spin->setMinimumWidth(110);
    return spin;
}

// The height is a fixed number of text lines plus 12 pixels; with 15-pixel line spacing, a 3-line
// field is 57 pixels high. Tab moves the focus instead of inserting a tab character.
QPlainTextEdit* TextField(QWidget* parent, const QString& name, int lines) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setTabChangesFocus(true);
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 12);
    return edit;
}

}  // namespace

// The context is moved in and kept for the dialog's lifetime, because the button handlers call its
// callbacks later. TranslateComponent runs last, once every child widget with its BF_ caption
// already exists.
TFrmEditMetadata::TFrmEditMetadata(TBabelfish2000& bf, IPrompt& prompt, ISelectPrompt& select, TGeoDB& db,
                                   TMetadataDialogContext context, QWidget* parent)
    : QDialog(parent), bf_(bf), prompt_(prompt), select_(select), db_(db), context_(std::move(context)) {
    setObjectName("FrmEditMetadata");
    setWindowTitle("BF_Meta Data");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    itemId_ = new QLabel(this);
    itemId_->setObjectName("LblItemId");
    top->addRow("BF_ItemId", itemId_);
    name_ = new QLineEdit(this);
    name_->setObjectName("EdName");
    name_->setMaxLength(static_cast<int>(kEntryNameMax));
    top->addRow("BF_Name", name_);
    kind_ = new QComboBox(this);
    kind_->setObjectName("CBoxKind");
    // Combo row p is kind position p. Load selects and disables rows, and Edited reads the index
    // back, all relying on this match.
    for (int p = 0; p < kKindListCount; ++p)
        kind_->addItem(Q(WithoutAccelerator(bf_.Translate(KindListName(p)))));
    // activated fires only on a user choice, not on setCurrentIndex, so Load sets the coordinate
    // fields itself from the stored entry.
    connect(kind_, &QComboBox::activated, this, &TFrmEditMetadata::KindChanged);
    top->addRow("BF_Kind", kind_);

    auto* dateRow = new QHBoxLayout;
    date_ = new QDateEdit(this);
    date_->setObjectName("DateEdit");
    date_->setCalendarPopup(true);
    date_->setDisplayFormat("yyyy-MM-dd");
    time_ = new QTimeEdit(this);
    time_->setObjectName("TimeEdit");
    time_->setDisplayFormat("HH:mm:ss");
    dateButton_ = new QPushButton(this);
    dateButton_->setObjectName("BtnDate");
    // Not auto-default, so Return does not press this button; TTextEditKeys sends Return in the
    // text fields to accept instead.
    dateButton_->setAutoDefault(false);
    connect(dateButton_, &QPushButton::clicked, this, &TFrmEditMetadata::DateButtonClick);
    dateRow->addWidget(date_);
    dateRow->addWidget(time_);
    dateRow->addWidget(dateButton_);
    dateRow->addStretch();
    top->addRow("BF_Date/Time", dateRow);

    auto* stateRow = new QHBoxLayout;
    state_ = new QLineEdit(this);
    state_->setObjectName("EdState");
    // Read-only: flags_ changes only through StateButtonClick, and this field only displays it.
    state_->setReadOnly(true);
    auto* stateButton = new QPushButton("...", this);
    stateButton->setObjectName("BtnState");
    stateButton->setAutoDefault(false);
    stateButton->setFixedWidth(32);
    connect(stateButton, &QPushButton::clicked, this, &TFrmEditMetadata::StateButtonClick);
    stateRow->addWidget(state_);
    stateRow->addWidget(stateButton);
    top->addRow("BF_State", stateRow);
    layout->addLayout(top);

    // The whole group is hidden by ShowCoordFields when neither corner applies to the kind.
    auto* coordBox = new QGroupBox("BF_Coordinates", this);
    coordBox_ = coordBox;
    auto* coordLayout = new QVBoxLayout(coordBox);
    for (int corner = 0; corner < 2; ++corner) coordLayout->addWidget(CornerRow(corner));
    layout->addWidget(coordBox);

    auto* texts = new QFormLayout;
    keywords_ = TextField(this, "MemoKeywords", 3);
    caption_ = TextField(this, "MemoCaption", 2);
    comment_ = TextField(this, "MemoComment", 3);
    source_ = new QLineEdit(this);
    source_->setObjectName("EdSource");
    // Read-only, and Edited never reads it back, so the stored source path stays as it was loaded.
    source_->setReadOnly(true);
    author_ = new QLineEdit(this);
    author_->setObjectName("EdAuthor");
    texts->addRow("BF_Keywords", keywords_);
    texts->addRow("BF_Caption", caption_);
    texts->addRow("BF_Comment", comment_);
    texts->addRow("BF_Source", source_);
    texts->addRow("BF_Author", author_);
    layout->addLayout(texts);
    copyTexts_ = new QPushButton("BF_copy caption and keywords from another database entry", this);
    copyTexts_->setObjectName("BtnCopyTexts");
    copyTexts_->setAutoDefault(false);
    connect(copyTexts_, &QPushButton::clicked, this, &TFrmEditMetadata::CopyTextsClick);
    auto* copyRow = new QHBoxLayout;
    copyRow->addWidget(copyTexts_);
    copyRow->addStretch();
    layout->addLayout(copyRow);
    QDialogButtonBox* buttons = OkCancelButtons(this);
    auto* help = buttons->addButton("BF_&Help", QDialogButtonBox::HelpRole);
    help->setObjectName("Help");
    help->setAutoDefault(false);
    help->setShortcut(QKeySequence::HelpContents);
    // Enabled only when a help callback was given; the lambda checks again before calling it.
    help->setEnabled(static_cast<bool>(context_.OnHelp));
    connect(help, &QPushButton::clicked, this, [this] {
        if (context_.OnHelp) context_.OnHelp(kEditMetadataHelpTopic);
    });
    layout->addWidget(buttons);

    // Read-only fields are watched too; TTextEditKeys lets the cursor move in them but discards
    // text changes.
    auto* keys = new TTextEditKeys(this);
    for (QObject* field :
         std::initializer_list<QObject*>{name_, keywords_, caption_, comment_, source_, author_})
        keys->Watch(field);
    TranslateComponent(bf_, this);
    resize(620, sizeHint().height());
}

// Builds one corner's row. It stores the spin boxes in lat_[corner] and lon_[corner], and the row
// in corners_[corner]. Only corner 0 gets the altitude box and its label. Object names end in the
// corner number, such as BtnPaste0 and BtnPaste1.
QWidget* TFrmEditMetadata::CornerRow(int corner) {
    auto* row = new QWidget(this);
    row->setObjectName(corner == 0 ? "PanLowerLeft" : "PanUpperRight");
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(corner == 0 ? "BF_Lower left" : "BF_Upper right", row);
    caption->setMinimumWidth(90);
    h->addWidget(caption);
    lat_[corner] = CoordSpin(row, corner == 0 ? "SpinLowLat" : "SpinHighLat", 90, 6);
    lon_[corner] = CoordSpin(row, corner == 0 ? "SpinLowLong" : "SpinHighLong", 180, 6);
    h->addWidget(new QLabel("BF_Lat", row));
    h->addWidget(lat_[corner]);
    h->addWidget(new QLabel("BF_Long", row));
    h->addWidget(lon_[corner]);
    if (corner == 0) {
        altitudeLabel_ = new QLabel("BF_Altitude (m)", row);
        altitude_ = CoordSpin(row, "SpinAltitude", 100000, 2);
        h->addWidget(altitudeLabel_);
        h->addWidget(altitude_);
    }
    const char* names[3] = {"BtnPosition", "BtnPaste", "BtnClear"};
    const char* captions[3] = {"...", "BF_Paste", "BF_Clear"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(captions[i], row);
        button->setObjectName(QString(names[i]) + QString::number(corner));
        button->setAutoDefault(false);
        h->addWidget(button);
        // i and corner are captured by value, so each of the six buttons keeps its own handler and
        // corner.
        connect(button, &QPushButton::clicked, this, [this, i, corner] {
            if (i == 0) PositionButtonClick(corner);
            if (i == 1) PasteClick(corner);
            if (i == 2) ClearClick(corner);
        });
    }
    h->addStretch();
    corners_[corner] = row;
    return row;
}

// Entry numbers run from 1 to NumEntries. Outside that range, or with the database closed, Load
// returns false and no field is touched.
bool TFrmEditMetadata::Load(int n) {
    if (!db_.IsOpen() || n < 1 || n > db_.NumEntries()) return false;
    entry_ = n;
    loaded_ = ReadMetadata(db_, n);
    char id[16];
    // The item id is zero-padded to eight digits, so 42 becomes 00000042.
    std::snprintf(id, sizeof id, "%08d", loaded_.ItemId);
    itemId_->setText(id);
    name_->setText(Q(loaded_.Name));
    // Only the kinds the entry's payload can be read as.
    auto* model = qobject_cast<QStandardItemModel*>(kind_->model());
    for (int p = 0; p < kKindListCount; ++p)
        if (model != nullptr) model->item(p)->setEnabled(KindPositionAllowed(p, loaded_.ItemType));
    kind_->setCurrentIndex(loaded_.KindPosition);
    kind_->setEnabled(loaded_.ItemType == itBLOB || loaded_.ItemType < 7);
    ShowDate(loaded_.DateTime);
    // flags_ is the working copy that StateButtonClick edits. It is shown as named text until it
    // is edited.
    flags_ = loaded_.StateFlags;
    ShowFlags(false);
    lat_[0]->setValue(loaded_.LowLat);
    lon_[0]->setValue(loaded_.LowLong);
    lat_[1]->setValue(loaded_.HighLat);
    lon_[1]->setValue(loaded_.HighLong);
    altitude_->setValue(loaded_.Altitude);
    // Coordinate visibility follows the stored entry here, and follows the chosen kind after
    // KindChanged.
    ShowCoordFields(CoordFieldsOfEntry(db_.GetEntry(n)));
    keywords_->setPlainText(Q(loaded_.Keywords));
    caption_->setPlainText(Q(loaded_.Caption));
    comment_->setPlainText(Q(loaded_.Comment));
    source_->setText(Q(loaded_.SourcePath));
    // Without a BLOB header the author field stays empty. It is also read-only then, and Edited
    // ignores it.
    author_->setText(loaded_.HasHeader ? Q(AuthorFieldText(loaded_.Author, context_.DefAuthor)) : QString());
    // The three texts become read-only when the entry forbids text edits or has no header.
    // copyTexts_ is enabled under exactly the opposite condition.
    for (QPlainTextEdit* edit : {keywords_, caption_, comment_})
        edit->setReadOnly(loaded_.TextsReadOnly || !loaded_.HasHeader);
    author_->setReadOnly(loaded_.AuthorReadOnly || !loaded_.HasHeader);
    copyTexts_->setEnabled(loaded_.HasHeader && !loaded_.TextsReadOnly);
    return true;
}

// The altitude box is a child of the lower-left row, so it shows only when both LowerLeft and
// Altitude are set.
void TFrmEditMetadata::ShowCoordFields(const TCoordFields& f) {
    coordBox_->setVisible(f.LowerLeft || f.UpperRight);
    corners_[0]->setVisible(f.LowerLeft);
    altitude_->setVisible(f.Altitude);
    altitudeLabel_->setVisible(f.Altitude);
    corners_[1]->setVisible(f.UpperRight);
}

// Only visibility changes. Values in hidden coordinate fields still go into Edited.
void TFrmEditMetadata::KindChanged(int position) {
    ShowCoordFields(CoordFieldsOf(position));
}

// An unknown date, or one DecodeOleDate rejects, sets dateKnown_ to false and hides the editors.
// Their old values stay but are ignored by Edited. The button caption switches between removing
// the date and setting one.
void TFrmEditMetadata::ShowDate(double value) {
    TDateParts p;
    dateKnown_ = value != kDateUnknown && DecodeOleDate(value, p);
    if (dateKnown_) {
        date_->setDate(QDate(p.Year, p.Month, p.Day));
        time_->setTime(QTime(p.Hour, p.Minute, p.Second));
    }
    date_->setVisible(dateKnown_);
    time_->setVisible(dateKnown_);
    dateButton_->setText(Q(bf_.Translate(dateKnown_ ? Tr("Remove") : Tr("Date unknown, click to set it"))));
}

// This is a toggle: a known date becomes unknown, and an unknown date starts from the current
// local date and time.
void TFrmEditMetadata::DateButtonClick() {
    if (dateKnown_) {
        ShowDate(kDateUnknown);
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    ShowDate(EncodeOleDate({now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
                            now.time().minute(), now.time().second()}));
}

// After an edit, the flags show as eight hex digits with a $ prefix, so 0x1A becomes $0000001A.
// Otherwise they show as StateFlagsText, using the context's display mode and flag names.
void TFrmEditMetadata::ShowFlags(bool edited) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "$%08X", flags_);
    state_->setText(edited ? QString(hex)
                           : Q(StateFlagsText(flags_, context_.FlagDisplayMode, context_.FlagNames)));
}

// The editor works on a copy, so a cancel leaves flags_ unchanged. The entry name comes from the
// name field as currently typed.
void TFrmEditMetadata::StateButtonClick() {
    if (!context_.EditFlags) return;
    uint32_t flags = flags_;
    if (!context_.EditFlags(flags, S(name_->text()))) return;
    flags_ = flags;
    ShowFlags(true);
}

void TFrmEditMetadata::PositionButtonClick(int corner) {
    if (!context_.EditPosition) return;
    double lat = lat_[corner]->value(), lon = lon_[corner]->value(), alt = altitude_->value();
    // The altitude pointer is passed only for the lower-left corner while the altitude is visible.
    // Otherwise alt keeps the box's value and is written back unchanged.
    if (!context_.EditPosition(lat, lon, corner == 0 && altitude_->isVisible() ? &alt : nullptr)) return;
    lat_[corner]->setValue(lat);
    lon_[corner]->setValue(lon);
    if (corner == 0) altitude_->setValue(alt);
}

void TFrmEditMetadata::PasteClick(int corner) {
    // Without a clipboard callback an empty string is parsed. Invalid text shows an error and
    // leaves the fields as they were.
    const auto position = ParsePositionClipboardText(context_.ClipboardText ? context_.ClipboardText() : "");
    if (!position) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_CLIPBD_INVALID_POSDATA"), mtError, {mbOK});
        return;
    }
    lat_[corner]->setValue(position->Lat);
    lon_[corner]->setValue(position->Long);
    if (corner == 0) altitude_->setValue(position->Height);
}

void TFrmEditMetadata::ClearClick(int corner) {
    lat_[corner]->setValue(0);
    lon_[corner]->setValue(0);
    if (corner == 0) altitude_->setValue(0);
}

// Offers every other entry of the same item type for a single choice. A cancel, or an unreadable
// header, changes nothing. Only keywords and caption are replaced; the comment and author stay.
void TFrmEditMetadata::CopyTextsClick() {
    TSelectorRequest request;
    request.Db = &db_;
    request.Title = bf_.Translate(Tr("Please select a database entry"));
    std::vector<int> sameType;
    for (int n = 1; n <= db_.NumEntries(); ++n)
        if (n != entry_ && db_.GetEntry(n).ItemType == loaded_.ItemType) sameType.push_back(n);
    request.Entries = sameType;
    request.Multiple = false;
    const std::vector<int> chosen = select_.SelectEntries(request);
    TBlobHeader header;
    if (chosen.empty() || !db_.ReadBlobHeader(chosen.front(), header)) return;
    keywords_->setPlainText(Q(Keywords(header)));
    caption_->setPlainText(Q(Caption(header)));
}

TMetadata TFrmEditMetadata::Edited() const {
    TMetadata m = loaded_;
    m.Name = S(name_->text());
    m.KindPosition = kind_->currentIndex();
    // currentIndex is -1 when nothing is selected, so the loaded kind is kept.
    if (m.KindPosition < 0) m.KindPosition = loaded_.KindPosition;
    if (dateKnown_) {
        const QDate d = date_->date();
        const QTime t = time_->time();
        m.DateTime = EncodeOleDate({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()});
    } else {
        m.DateTime = kDateUnknown;
    }
    m.StateFlags = flags_;
    m.LowLat = lat_[0]->value();
    m.LowLong = lon_[0]->value();
    m.HighLat = lat_[1]->value();
    m.HighLong = lon_[1]->value();
    m.Altitude = altitude_->value();
    // Without a header the loaded texts and author are kept as they were. JoinFieldLines turns the
    // multi-line edits back into single field values.
    if (m.HasHeader) {
        m.Keywords = JoinFieldLines(S(keywords_->toPlainText()));
        m.Caption = JoinFieldLines(S(caption_->toPlainText()));
        m.Comment = JoinFieldLines(S(comment_->toPlainText()));
        m.Author = AuthorFromField(S(author_->text()), context_.DefAuthor);
    }
    return m;
}

void TFrmEditMetadata::accept() {
    const TMetadata m = Edited();
    // The check uses the stored item type, not the kind chosen in the combo. On a problem the
    // dialog stays open with the edits intact.
    if (const auto problem = MetadataProblem(m, loaded_.ItemType)) {
        ShowMessageBox(prompt_, bf_.Translate(*problem), mtError, {mbOK});
        return;
    }
    try {
        WriteMetadata(db_, entry_, m);
    } catch (const std::exception& e) {
        // Nothing may escape the dialog's event loop; the entry stays as it was.
        ShowMessageBox(prompt_, e.what(), mtError, {mbOK});
        return;
    }
    QDialog::accept();
}

}  // namespace velmora
