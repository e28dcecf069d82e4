/*
 * Edits a slide show script held in show_: settings and the rows to present. Each edit, whether a
 * drop, move, delete, pick or settings widget, changes show_ first. ShowSlides or ShowSettings
 * then redraws the widgets from it, and MarkChanged sets changed_. The list of available photos is
 * rebuilt from hooks_.Catalogue each time the dialog is shown. Open, Save and OK go through the
 * script helpers inside Guarded, OK closes the dialog only once nothing is left unsaved, and Run
 * and Save are enabled only while SlideListUsable holds.
 */
#include "TFrmSlideShowEdi.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "DocumentNames.h"
#include "Guarded.h"
#include "Imaging.h"
#include "KVL_GeoDB.h"
#include "Prompt.h"
#include "QtColours.h"
#include "QtText.h"
#include "SlideShowCommands.h"
#include "SlideTables.h"
#include "TBabelfish2000.h"
#include "TFrmSlideSel.h"
#include "TThumbnails.h"
#include "TranslateComponent.h"

namespace velmora {
namespace {

// The preview label is 153 px square; its pixmap is 4 px smaller (149) to sit inside the sunken
// frame.
constexpr int kPreviewSize = 153;
// Thumbnails are scaled to at most 140 px, leaving a grey margin in the 149 px pixmap.
constexpr int kPreviewEdge = 140;

// The table takes ownership of the new items and drops the ones they replace.
void FillRow(QTableWidget& table, int row, int entry, const std::string& title) {
    table.setItem(row, 0, new QTableWidgetItem(Q(EntryNumberText(entry))));
    table.setItem(row, 1, new QTableWidgetItem(Q(title)));
}

// Rows come back in ascending order whatever order they were selected in.
std::vector<int> SelectedRows(const QTableWidget& table) {
    std::vector<int> rows;
    for (const QModelIndex& index : table.selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

QToolButton* CommandButton(QWidget* parent, const char* name, const char* caption, const char* hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

}  // namespace

TFrmSlideShowEdi::TFrmSlideShowEdi(TBabelfish2000& bf, TGeoDB& db, IPrompt& prompt, ISelectPrompt& select,
                                   TSlideEditorHooks hooks, QWidget* parent)
    : QDialog(parent), bf_(bf), db_(db), prompt_(prompt), select_(select), hooks_(std::move(hooks)) {
    setObjectName("FrmSlideShowEdi");
    setWindowTitle("BF_Slide Show Editor");
    auto* layout = new QVBoxLayout(this);

    auto* commands = new QHBoxLayout;
    auto* open = CommandButton(this, "BtnOpenSlideShow", "BF_Open...", "BF_open a slide show script");
    save_ = CommandButton(this, "BtnSaveSlideShow", "BF_Save...", "BF_save the current slide show");
    run_ = CommandButton(this, "BtnRunSlideShow", "BF_Start", "BF_execute the slide show script");
    auto* clear = CommandButton(this, "BtnClearSlideShow", "BF_Clear", "BF_remove all slides from slide show");
    auto* pick = CommandButton(this, "BtnPickSlides", "BF_Add Photos...", "BF_pick photos by their thumbnails");
    for (QToolButton* b : {open, save_, run_, clear, pick}) commands->addWidget(b);
    commands->addStretch(1);
    layout->addLayout(commands);
    connect(open, &QToolButton::clicked, this, [this] { OpenClick(); });
    connect(save_, &QToolButton::clicked, this, [this] { SaveClick(); });
    connect(run_, &QToolButton::clicked, this, [this] { RunClick(); });
    connect(clear, &QToolButton::clicked, this, [this] { ClearClick(); });
    connect(pick, &QToolButton::clicked, this, [this] { AddPickedPhotos(); });

    auto* lists = new QHBoxLayout;
    auto* availableTable = new TSlideTable(TSlideDragOrigin::Available, this);
    available_ = availableTable;
    available_->setObjectName("GridAvailablePhotos");
    available_->setHorizontalHeaderLabels({"BF_No.", "BF_Title of Available Photos"});
    auto* add = new QToolButton(this);
    add->setObjectName("BtnAddSlides");
    add->setText(">>");
    add->setToolTip("BF_add the selected photos to the slide show");
    auto* slideTable = new TSlideTable(TSlideDragOrigin::Slides, this);
    slides_ = slideTable;
    slides_->setObjectName("GridSlides");
    slides_->setHorizontalHeaderLabels({"BF_No.", "BF_Title of Photos to Present"});
    slides_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A drop from the available list inserts new slides at `at`; a drop from the slide list moves
    // the dragged rows to `at`.
    slideTable->OnDrop = [this](TSlideDragOrigin origin, const std::vector<int>& rows, int at) {
        if (origin == TSlideDragOrigin::Available) {
            DropAvailable(rows, at);
        } else if (!rows.empty()) {
            std::vector<size_t> moved(rows.begin(), rows.end());
            MoveSlides(show_.Rows, moved, static_cast<size_t>(at));
            ShowSlides();
            MarkChanged();
        }
    };
    preview_ = new QLabel(this);
    preview_->setObjectName("ImgSlidePreview");
    preview_->setFixedSize(kPreviewSize, kPreviewSize);
    preview_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    preview_->setAlignment(Qt::AlignCenter);
    lists->addWidget(available_, 3);
    lists->addWidget(add, 0, Qt::AlignVCenter);
    lists->addWidget(slides_, 3);
    lists->addWidget(preview_, 0, Qt::AlignTop);
    layout->addLayout(lists, 1);
    // The >> button and a double click insert after the last table row.
    connect(add, &QToolButton::clicked, this, [this] { DropAvailable(SelectedRows(*available_), slides_->rowCount()); });
    connect(available_, &QTableWidget::itemDoubleClicked, this,
            [this](QTableWidgetItem* item) { DropAvailable({item->row()}, slides_->rowCount()); });
    connect(available_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && row < static_cast<int>(availablePhotos_.size()))
            ShowPreview(availablePhotos_[static_cast<size_t>(row)].Entry);
    });
    connect(slides_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && row < static_cast<int>(show_.Rows.size())) ShowPreview(show_.Rows[static_cast<size_t>(row)].Entry);
    });
    connect(slides_, &QWidget::customContextMenuRequested, this, &TFrmSlideShowEdi::SlideListMenu);

