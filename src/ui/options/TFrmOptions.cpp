/*
 * Builds the options dialog in the constructor as four tab pages plus an OK, Cancel and Help row,
 * and fills them from form_, a copy made by FillFromOptions. Form() reads the widgets back on top
 * of form_, so values no widget holds pass through unchanged. The flag names live only in form_.
 * EditFlagName, ResetFlagNames and ReloadFlagNames change form_ and then redraw the table's name
 * column through ShowFlagNames. Accept writes Form() into the program options, closes the dialog
 * and only then runs OnAccepted.
 */
#include "TFrmOptions.h"
#include "QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "TMapDisplayBox.h"
#include "TranslateComponent.h"

namespace velmora {

namespace {

// The parent owns the edit; the object name lets the widget be found by name, and 260 pixels keeps
// paths and addresses readable.
QLineEdit* NewEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMinimumWidth(260);
    return edit;
}

QPushButton* NewButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

// form_ is built from the `options` parameter, so it does not depend on the order in which the
// reference members are set.
TFrmOptions::TFrmOptions(TBabelfish2000& bf, IPrompt& prompt, TProgramOptions& options, TOptionsHooks hooks,
                         QWidget* parent)
    : QDialog(parent),
      bf_(bf),
      prompt_(prompt),
      options_(options),
      hooks_(std::move(hooks)),
      form_(FillFromOptions(options)) {
    setObjectName("FrmOptions");
    // Captions starting with "BF_" are replaced when the window is translated; user text must
    // therefore never go into a widget before that, which is why flag names are redrawn in
    // showEvent.
    setWindowTitle("BF_Options");
    pages_ = new QTabWidget(this);
    pages_->setObjectName("Pages");

    // General and photo options.
    auto* general = new QWidget(pages_);
    general->setObjectName("PageGeneral");
    photoHint_ = new QCheckBox("BF_Show photo hints", general);
    photoHint_->setObjectName("PhotoHint");
    markThumbnails_ = new QComboBox(general);
    markThumbnails_->setObjectName("MarkThumbnails");
    // The item order is the stored MarkThumbnails value: index 0 means no marking and 3 means
    // missing keywords.
    markThumbnails_->addItems({"BF_Do not mark thumbnails", "BF_Mark photos without position",
                               "BF_Mark photos without title", "BF_Mark photos without keywords"});
    defAuthor_ = NewEdit(general, "DefAuthor");
    auto* generalLayout = new QFormLayout(general);
    generalLayout->addRow(photoHint_);
    generalLayout->addRow(new QLabel("BF_Mark thumbnails", general), markThumbnails_);
    generalLayout->addRow(new QLabel("BF_Default author", general), defAuthor_);
    pages_->addTab(general, "BF_General");

    // Map options.
    auto* map = new QWidget(pages_);
    map->setObjectName("PageMap");
    mapCacheLimit_ = new QComboBox(map);
    mapCacheLimit_->setObjectName("MapCacheLimit");
    // One item per entry of kMapCacheLimitChoices, so the combo index is the stored
    // MapCacheLimitChoice. A fraction is shown as a truncated percentage (0.25 becomes "25 %"),
    // and zero gives the Off item.
    for (double limit : kMapCacheLimitChoices) {
        char percent[16];
        std::snprintf(percent, sizeof percent, "%d %%", static_cast<int>(limit * 100));
        mapCacheLimit_->addItem(limit > 0 ? QString::fromLatin1(percent) : QString("BF_Off"));
    }
    panAfterZoom_ = new QCheckBox("BF_Switch to pan mode after zooming", map);
    panAfterZoom_->setObjectName("PanAfterZoom");
    blueMarbleDir_ = NewEdit(map, "BlueMarbleDir");
    auto* browseFolder = NewButton(map, "BrowseBlueMarble", "BF_Browse...");
    connect(browseFolder, &QPushButton::clicked, this, &TFrmOptions::BrowseFolder);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(blueMarbleDir_, 1);
    folderRow->addWidget(browseFolder);
    webMapAddress_ = NewEdit(map, "WebMapAddress");
    mapService_ = NewEdit(map, "MapServiceAddress");
    mapLayer_ = NewEdit(map, "MapServiceLayer");
    mapRepository_ = NewEdit(map, "MapRepository");
    auto* mapLayout = new QFormLayout(map);
    mapLayout->addRow(new QLabel("BF_Map cache limit", map), mapCacheLimit_);
    mapLayout->addRow(panAfterZoom_);
    mapLayout->addRow(new QLabel("BF_Blue Marble folder", map), folderRow);
    mapLayout->addRow(new QLabel("BF_Web map address", map), webMapAddress_);
    mapLayout->addRow(new QLabel("BF_Satellite map service", map), mapService_);
    mapLayout->addRow(new QLabel("BF_Satellite map layer", map), mapLayer_);
    mapLayout->addRow(new QLabel("BF_Map repository address", map), mapRepository_);
    // The display box gets the live settings and the change callback, and the mapLayout takes
    // ownership of it. Without MapDisplay the row is simply not added.
    if (hooks_.MapDisplay != nullptr)
        mapLayout->addRow(new TMapDisplayBox(*hooks_.MapDisplay, hooks_.OnMapDisplayChanged, map));
    pages_->addTab(map, "BF_Map");

    // External programs.
    auto* programs = new QWidget(pages_);
    programs->setObjectName("PagePrograms");
    imgEditor_ = NewEdit(programs, "ImgEditor");
    imgEdParams_ = NewEdit(programs, "ImgEdParams");
    txtEditor_ = NewEdit(programs, "TxtEditor");
    txtEdParams_ = NewEdit(programs, "TxtEdParams");
    auto* browseImg = NewButton(programs, "BrowseImgEditor", "BF_Browse...");
    auto* browseTxt = NewButton(programs, "BrowseTxtEditor", "BF_Browse...");
    // The title goes through Tr here, and BrowseProgram translates it.
    connect(browseImg, &QPushButton::clicked, this,
            [this] { BrowseProgram(imgEditor_, Tr("Select Image Editor")); });
    connect(browseTxt, &QPushButton::clicked, this,
            [this] { BrowseProgram(txtEditor_, Tr("Select Text Editor")); });
    // Each group places the program edit and its Browse button on row 0 and the parameters on row
    // 1, spanning both columns. Column 1 stretches so that the edits take the spare width.
    const auto group = [programs](const char* name, const char* caption, QLineEdit* program,
                                  QPushButton* browse, QLineEdit* params) {
        auto* box = new QGroupBox(caption, programs);
        box->setObjectName(name);
        auto* grid = new QGridLayout(box);
        grid->addWidget(new QLabel("BF_Program", box), 0, 0);
        grid->addWidget(program, 0, 1);
        grid->addWidget(browse, 0, 2);
        grid->addWidget(new QLabel("BF_Parameters", box), 1, 0);
        grid->addWidget(params, 1, 1, 1, 2);
        grid->setColumnStretch(1, 1);
        return box;
    };
    auto* programsLayout = new QVBoxLayout(programs);
    programsLayout->addWidget(group("ImageEditor", "BF_Image editor", imgEditor_, browseImg, imgEdParams_));
    programsLayout->addWidget(group("TextEditor", "BF_Text editor", txtEditor_, browseTxt, txtEdParams_));
    programsLayout->addStretch(1);
    pages_->addTab(programs, "BF_External Programs");

    // State flags.
    auto* stateFlags = new QWidget(pages_);
    stateFlags->setObjectName("PageStateFlags");
    // One row per state flag: column 0 holds the flag's value name and column 1 the user's name.
    // ShowFlagNames relies on the column 1 items created below.
    flags_ = new QTableWidget(kStateFlagCount, 2, stateFlags);
    flags_->setObjectName("FlagNames");
    flags_->setHorizontalHeaderItem(0, new QTableWidgetItem("BF_Flag"));
    flags_->setHorizontalHeaderItem(1, new QTableWidgetItem("BF_Name of Flag"));
    flags_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    flags_->horizontalHeader()->setStretchLastSection(true);
    flags_->verticalHeader()->hide();
    // The table is never edited in place; names change only through EditFlagName on a double
    // click, so form_ stays the single source of the names.
    flags_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    flags_->setSelectionBehavior(QAbstractItemView::SelectRows);
    flags_->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int row = 0; row < kStateFlagCount; ++row) {
        flags_->setItem(row, 0, new QTableWidgetItem(Q(StateFlagValueName(row))));
        flags_->setItem(row, 1, new QTableWidgetItem);
    }
    flags_->resizeRowsToContents();
    flags_->setMinimumHeight(240);
    connect(flags_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { EditFlagName(row); });
    auto* reset = NewButton(stateFlags, "ResetFlags", "BF_Reset");
    auto* reload = NewButton(stateFlags, "ReloadFlags", "BF_Reload");
    connect(reset, &QPushButton::clicked, this, &TFrmOptions::ResetFlagNames);
    connect(reload, &QPushButton::clicked, this, &TFrmOptions::ReloadFlagNames);
    flagDisplayMode_ = new QComboBox(stateFlags);
    flagDisplayMode_->setObjectName("FlagDisplayMode");
    flagDisplayMode_->addItems({"BF_Code only", "BF_Code and flag names", "BF_Flag names only"});
    auto* flagButtons = new QHBoxLayout;
    flagButtons->addWidget(reset);
    flagButtons->addWidget(reload);
    flagButtons->addStretch(1);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(new QLabel("BF_Show state flags as", stateFlags));
    modeRow->addWidget(flagDisplayMode_, 1);
    auto* flagsLayout = new QVBoxLayout(stateFlags);
    flagsLayout->addWidget(flags_, 1);
    flagsLayout->addLayout(flagButtons);
    flagsLayout->addLayout(modeRow);
    pages_->addTab(stateFlags, "BF_State Flags");

