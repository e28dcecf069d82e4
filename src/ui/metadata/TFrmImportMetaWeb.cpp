/*
 * Compares metadata held by a web service with the photo entries of the database, then imports the
 * differences. RetrieveClick fetches one answer per photo and waits for each before the next. It
 * turns an answer into a TWebMetaRow with ParseWebMeta and CompareWebMeta, keeps the row in rows_
 * and lists it with AddRow; failed photos go to problems_ instead. ImportClick hands rows_ to
 * ImportWebMetaRows after a Yes/No confirmation. busy_ refuses a second retrieval or an import
 * while a retrieval runs.
 */
#include "TFrmImportMetaWeb.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "DocumentKinds.h"
#include "KVL_GeoDB.h"
#include "KVL_Tr.h"
#include "Prompt.h"
#include "QtText.h"
#include "TBabelfish2000.h"
#include "TranslateComponent.h"
#include "WebMetaFetch.h"

namespace velmora {

namespace {

// A missing value gives an empty cell.
QString Value(const std::optional<std::string>& v) {
    return v ? Q(*v) : QString();
}

}  // namespace

TFrmImportMetaWeb::TFrmImportMetaWeb(TBabelfish2000& bf, IPrompt& prompt, TGeoDB& db,
                                     const TImportMetaWebSettings& settings, QWidget* parent)
    : QDialog(parent), bf_(bf), prompt_(prompt), db_(db), timeoutMs_(settings.TimeoutMs) {
    setObjectName("FrmImportMetaWeb");
    setWindowTitle("BF_Import Meta Data");
    // A child of the dialog, used for every fetch of every retrieval.
    network_ = new QNetworkAccessManager(this);
    auto* form = new QFormLayout;
    address_ = new QLineEdit(Q(settings.Address), this);
    address_->setObjectName("EdAddress");
    address_->setPlaceholderText("https://");
    user_ = new QLineEdit(Q(settings.User), this);
    user_->setObjectName("EdUser");
    password_ = new QLineEdit(Q(settings.Password), this);
    password_->setObjectName("EdPassword");
    password_->setEchoMode(QLineEdit::Password);
    form->addRow("BF_Address", address_);
    form->addRow("BF_User name", user_);
    form->addRow("BF_Password", password_);

    // Seven columns; AddRow fills its cells in the same order.
    grid_ = new QTableWidget(0, 7, this);
    grid_->setObjectName("GridMeta");
    grid_->setHorizontalHeaderLabels({Q(bf_.Translate(Tr("Filename"))), Q(bf_.Translate(Tr("Author"))),
                                      Q(bf_.Translate(Tr("Title"))), Q(bf_.Translate(Tr("Keywords"))),
                                      Q(bf_.Translate(Tr("Latitude/Longitude"))),
                                      Q(bf_.Translate(Tr("Comment"))), Q(bf_.Translate(Tr("Remarks")))});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->hide();
    status_ = new QLabel(this);
    status_->setObjectName("LblStatus");

    auto* buttons = new QDialogButtonBox(this);
    auto* retrieve = buttons->addButton("BF_Retrieve Data", QDialogButtonBox::ActionRole);
    retrieve->setObjectName("BtnRetrieve");
    import_ = buttons->addButton("BF_Import Changes", QDialogButtonBox::ActionRole);
    import_->setObjectName("BtnImport");
    // Stays disabled until a retrieval produces at least one row.
    import_->setEnabled(false);
    auto* help = buttons->addButton("BF_&Help", QDialogButtonBox::HelpRole);
    help->setObjectName("Help");
    auto* close = buttons->addButton("BF_Close", QDialogButtonBox::RejectRole);
    close->setObjectName("BtnClose");
    for (QPushButton* b : {retrieve, import_, help, close}) b->setAutoDefault(false);
    connect(retrieve, &QPushButton::clicked, this, &TFrmImportMetaWeb::RetrieveClick);
    connect(import_, &QPushButton::clicked, this, &TFrmImportMetaWeb::ImportClick);
    connect(help, &QPushButton::clicked, this, [this] {
        if (OnHelp) OnHelp(kImportMetaWebHelpTopic);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(grid_, 1);
    layout->addWidget(status_);
    layout->addWidget(buttons);
    TranslateComponent(bf_, this);
    resize(900, 520);
}

TFrmImportMetaWeb::~TFrmImportMetaWeb() = default;

// The address is trimmed and gets a final slash when it lacks one, so WebMetaAddress always
// receives it in one form; an empty address stays empty. The timeout has no field and comes from
// the constructor's settings.
TImportMetaWebSettings TFrmImportMetaWeb::Settings() const {
    TImportMetaWebSettings s;
    s.Address = S(address_->text().trimmed());
    if (!s.Address.empty() && s.Address.back() != '/') s.Address += '/';
    s.User = S(user_->text());
    s.Password = S(password_->text());
    s.TimeoutMs = timeoutMs_;
    return s;
}

// Latitude and longitude are shown with six decimals, so 48.1 and 11.5 become "48.100000,
// 11.500000". Changed rows are bold, and their name gets a "* " prefix.
void TFrmImportMetaWeb::AddRow(const TWebMetaRow& row) {
    const int r = grid_->rowCount();
    grid_->insertRow(r);
    QString position;
    if (row.Meta.LatLong) {
        char text[64];
        std::snprintf(text, sizeof text, "%.6f, %.6f", row.Meta.LatLong->first, row.Meta.LatLong->second);
        position = text;
    }
    const QString cells[7] = {
        Q(row.Name), Value(row.Meta.Author),  Value(row.Meta.Title),  Value(row.Meta.Keywords),
        position,    Value(row.Meta.Comment), Value(row.Meta.Remarks)};
    for (int c = 0; c < 7; ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        if (row.Changed) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        }
        grid_->setItem(r, c, item);
    }
    if (row.Changed) grid_->item(r, 0)->setText("* " + Q(row.Name));
}

void TFrmImportMetaWeb::RetrieveClick() {
    if (busy_ || !db_.IsOpen()) return;
    const TImportMetaWebSettings s = Settings();
    // The normalised address is shown back in the field before the check.
    address_->setText(Q(s.Address));
    if (!WebMetaAddressAllowed(s.Address)) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_WEBMETA_INSECURE"), mtError, {mbOK});
        return;
    }
    // The previous results are cleared only after the address passes the check.
    busy_ = true;
    rows_.clear();
    problems_.clear();
    grid_->setRowCount(0);
    std::vector<int> photos;
    for (int n = 1; n <= db_.NumEntries(); ++n)
        if (db_.GetEntry(n).ItemType == itBLOB && db_.GetEntry(n).Tag == btPhoto) photos.push_back(n);
    for (size_t i = 0; i < photos.size(); ++i) {
        const std::string name = db_.GetEntry(photos[i]).Name;
        status_->setText(QString("%1 / %2  %3").arg(i + 1).arg(photos.size()).arg(Q(name)));
        const TWebAnswer answer =
            FetchWebMeta(*network_, WebMetaAddress(s.Address, name), s.User, s.Password, timeoutMs_);
        // A status other than 200, or any transport error, puts the photo in problems_ and skips
        // it.
        if (answer.Status != 200 || !answer.Error.empty()) {
            problems_.push_back(name + ": " + answer.Error);
            continue;
        }
        try {
            // Only EWebMetaError is caught here.
            rows_.push_back(CompareWebMeta(db_, photos[i], ParseWebMeta(answer.Body)));
            AddRow(rows_.back());
        } catch (const EWebMetaError& e) {
            problems_.push_back(name + ": " + e.what());
        }
    }
    grid_->resizeColumnsToContents();
    QString done = Q(bf_.Translate(Tr("all meta info blocks retrieved")));
    std::string lines;
    // The full list of problems goes into the status tooltip; the status text gives only their
    // count.
    for (const std::string& p : problems_) lines += p + "\n";
    if (!problems_.empty())
        done += " - " +
                Q(bf_.TranslateCount("MSG_WEBMETA_NOT_RETRIEVED", static_cast<long long>(problems_.size())));
    status_->setText(done);
    status_->setToolTip(Q(lines));
    import_->setEnabled(!rows_.empty());
    busy_ = false;
}

void TFrmImportMetaWeb::ImportClick() {
    if (busy_ || rows_.empty()) return;
    if (ShowMessageBox(prompt_, bf_.Translate("MSG_CONFIRM_METAIMPORT"), mtConfirmation, {mbYes, mbNo}) !=
        mrYes)
        return;
    int written = 0;
    try {
        written = ImportWebMetaRows(db_, rows_);
    } catch (const std::exception& e) {
        ShowMessageBox(prompt_, e.what(), mtError, {mbOK});
    }
    if (OnImported) OnImported();
    ShowMessageBox(prompt_, bf_.TranslateCount("MSG_METAIMPORTED", written), mtInformation, {mbOK});
}

}  // namespace velmora