    BuildOptions(*layout);

    auto* bottom = new QHBoxLayout;
    auto* help = new QPushButton("BF_Help", this);
    auto* ok = new QPushButton("BF_OK", this);
    ok->setObjectName("BtnSlideShowOK");
    auto* close = new QPushButton("BF_Close", this);
    bottom->addWidget(help);
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    for (QPushButton* b : {help, ok, close}) b->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [this] {
        if (hooks_.Help) hooks_.Help("_slideshow_editor.htm");
    });
    connect(ok, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Kept in a member so that a different way of running the picker can be put in.
    RunPicker = [](TFrmSlideSel& picker) { return picker.Pick(); };
    ShowSettings();
    ShowSlides();
    resize(900, 600);
    TranslateOnShow(bf_, this);
}

// Every settings widget calls ReadSettings, which reads all of them back into show_.Settings.
void TFrmSlideShowEdi::BuildOptions(QBoxLayout& layout) {
    auto* box = new QGroupBox("BF_Settings", this);
    auto* grid = new QGridLayout(box);
    auto* delayLabel = new QLabel("BF_Delay (seconds):", box);
    delay_ = new QSpinBox(box);
    delay_->setObjectName("EdDelay");
    delay_->setRange(0, kMaxSlideDelay);
    delayLabel->setBuddy(delay_);
    automatic_ = new QCheckBox("BF_Timer Controlled Presentation", box);
    loop_ = new QCheckBox("BF_Cyclic Repetition of Slide Show", box);
    titles_ = new QCheckBox("BF_Show Titles", box);
    adjust_ = new QCheckBox("BF_Adjust Slides to Screen Size", box);
    geoMap_ = new QCheckBox("BF_Show Geographic Map", box);
    random_ = new QCheckBox("BF_Random Presentation of Slides", box);
    colour_ = new QPushButton("BF_Background Colour...", box);
    colour_->setObjectName("BtnBackgroundColour");
    colour_->setAutoDefault(false);
    automatic_->setObjectName("CbAutomatic");
    loop_->setObjectName("CbLoop");
    titles_->setObjectName("CbShowTitles");
    adjust_->setObjectName("CbAdjustSize");
    geoMap_->setObjectName("CbGeoMap");
    random_->setObjectName("CbRandom");
    grid->addWidget(automatic_, 0, 0);
    grid->addWidget(delayLabel, 0, 1);
    grid->addWidget(delay_, 0, 2);
    grid->addWidget(loop_, 1, 0);
    grid->addWidget(random_, 1, 1, 1, 2);
    grid->addWidget(titles_, 2, 0);
    grid->addWidget(adjust_, 2, 1, 1, 2);
    grid->addWidget(geoMap_, 3, 0);
    grid->addWidget(colour_, 3, 1, 1, 2);
    layout.addWidget(box);
    for (QCheckBox* c : {automatic_, loop_, titles_, adjust_, geoMap_, random_})
        connect(c, &QCheckBox::toggled, this, [this] { ReadSettings(); });
    connect(delay_, &QSpinBox::valueChanged, this, [this] { ReadSettings(); });
    connect(colour_, &QPushButton::clicked, this, &TFrmSlideShowEdi::ChooseColour);
}

