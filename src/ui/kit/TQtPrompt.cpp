#include "TQtPrompt.h"
#include "QtText.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QRegularExpression>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "MessageDialogLayout.h"
#include "TFrmMessageDialog.h"
#include "TranslateComponent.h"

namespace velmora {
namespace {

// The dialog's first path: the folder, with the proposed name unless it is a
// pattern.
QString StartPath(const TFileRequest& request) {
    QString path = Q(request.StartDir);
    if (!request.FileName.empty() && request.FileName.find_first_of("*?") == std::string::npos) {
        if (!path.isEmpty() && !path.endsWith('/')) path += '/';
        path += Q(request.FileName);
    }
    return path;
}

// A dialog wants the normal pointer even while start-up shows the wait cursor.
class TNormalCursor {
public:
    TNormalCursor() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~TNormalCursor() { QApplication::restoreOverrideCursor(); }
    TNormalCursor(const TNormalCursor&) = delete;
    TNormalCursor& operator=(const TNormalCursor&) = delete;
};

}  // namespace

QString QtNameFilter(const std::string& filter) {
    const QStringList parts = Q(filter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        // "*.*" means every file; Qt would take it literally and hide names
        // without a dot.
        patterns.replaceInStrings(QRegularExpression("^\\*\\.\\*$"), "*");
        filters << QString("%1 (%2)").arg(parts[i], patterns.join(' '));
    }
    return filters.join(";;");
}

TQtPrompt::TQtPrompt(TBabelfish2000& bf, QWidget* parent) : bf_(bf), parent_(parent) {}

int TQtPrompt::ShowMessage(const TMessageRequest& request) {
    const TNormalCursor cursor;
    return ExecMessageDialog(parent_, bf_.LanguageCode(), bf_.AppName(), request, onHelp_);
}

std::vector<std::string> TQtPrompt::AskOpenFiles(const TFileRequest& request) {
    const TNormalCursor cursor;
    std::vector<std::string> files;
    if (request.AllowMultiple) {
        for (const QString& f : QFileDialog::getOpenFileNames(parent_, Q(request.Title), StartPath(request),
                                                              QtNameFilter(request.Filter)))
            files.push_back(S(f));
    } else {
        const QString f = QFileDialog::getOpenFileName(parent_, Q(request.Title), StartPath(request),
                                                       QtNameFilter(request.Filter));
        if (!f.isEmpty()) files.push_back(S(f));
    }
    return files;
}

std::optional<std::string> TQtPrompt::AskSaveFile(const TFileRequest& request) {
    const TNormalCursor cursor;
    const QString f = QFileDialog::getSaveFileName(parent_, Q(request.Title), StartPath(request),
                                                   QtNameFilter(request.Filter));
    if (f.isEmpty()) return std::nullopt;
    return S(f);
}

// A folder field with a browse button: unlike the system's folder dialog it
// accepts a folder that does not exist yet (a proposed working directory).
std::optional<std::string> TQtPrompt::AskFolder(const TFolderRequest& request) {
    const TNormalCursor cursor;
    QDialog dialog(parent_);
    dialog.setWindowTitle(Q(request.Title));
    auto* path = new QLineEdit(Q(request.StartDir), &dialog);
    path->setMinimumWidth(420);
    auto* browse = new QPushButton("BF_Browse...", &dialog);
    browse->setObjectName("BtnBrowse");
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
        const QString d = QFileDialog::getExistingDirectory(&dialog, Q(request.Title), path->text());
        if (!d.isEmpty()) path->setText(d);
    });
    // The captions of the message dialog, so that the buttons speak the
    // program's language rather than the system's.
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(Q(MessageButtonCaption(bf_.LanguageCode(), mbOK)), QDialogButtonBox::AcceptRole);
    buttons->addButton(Q(MessageButtonCaption(bf_.LanguageCode(), mbCancel)), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(path);
    row->addWidget(browse);
    auto* layout = new QVBoxLayout(&dialog);
    // Without a window manager the title is not shown: repeat it inside.
    auto* title = new QLabel(Q(request.Title), &dialog);
    title->setWordWrap(true);
    layout->addWidget(title);
    layout->addLayout(row);
    layout->addWidget(buttons);
    TranslateComponent(bf_, &dialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return S(path->text().trimmed());
}

std::optional<std::string> TQtPrompt::AskText(const TTextRequest& request) {
    const TNormalCursor cursor;
    bool ok = false;
    const QString text = QInputDialog::getText(parent_, Q(request.Title), Q(request.Prompt),
                                               QLineEdit::Normal, Q(request.Initial), &ok);
    if (!ok) return std::nullopt;
    return S(text);
}

}  // namespace velmora
