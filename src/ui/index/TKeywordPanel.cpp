/*
 * Builds the keyword panel and turns user actions into index lookups. index_ is borrowed and may
 * be null. Clear and SetIndex reset the query and empty the search field with its signals blocked,
 * so no keyword listing is triggered. Typing lists matching keywords through ShowKeywords.
 * Pressing a keyword updates query_ through ClickQuery, and ShowQuery fills the references.
 * Choosing a reference parses the ItemId from column 0 and passes it to OnReferenceChosen. Every
 * lookup runs through Lookup, so a std::exception goes to OnError instead of escaping into the Qt
 * event loop.
 */
#include "TKeywordPanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "KVL_Tr.h"
#include "QtText.h"
#include "TIndex.h"

namespace velmora {

template <class F>
void TKeywordPanel::Lookup(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        // Only std::exception is caught; with no OnError set, the failure is silently dropped.
        if (OnError) OnError(e.what());
    }
}

TKeywordPanel::TKeywordPanel(TBabelfish2000& bf, QWidget* parent) : QWidget(parent), bf_(bf) {
    setObjectName("PanelKeywords");
    searchLabel_ = new QLabel(this);
    search_ = new QLineEdit(this);
    search_->setObjectName("EdKeywordSearch");
    search_->setClearButtonEnabled(true);
    searchLabel_->setBuddy(search_);
    button_ = new QPushButton(this);
    button_->setObjectName("BtnCreateIndex");
    keywords_ = new QListWidget(this);
    keywords_->setObjectName("LBoxKeywords");
    // ShowQuery sets the selection so that it mirrors the query.
    keywords_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    keywords_->setUniformItemSizes(true);
    references_ = new QTreeWidget(this);
    references_->setObjectName("LViewReferences");
    references_->setColumnCount(2);
    references_->setRootIsDecorated(false);
    references_->setUniformRowHeights(true);
    references_->header()->setStretchLastSection(true);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(searchLabel_);
    searchRow->addWidget(search_, 1);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(keywords_);
    split->addWidget(references_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(searchRow);
    layout->addWidget(split, 1);
    layout->addWidget(button_);

    // A limit of -1 lists every keyword, or every match, with no cap.
    connect(search_, &QLineEdit::textChanged, this, [this] { ShowKeywords(-1); });
    connect(button_, &QPushButton::clicked, this, [this] {
        if (OnCreateIndex) OnCreateIndex();
    });
    // Pressed covers the mouse; activated also covers the keyboard.
    connect(keywords_, &QListWidget::itemPressed, this, &TKeywordPanel::KeywordPressed);
    connect(keywords_, &QListWidget::itemActivated, this, &TKeywordPanel::KeywordPressed);
    connect(references_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { ClickReference(references_->indexOfTopLevelItem(item)); });
    connect(references_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { ClickReference(references_->indexOfTopLevelItem(item)); });
    Retranslate();
    Clear();
}

void TKeywordPanel::Retranslate() {
    searchLabel_->setText(Q(bf_.Translate(Tr("Search:"))));
    // The label depends on whether the loaded index has any keywords.
    button_->setText(Q(bf_.Translate(index_ && index_->KeywordCount() > 0 ? Tr("Update Index...")
                                                                          : Tr("Create Index..."))));
    // Once a query exists, the header shows it instead of "References".
    references_->setHeaderLabels({query_.empty() ? Q(bf_.Translate(Tr("References"))) : Q(QueryText(query_)), ""});
    search_->setPlaceholderText(Q(bf_.Translate(Tr("Keywords"))));
}

void TKeywordPanel::Clear() {
    index_ = nullptr;
    query_.clear();
    keywords_->clear();
    references_->clear();
    // Blocked so that emptying the field does not fire textChanged and list keywords again.
    search_->blockSignals(true);
    search_->clear();
    search_->blockSignals(false);
    // The whole panel is disabled; SetIndex enables it again.
    setEnabled(false);
    Retranslate();
}

void TKeywordPanel::SetIndex(TIndex* index) {
    index_ = index;
    query_.clear();
    references_->clear();
    search_->blockSignals(true);
    search_->clear();
    search_->blockSignals(false);
    setEnabled(true);
    Retranslate();
    // ShowUndefined disables only the three child widgets, so the create button stays usable.
    if (!index_) return ShowUndefined();
    // Enabled again because an earlier ShowUndefined may have disabled them.
    search_->setEnabled(true);
    keywords_->setEnabled(true);
    references_->setEnabled(true);
    ShowKeywords(kKeywordsAtLoad);
}

void TKeywordPanel::ShowUndefined() {
    keywords_->clear();
    const QString lines[] = {"",
                             Q(bf_.Translate(Tr("Index undefined"))),
                             "",
                             Q(bf_.Translate(Tr("Click the button"))),
                             "  \"" + Q(bf_.Translate(Tr("Create Index..."))) + "\"",
                             Q(bf_.Translate(Tr("to create the index.")))};
    for (const QString& line : lines) keywords_->addItem(line);
    search_->setEnabled(false);
    keywords_->setEnabled(false);
    references_->setEnabled(false);
}

void TKeywordPanel::ShowKeywords(int limit) {
    if (!index_) return;
    keywords_->clear();
    QStringList words;
    const std::string text = S(search_->text());
    Lookup([&] {
        if (text.empty()) {
            const int count = index_->KeywordCount();
            // Keywords are 1-based; e.g. a limit of 500 with 120 keywords shows 120.
            const int shown = limit < 0 ? count : std::min(limit, count);
            for (int i = 1; i <= shown; ++i) words << Q(index_->KeywordAt(i));
        } else {
            // SearchKeywords returns the match count; SearchResult(k) then reads each match,
            // 1-based.
            const int found = index_->SearchKeywords(text);
            for (int k = 1; k <= found; ++k) words << Q(index_->SearchResult(k));
        }
    });
    // Added after Lookup, so words gathered before a failure are still listed.
    keywords_->addItems(words);
}

void TKeywordPanel::SetSearchText(const QString& text) {
    search_->setText(text);
}

void TKeywordPanel::KeywordPressed(QListWidgetItem* item) {
    if (!index_ || !item) return;
    // Ctrl is read from the modifiers held at the moment the signal arrives.
    ClickKeyword(keywords_->row(item), QApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
}

void TKeywordPanel::ClickKeyword(int row, bool ctrl) {
    if (!index_ || row < 0 || row >= keywords_->count()) return;
    query_ = ClickQuery(query_, S(keywords_->item(row)->text()), ctrl);
    ShowQuery();
}

void TKeywordPanel::ShowQuery() {
    references_->clear();
    Retranslate();
    // Blocks selection signals while the selection is set to match the query.
    keywords_->blockSignals(true);
    for (int i = 0; i < keywords_->count(); ++i) {
        const std::string word = S(keywords_->item(i)->text());
        keywords_->item(i)->setSelected(std::find(query_.begin(), query_.end(), word) != query_.end());
    }
    keywords_->blockSignals(false);
    std::vector<TReference> rows;
    Lookup([&] { rows = QueryReferences(*index_, query_); });
    // Grey when exactly one entry matches, because that entry is selected right away below; blue
    // otherwise.
    const QColor colour = rows.size() == 1 ? kSingleColour : kListColour;
    QList<QTreeWidgetItem*> items;
    for (const TReference& r : rows) {
        auto* item = new QTreeWidgetItem({Q(r.Document), Q(r.Description)});
        item->setForeground(0, colour);
        item->setForeground(1, colour);
        items << item;
    }
    references_->addTopLevelItems(items);
    references_->resizeColumnToContents(0);
    if (rows.size() == 1) ClickReference(0);
}

void TKeywordPanel::ClickReference(int row) {
    if (row < 0 || row >= references_->topLevelItemCount()) return;
    references_->setCurrentItem(references_->topLevelItem(row));
    bool ok = false;
    // The document text in column 0 must parse as an integer; otherwise nothing is reported.
    const int32_t itemId = references_->topLevelItem(row)->text(0).toInt(&ok);
    if (ok && OnReferenceChosen) OnReferenceChosen(itemId);
}

TKeywordPanelState TKeywordPanel::State() const {
    QTreeWidgetItem* current = references_->currentItem();
    // -1 when no reference is current.
    return {search_->text(), query_, current ? references_->indexOfTopLevelItem(current) : -1};
}

void TKeywordPanel::Restore(const TKeywordPanelState& state) {
    if (!index_) return;
    // SetIndex emptied the field, so a non-empty text here lists the matching keywords again.
    SetSearchText(state.Search);
    query_.clear();
    Lookup([&] {
        // Keeps the keywords still present in the rebuilt index, in their original order.
        for (const std::string& k : state.Query)
            if (index_->FindKeyword(k)) query_.push_back(k);
    });
    // With no surviving keyword, the references stay empty.
    if (query_.empty()) return;
    ShowQuery();
    // A single reference was already chosen by ShowQuery; an out-of-range row is ignored by
    // ClickReference.
    if (state.ReferenceRow >= 0 && references_->topLevelItemCount() > 1) ClickReference(state.ReferenceRow);
}

}  // namespace velmora