void TFrmSlideShowEdi::ShowSettings() {
    // showing_ blocks ReadSettings while the widgets are filled. Without it, setting the delay
    // first would fire ReadSettings, which would read the old check boxes back into show_ and
    // overwrite values not yet copied.
    showing_ = true;
    const TSlideShowSettings& s = show_.Settings;
    delay_->setValue(s.Delay);
    automatic_->setChecked(s.Automatic);
    loop_->setChecked(s.Loop);
    titles_->setChecked(s.ShowTitles);
    adjust_->setChecked(s.AdjustSize);
    geoMap_->setChecked(s.GeoMap);
    random_->setChecked(s.Random);
    // The delay only matters for a timer-driven show.
    delay_->setEnabled(s.Automatic);
    QPixmap swatch(16, 16);
    swatch.fill(ToQColor(s.BackgroundColor));
    colour_->setIcon(swatch);
    showing_ = false;
}

void TFrmSlideShowEdi::ReadSettings() {
    if (showing_) return;
    TSlideShowSettings& s = show_.Settings;
    s.Delay = delay_->value();
    s.Automatic = automatic_->isChecked();
    s.Loop = loop_->isChecked();
    s.ShowTitles = titles_->isChecked();
    s.AdjustSize = adjust_->isChecked();
    s.GeoMap = geoMap_->isChecked();
    s.Random = random_->isChecked();
    delay_->setEnabled(s.Automatic);
    MarkChanged();
}

void TFrmSlideShowEdi::ChooseColour() {
    const QColor c = QColorDialog::getColor(ToQColor(show_.Settings.BackgroundColor), this);
    // A cancelled colour dialog returns an invalid colour and leaves the setting alone.
    if (!c.isValid()) return;
    show_.Settings.BackgroundColor = FromQColor(c);
    ShowSettings();
    MarkChanged();
}

void TFrmSlideShowEdi::ShowSlides() {
    // Clearing to zero rows first drops the old items; an empty show still keeps one blank row.
    slides_->setRowCount(0);
    slides_->setRowCount(std::max<int>(1, static_cast<int>(show_.Rows.size())));
    for (size_t i = 0; i < show_.Rows.size(); ++i)
        FillRow(*slides_, static_cast<int>(i), show_.Rows[i].Entry, show_.Rows[i].Title);
    UpdateButtons();
}

void TFrmSlideShowEdi::RefreshAvailable() {
    availablePhotos_.clear();
    if (db_.IsOpen() && hooks_.Catalogue) availablePhotos_ = AvailablePhotos(db_, hooks_.Catalogue());
    available_->setRowCount(0);
    available_->setRowCount(static_cast<int>(availablePhotos_.size()));
    for (size_t i = 0; i < availablePhotos_.size(); ++i)
        FillRow(*available_, static_cast<int>(i), availablePhotos_[i].Entry, availablePhotos_[i].Title);
}

