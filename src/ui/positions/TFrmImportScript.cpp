/*
 * Builds the editor for script import filters and its two actions: loading a template file into a
 * monospace editor, and saving the editor text to the open database as an import filter entry. The
 * constructor wires the template and help buttons, together with the platform's Open and Help
 * shortcuts, and routes OK to the overridden accept, which closes the dialog only after SaveScript
 * succeeds. Both actions catch any thrown exception, show its text in a message box and return
 * false, so a failed load or save leaves the dialog open with its text intact. The save time comes
 * from the Now hook when one is set and otherwise from PosDataNow; it feeds both the proposed name
 * and the stored entry.
 */
#include "TFrmImportScript.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <exception>
#include <filesystem>
#include <optional>

#include "DocumentKinds.h"
#include "GeoDBTypes.h"
#include "ImportFilterEntry.h"
#include "KVL_GeoDB.h"
#include "PosDataEntry.h"
#include "ShellFiles.h"
#include "TranslateComponent.h"

namespace velmora {

namespace {

// A template is a few kilobytes; anything far bigger is no script.
constexpr size_t kMaxTemplateBytes = 1 << 20;

}  // namespace

// homeDir_ is kept only as the start folder of the template request.
TFrmImportScript::TFrmImportScript(TBabelfish2000& bf, IPrompt& prompt, ISelectPrompt& select, TGeoDB& db,
                                   std::string homeDir, TImportScriptHooks hooks, QWidget* parent)
    : QDialog(parent),
      bf_(bf),
      prompt_(prompt),
      select_(select),
      db_(db),
      homeDir_(std::move(homeDir)),
      hooks_(std::move(hooks)) {
    setObjectName("FrmImportScript");
    setWindowTitle("BF_Editing Data Import Script");
    editor_ = new QPlainTextEdit(this);
    editor_->setObjectName("EditScript");
    editor_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the buttons; scripts need no tabs.
    editor_->setTabChangesFocus(true);

    auto* templ = new QPushButton("BF_Open &Template...", this);
    templ->setObjectName("SBTemplate");
    auto* help = new QPushButton("BF_&Help", this);
    help->setObjectName("SBHelp");
    // Each shortcut clicks its button, so a key press and a mouse click share one path; the dialog
    // is the shortcut's parent, which keeps it alive.
    new QShortcut(QKeySequence::Open, this, [templ] { templ->click(); });
    new QShortcut(QKeySequence::HelpContents, this, [help] { help->click(); });
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("BF_OK", QDialogButtonBox::AcceptRole)->setObjectName("OK");
    buttons->addButton("BF_Cancel", QDialogButtonBox::RejectRole)->setObjectName("Cancel");
    // Template and Help are not auto-default, so Enter pressed after focus has passed over them
    // neither opens a file request nor the help.
    for (QPushButton* b : {templ, help}) b->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(templ);
    bottom->addWidget(help);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(editor_, 1);
    layout->addLayout(bottom);
    resize(720, 560);

    connect(templ, &QPushButton::clicked, this, [this] { SBTemplateClick(); });
    connect(help, &QPushButton::clicked, this, [this] {
        if (hooks_.OnHelp) hooks_.OnHelp(kImportScriptHelpTopic);
    });
    // OK goes through the overridden accept and therefore through SaveScript, while Cancel is the
    // plain QDialog::reject and drops the text without asking.
    connect(buttons, &QDialogButtonBox::accepted, this, &TFrmImportScript::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    TranslateComponent(bf_, this);
    TranslateOnShow(bf_, this);
    editor_->setFocus();
}

std::string TFrmImportScript::Script() const {
    return editor_->toPlainText().toStdString();
}

void TFrmImportScript::SetScript(const std::string& text) {
    editor_->setPlainText(QString::fromStdString(text));
}

// Ends in one of four ways: the file request is cancelled, the file is too big, the user declines
// to replace the text, or the file is loaded; only the last returns true.
bool TFrmImportScript::SBTemplateClick() {
    try {
        TFileRequest request;
        request.Title = bf_.Translate(Tr("Open a script template"));
        request.StartDir = homeDir_;
        request.FileName = kImportScriptTemplate;
        request.Filter = bf_.Translate(Tr("Text files")) + "|*.txt|" + bf_.Translate(Tr("All files")) + "|*";
        const std::optional<std::string> file = prompt_.AskOpenFile(request);
        if (!file) return false;
        std::error_code ec;
        // The error_code overload of file_size does not throw. When the size cannot be read, the
        // limit check is skipped and reading is left to fail or succeed on its own. A 2 MiB file
        // (2,097,152 bytes) is above the 1,048,576-byte limit and is refused.
        const auto size = std::filesystem::file_size(*file, ec);
        if (!ec && size > kMaxTemplateBytes) {
            ShowMessageBox(prompt_, bf_.Translate("MSG_IMPORTSCRIPT_TOOBIG", {*file}), mtError, {mbOK});
            return false;
        }
        // Confirmation is asked only when the editor holds text other than whitespace; an editor
        // holding only blanks is replaced silently.
        if (!editor_->toPlainText().trimmed().isEmpty() &&
            ShowMessageBox(prompt_, bf_.Translate("MSG_IMPORTSCRIPT_REPLACE"), mtConfirmation,
                           {mbYes, mbNo}) != mrYes)
            return false;
        SetScript(DecodeText(ReadWholeFile(*file)));
        return true;
    } catch (const std::exception& e) {
        ShowMessageBox(prompt_, e.what(), mtError, {mbOK});
        return false;
    }
}

// Returns false without saving when no database is open, when the name dialog is cancelled, or
// when the cleaned name is empty.
bool TFrmImportScript::SaveScript() {
    try {
        if (!db_.IsOpen()) {
            ShowMessageBox(prompt_, bf_.Translate("MSG_NOINITIALDB"), mtInformation, {mbOK});
            return false;
        }
        // One time value is used for both the proposed name and the stored entry, so the two
        // agree; a fixed Now hook makes both repeatable.
        const double now = hooks_.Now ? hooks_.Now() : PosDataNow();
        TEntryNameRequest request;
        request.Db = &db_;
        request.Caption = bf_.Translate(Tr("Saving Data Import Script"));
        request.ProposedName = ScriptFilterProposedName(now);
        request.Kind = btImportFilter;
        const std::optional<TSaveName> answer = AskNameForSave(select_, prompt_, bf_, request);
        if (!answer) return false;
        // The answer is trimmed and passed through StoredText with kNameCapacity; when nothing is
        // left, the method returns false, so OK keeps the dialog and its text.
        const std::string name = StoredText(TrimWhitespace(answer->Name), kNameCapacity);
        if (name.empty()) return false;
        SaveImportFilterEntry(db_, name, Script(), "", now);
        // OnSaved runs only after SaveImportFilterEntry has returned without throwing.
        if (hooks_.OnSaved) hooks_.OnSaved();
        return true;
    } catch (const std::exception& e) {
        ShowMessageBox(prompt_, e.what(), mtError, {mbOK});
        return false;
    }
}

// When the name dialog is declined, the dialog stays open and the script remains for more editing.
void TFrmImportScript::accept() {
    if (SaveScript()) QDialog::accept();
}

}  // namespace velmora
