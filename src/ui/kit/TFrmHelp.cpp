/*
 * Implements the non-modal help window. ShowTopic resolves a topic to a file through HelpTopicPath
 * for the translator's language and loads it into the text browser, or shows a translated
 * missing-page text instead; then it shows and raises the window. The back and forward buttons
 * start disabled and follow the browser's history availability signals.
 */
#include "TFrmHelp.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "HelpTopics.h"
#include "TranslateComponent.h"

namespace velmora {

TFrmHelp::TFrmHelp(TBabelfish2000& bf, std::string homeDir, QWidget* parent)
    : QDialog(parent), bf_(bf), homeDir_(std::move(homeDir)) {
    setObjectName("FrmHelp");
    setWindowTitle("BF_Help");
    setModal(false);
    resize(720, 560);

    browser_ = new QTextBrowser(this);
    browser_->setObjectName("Browser");
    browser_->setOpenExternalLinks(true);

    auto* back = new QPushButton("BF_Back", this);
    back->setObjectName("Back");
    auto* forward = new QPushButton("BF_Forward", this);
    forward->setObjectName("Forward");
    auto* close = new QPushButton("BF_Close", this);
    close->setObjectName("Close");
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_, 1);
    layout->addLayout(buttons);

    TranslateOnShow(bf_, this);
}

bool TFrmHelp::ShowTopic(const std::string& topic) {
    const std::string path = HelpTopicPath(homeDir_, bf_.LanguageCode(), topic);
    // An empty path from HelpTopicPath counts as missing, just like a path that is not a regular
    // file.
    const bool exists = !path.empty() && QFileInfo(QString::fromStdString(path)).isFile();
    if (exists) {
        browser_->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    } else {
        const std::string text = bf_.Translate("MSG_HELP_TOPIC_MISSING", {topic, path});
        // The history is cleared so back and forward cannot lead from the missing-page text to
        // earlier pages.
        browser_->clearHistory();
        browser_->setPlainText(QString::fromStdString(text));
    }
    // Translation runs again on every call, after the content is set.
    TranslateComponent(bf_, this);
    show();
    raise();
    return exists;
}

}  // namespace velmora