// The catalogue is read again and the settings redrawn each time the dialog appears, in case
// either changed while it was hidden.
void TFrmSlideShowEdi::showEvent(QShowEvent* event) {
    RefreshAvailable();
    ShowSettings();
    QDialog::showEvent(event);
}

void TFrmSlideShowEdi::keyPressEvent(QKeyEvent* event) {
    // Delete removes slides only while the slide table has focus; elsewhere the key goes to
    // QDialog.
    if (event->key() == Qt::Key_Delete && slides_->hasFocus()) {
        DeleteSelectedSlides();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmSlideShowEdi::MarkChanged() {
    changed_ = true;
}

void TFrmSlideShowEdi::UpdateButtons() {
    const bool usable = SlideListUsable(show_.Rows);
    run_->setEnabled(usable);
    save_->setEnabled(usable);
}

// Sorting keeps the available list's order: rows {4, 1} insert photo 1 then photo 4. Rows out of
// range are dropped, and a negative `at` becomes 0.
void TFrmSlideShowEdi::DropAvailable(const std::vector<int>& availableRows, int at) {
    // Dropped photos keep the order of the available list.
    std::vector<int> sorted = availableRows;
    std::sort(sorted.begin(), sorted.end());
    std::vector<TSlideRow> rows;
    for (int r : sorted)
        if (r >= 0 && r < static_cast<int>(availablePhotos_.size()))
            rows.push_back(SlideRowOf(availablePhotos_[static_cast<size_t>(r)]));
    if (rows.empty()) return;
    InsertSlides(show_.Rows, static_cast<size_t>(std::max(at, 0)), rows);
    ShowSlides();
    MarkChanged();
}

void TFrmSlideShowEdi::MoveSlideRow(int from, int to) {
    // Negative rows from an invalid drop are ignored.
    if (from < 0 || to < 0) return;
    MoveSlide(show_.Rows, static_cast<size_t>(from), static_cast<size_t>(to));
    ShowSlides();
    MarkChanged();
}

void TFrmSlideShowEdi::DeleteSelectedSlides() {
    const std::vector<int> rows = SelectedRows(*slides_);
    if (rows.empty()) return;
    DeleteSlides(show_.Rows, std::vector<size_t>(rows.begin(), rows.end()));
    ShowSlides();
    MarkChanged();
}

void TFrmSlideShowEdi::DeleteAllSlides() {
    show_.Rows.clear();
    ShowSlides();
    MarkChanged();
}

// Delete All goes through ClearClick and so asks first; deleting the selection does not.
void TFrmSlideShowEdi::SlideListMenu(const QPoint& at) {
    QMenu menu(this);
    QAction* selected = menu.addAction(Q(bf_.Translate("BF_Delete Selected Slides")));
    QAction* all = menu.addAction(Q(bf_.Translate("BF_Delete All Slides")));
    selected->setEnabled(!SelectedRows(*slides_).empty());
    QAction* chosen = menu.exec(slides_->viewport()->mapToGlobal(at));
    if (chosen == selected) DeleteSelectedSlides();
    if (chosen == all) ClearClick();
}

void TFrmSlideShowEdi::AddPickedPhotos() {
    if (!db_.IsOpen()) return;
    // The picker is made once and kept as a child of the editor; its source is set fresh each
    // time.
    if (picker_ == nullptr) picker_ = new TFrmSlideSel(bf_, db_, this);
    picker_->SetSource(hooks_.Catalogue ? hooks_.Catalogue() : std::vector<TThumbRecord>{},
                       hooks_.FlagNames ? hooks_.FlagNames() : TStateFlagNames{});
    std::vector<TSlideRow> rows;
    for (const TAvailablePhoto& p : RunPicker(*picker_)) rows.push_back(SlideRowOf(p));
    if (rows.empty()) return;
    // Picked photos are appended after the last slide.
    InsertSlides(show_.Rows, show_.Rows.size(), rows);
    ShowSlides();
    MarkChanged();
}

// A grey square stands when there is no database, the entry is out of range, or no thumbnail is
// found.
void TFrmSlideShowEdi::ShowPreview(int entry) {
    QPixmap picture(kPreviewSize - 4, kPreviewSize - 4);
    picture.fill(QColor(0xC0, 0xC0, 0xC0));
    if (db_.IsOpen() && entry >= 1 && entry <= db_.NumEntries()) {
        // Reading a thumbnail is no work to report in the progress bar.
        auto progress = std::move(db_.OnPercentDone);
        db_.OnPercentDone = nullptr;
        try {
            const int thumb = FindThumbnailOf(db_, db_.GetEntry(entry).ItemId);
            TMemoryStream stream;
            TBlobHeader header;
            if (thumb > 0 && db_.RetrieveBLOB(thumb, stream, header)) {
                const QImage image = BitmapToQImage(DecodeImage(stream.Data.data(), stream.Data.size()));
                const QImage scaled = image.scaled(kPreviewEdge, kPreviewEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                QPainter p(&picture);
                p.drawImage((picture.width() - scaled.width()) / 2, (picture.height() - scaled.height()) / 2, scaled);
            }
        } catch (const std::exception&) {
            // A damaged thumbnail leaves the preview grey.
        }
        db_.OnPercentDone = std::move(progress);
    }
    preview_->setPixmap(picture);
}

// The script is loaded into a copy, so a failed load leaves show_ and the widgets untouched.
bool TFrmSlideShowEdi::LoadEntry(int n) {
    TSlideShow loaded = show_;
    if (!LoadSlideShowScript(db_, bf_, n, loaded)) return false;
    show_ = std::move(loaded);
    name_ = db_.GetEntry(n).Name;
    ShowSettings();
    ShowSlides();
    changed_ = false;
    if (!show_.Rows.empty()) {
        slides_->selectRow(0);
        ShowPreview(show_.Rows.front().Entry);
    }
    return true;
}

void TFrmSlideShowEdi::SetRows(std::vector<TSlideRow> rows) {
    show_.Rows = std::move(rows);
    // Empty rows are removed before the list is shown.
    RemoveEmptySlides(show_.Rows);
    ShowSlides();
    MarkChanged();
}

void TFrmSlideShowEdi::OpenClick() {
    Guarded(prompt_, [&] {
        if (const std::optional<int> n = ChooseSlideShow(select_, prompt_, bf_, db_)) LoadEntry(*n);
    });
}

// Returns true only when SaveSlideShowAs produced a result; a missing Now hook stamps 0.
bool TFrmSlideShowEdi::SaveClick() {
    bool saved = false;
    Guarded(prompt_, [&] {
        const double now = hooks_.Now ? hooks_.Now() : 0;
        const std::optional<TSavedSlideShow> result = SaveSlideShowAs(select_, prompt_, bf_, db_, show_, now);
        if (!result) return;
        name_ = result->Name;
        changed_ = false;
        saved = true;
        if (hooks_.Saved) hooks_.Saved(result->Entry);
    });
    return saved;
}

// A show with a name is saved under it without asking; one without a name goes through Save As. If
// saving does not get as far as clearing changed_, for example when Save As is cancelled, the
// dialog stays open.
void TFrmSlideShowEdi::OkClick() {
    if (changed_) {
        if (name_.empty()) {
            SaveClick();
        } else {
            Guarded(prompt_, [&] {
                const int n = SaveSlideShowScript(db_, show_, name_, hooks_.Now ? hooks_.Now() : 0);
                changed_ = false;
                if (hooks_.Saved) hooks_.Saved(n);
            });
        }
    }
    if (!changed_) accept();
}

// Clearing every slide needs a Yes.
void TFrmSlideShowEdi::ClearClick() {
    if (ShowMessageBox(prompt_, bf_.Translate("MSG_CLEAR_SLIDESHOW"), mtConfirmation, {mbYes, mbNo}) != mrYes) return;
    DeleteAllSlides();
}

// The player itself is started by the Run hook; an unusable list starts nothing.
void TFrmSlideShowEdi::RunClick() {
    if (!SlideListUsable(show_.Rows)) return;
    if (hooks_.Run) hooks_.Run();
}

}  // namespace velmora
