/*
 * Shows a dialog that lists the template packages found under a folder, with a placeholder in row
 * 0 and one row per package after it. Row r stands for packages_[r-1], so Chosen() returns null
 * for the placeholder, and it alone decides whether OK is enabled, what the preview shows and what
 * the dialog returns. Each change of the current row runs ShowChoice, which enables OK and loads
 * that package's description.html into the read-only preview. Activating a package row accepts the
 * dialog at once, and PackageName gives a name only after the dialog was accepted.
 */
#include "TFrmWebTemplates.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "OkCancelButtons.h"
#include "QtText.h"
#include "TranslateComponent.h"

namespace velmora {

TFrmWebTemplates::TFrmWebTemplates(TBabelfish2000& bf, const std::filesystem::path& templatesDir, QWidget* parent)
    : QDialog(parent), packages_(ListTemplatePackages(templatesDir)) {
    setObjectName("FrmWebTemplates");
    setWindowTitle("BF_Web Publishing Templates");

    list_ = new QListWidget(this);
    list_->setObjectName("Packages");
    list_->setMinimumWidth(220);
    // The placeholder is added before TranslateComponent runs, unlike the package rows, which are
    // added later.
    list_->addItem("BF_(select a template)");
    preview_ = new QTextBrowser(this);
    preview_->setObjectName("Preview");
    preview_->setMinimumSize(520, 400);
    // A description is shown, never navigated: links in it stay inert.
    preview_->setOpenLinks(false);
    preview_->setOpenExternalLinks(false);

    QDialogButtonBox* buttons = OkCancelButtons(this);
    // The OK button is found by its object name; ShowChoice dereferences ok_, so OkCancelButtons
    // must give its OK button the name "OK".
    ok_ = buttons->findChild<QPushButton*>("OK");
    auto* help = buttons->addButton("BF_&Help", QDialogButtonBox::HelpRole);
    help->setObjectName("Help");
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        // When OnHelp is unset, Help does nothing.
        if (OnHelp) OnHelp(kWebTemplatesHelpTopic);
    });
    // The help key only clicks the Help button, so both ways end in helpRequested.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, help, &QPushButton::click);

    auto* label = new QLabel("BF_Template packages:", this);
    label->setBuddy(list_);
    auto* left = new QVBoxLayout;
    left->addWidget(label);
    left->addWidget(list_, 1);
    auto* panes = new QHBoxLayout;
    panes->addLayout(left);
    panes->addWidget(preview_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panes, 1);
    layout->addWidget(buttons);
    TranslateComponent(bf, this);

    // Added after translating: package names are the packages' own texts.
    for (const TTemplatePackage& package : packages_) list_->addItem(Q(package.Name));
    connect(list_, &QListWidget::currentRowChanged, this, &TFrmWebTemplates::ShowChoice);
    connect(list_, &QListWidget::itemActivated, this, [this] {
        // Activating the placeholder is ignored; a package row accepts, so PackageName then
        // returns that package's name.
        if (Chosen()) accept();
    });
    list_->setCurrentRow(0);
    // Calling ShowChoice directly sets the first state (OK disabled, preview empty) whether or not
    // setCurrentRow emitted currentRowChanged.
    ShowChoice(0);
    list_->setFocus();
}

const TTemplatePackage* TFrmWebTemplates::Chosen() const {
    const int row = list_->currentRow();
    // With three packages, rows 1 to 3 give packages_[0] to packages_[2]; row 0 (the placeholder)
    // and -1 (no current row) give null.
    if (row < 1 || row > static_cast<int>(packages_.size())) return nullptr;
    return &packages_[static_cast<size_t>(row - 1)];
}

std::optional<std::string> TFrmWebTemplates::PackageName() const {
    const TTemplatePackage* chosen = Chosen();
    // After Cancel, result() is not Accepted, so even a highlighted package gives no name.
    if (result() != QDialog::Accepted || !chosen) return std::nullopt;
    return chosen->Name;
}

void TFrmWebTemplates::ShowChoice(int) {
    const TTemplatePackage* chosen = Chosen();
    // OK follows the choice, so the placeholder can never be confirmed with OK.
    ok_->setEnabled(chosen != nullptr);
    if (!chosen) {
        preview_->clear();
        return;
    }
    // The row argument is not used; the package comes from Chosen(), which reads the list's
    // current row.
    const std::filesystem::path description = chosen->Folder / "description.html";
    // Relative pictures of the description are found beside it.
    preview_->setSearchPaths({Q(chosen->Folder.string())});
    preview_->setSource(QUrl::fromLocalFile(Q(description.string())), QTextDocument::HtmlResource);
}

}  // namespace velmora