    auto* buttons = new QDialogButtonBox(this);
    // As the default button, OK is what Enter presses.
    auto* ok = buttons->addButton("BF_OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("OK");
    ok->setDefault(true);
    buttons->addButton("BF_Cancel", QDialogButtonBox::RejectRole)->setObjectName("Cancel");
    auto* help = buttons->addButton("BF_&Help", QDialogButtonBox::HelpRole);
    help->setObjectName("Help");
    // With no OnHelp hook the button stays visible but disabled.
    help->setEnabled(static_cast<bool>(hooks_.OnHelp));
    // OK goes to Accept rather than straight to QDialog::accept, so the options are written before
    // the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &TFrmOptions::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] {
        if (hooks_.OnHelp) hooks_.OnHelp(kOptionsHelpTopic);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addWidget(buttons);

    // The widgets are filled before translation is arranged, so translating replaces only the
    // "BF_" captions.
    ShowForm(form_);
    TranslateOnShow(bf_, this);
}

void TFrmOptions::ShowForm(const TOptionsForm& form) {
    photoHint_->setChecked(form.DisplayPhotoHint);
    // A stored marking beyond the offered items shows no selection (index -1). Form() skips index
    // -1, so such a value comes back unchanged from form_.
    const bool offered = form.MarkThumbnails >= 0 && form.MarkThumbnails <= kOfferedMarkThumbnailsMax;
    markThumbnails_->setCurrentIndex(offered ? form.MarkThumbnails : -1);
    defAuthor_->setText(Q(form.DefAuthor));
    // This is an index into the items built from kMapCacheLimitChoices.
    mapCacheLimit_->setCurrentIndex(static_cast<int>(form.MapCacheLimitChoice));
    panAfterZoom_->setChecked(form.PanAfterZoom);
    blueMarbleDir_->setText(Q(form.BlueMarbleDir));
    webMapAddress_->setText(Q(form.WebMapAddress));
    mapService_->setText(Q(form.MapServiceAddress));
    mapLayer_->setText(Q(form.MapServiceLayer));
    mapRepository_->setText(Q(form.MapRepository));
    imgEditor_->setText(Q(form.ImgEditor));
    imgEdParams_->setText(Q(form.ImgEdParams));
    txtEditor_->setText(Q(form.TxtEditor));
    txtEdParams_->setText(Q(form.TxtEdParams));
    // A display mode outside 0..2 falls back to item 0, code only.
    flagDisplayMode_->setCurrentIndex(
        form.FlagDisplayMode >= 0 && form.FlagDisplayMode <= 2 ? form.FlagDisplayMode : 0);
    ShowFlagNames();
}

void TFrmOptions::ShowFlagNames() {
    // Reads form_, never the program options, so edits made in this dialog stay visible until OK
    // or Cancel.
    for (int row = 0; row < kStateFlagCount; ++row)
        flags_->item(row, 1)->setText(Q(form_.StateFlagNames[static_cast<size_t>(row)]));
}

void TFrmOptions::showEvent(QShowEvent* event) {
    // The window has just been translated; a flag name that happens to begin
    // with "BF_" is the user's text and must stand as it was typed.
    ShowFlagNames();
    QDialog::showEvent(event);
}

// Starting from form_ carries the flag names, and any marking the list does not offer, into the
// result.
TOptionsForm TFrmOptions::Form() const {
    TOptionsForm form = form_;
    form.DisplayPhotoHint = photoHint_->isChecked();
    if (markThumbnails_->currentIndex() >= 0) form.MarkThumbnails = markThumbnails_->currentIndex();
    form.DefAuthor = S(defAuthor_->text());
    form.MapCacheLimitChoice = static_cast<size_t>(mapCacheLimit_->currentIndex());
    form.PanAfterZoom = panAfterZoom_->isChecked();
    form.BlueMarbleDir = S(blueMarbleDir_->text());
    // The four addresses are trimmed of surrounding blanks; folder, program and parameter texts
    // are kept as typed.
    form.WebMapAddress = S(webMapAddress_->text().trimmed());
    form.MapServiceAddress = S(mapService_->text().trimmed());
    form.MapServiceLayer = S(mapLayer_->text().trimmed());
    form.MapRepository = S(mapRepository_->text().trimmed());
    form.ImgEditor = S(imgEditor_->text());
    form.ImgEdParams = S(imgEdParams_->text());
    form.TxtEditor = S(txtEditor_->text());
    form.TxtEdParams = S(txtEdParams_->text());
    form.FlagDisplayMode = flagDisplayMode_->currentIndex();
    return form;
}

bool TFrmOptions::EditFlagName(int row) {
    // A row outside the table returns false without opening the rename dialog.
    if (row < 0 || row >= kStateFlagCount) return false;
    std::string& name = form_.StateFlagNames[static_cast<size_t>(row)];
    // The current name is passed to the dialog; `name` refers into form_, so only an accepted
    // dialog changes it.
    TFrmEditStateFlag edit(bf_, row, name, this);
    if (edit.exec() != QDialog::Accepted) return false;
    name = edit.Identifier();
    ShowFlagNames();
    return true;
}

void TFrmOptions::ResetFlagNames() {
    // Only form_ changes; the program options are untouched until OK.
    form_.ResetStateFlagNames();
    ShowFlagNames();
}

void TFrmOptions::ReloadFlagNames() {
    // Takes the names stored in the program options again, dropping renames made since the dialog
    // opened.
    form_.ReloadStateFlagNames(options_);
    ShowFlagNames();
}

void TFrmOptions::BrowseProgram(QLineEdit* edit, const char* title) {
    TFileRequest request;
    request.Title = bf_.Translate(title);
    // The file dialog starts at whatever the edit holds.
    request.FileName = S(edit->text());
    // Programs here carry no name extension, so every file is offered.
    request.Filter = bf_.Translate(Tr("Programs")) + "|*";
    // Cancelling the file dialog gives no value and leaves the edit as it was.
    if (const auto file = prompt_.AskOpenFile(request)) edit->setText(Q(*file));
}

void TFrmOptions::BrowseFolder() {
    TFolderRequest request;
    request.Title = bf_.Translate(Tr("Select the Blue Marble Folder"));
    request.StartDir = S(blueMarbleDir_->text());
    // Cancelling the folder dialog likewise leaves the folder text unchanged.
    if (const auto folder = prompt_.AskFolder(request)) blueMarbleDir_->setText(Q(*folder));
}

void TFrmOptions::Accept() {
    // The options are written first, so both accept() and OnAccepted already see the new values.
    ApplyToOptions(Form(), options_);
    accept();
    if (hooks_.OnAccepted) hooks_.OnAccepted();
}

}  // namespace velmora
