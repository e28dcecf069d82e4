#pragma once
// The keyword panel beside the database view: a search field, the keywords
// of the index, and the entries that the chosen keywords refer to. A click
// on a keyword makes it the query; Ctrl-click adds it to the query (or takes
// it out again), so that only entries carrying every keyword stay. A click
// on a reference reports its ItemId. The lookups are the index's
// (KeywordQuery.h); the panel only shows them.
#include <QColor>
#include <QWidget>
#include <functional>
#include <string>

#include "KeywordQuery.h"
#include "TBabelfish2000.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTreeWidget;

namespace velmora {

class TIndex;

// What a rebuild keeps: the search, the query and the chosen reference.
struct TKeywordPanelState {
    QString Search;
    TKeywordQuery Query;
    int ReferenceRow = -1;
};

class TKeywordPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kKeywordsAtLoad = 500;
    static inline const QColor kSingleColour{0x80, 0x80, 0x80};  // grey: the one entry is shown
    static inline const QColor kListColour{0x00, 0x00, 0xC0};    // blue

    TKeywordPanel(TBabelfish2000& bf, QWidget* parent = nullptr);

    // Shows `index` (not owned; null: no index) with its first 500 keywords.
    void SetIndex(TIndex* index);
    // No database: empty and disabled.
    void Clear();

    // ---- what the user does, callable from tests
    void SetSearchText(const QString& text);
    // A click on keyword `row` of the list (0-based); `ctrl` adds to the query.
    void ClickKeyword(int row, bool ctrl);
    // A click on reference `row` (0-based).
    void ClickReference(int row);

    TKeywordPanelState State() const;
    // Restores a state after a rebuild as if the keyword had been clicked.
    void Restore(const TKeywordPanelState& state);

    const TKeywordQuery& Query() const { return query_; }
    QListWidget& Keywords() const { return *keywords_; }
    QTreeWidget& References() const { return *references_; }
    QPushButton& IndexButton() const { return *button_; }
    QLineEdit& SearchField() const { return *search_; }
    void Retranslate();

    // The index button was pressed.
    std::function<void()> OnCreateIndex;
    // A reference was chosen (click, or the only one left): the entry's ItemId.
    std::function<void(int32_t itemId)> OnReferenceChosen;
    // A lookup failed (a damaged index): the message.
    std::function<void(const std::string& message)> OnError;

private:
    void ShowKeywords(int limit);
    void ShowUndefined();
    void ShowQuery();
    void KeywordPressed(QListWidgetItem* item);
    // Runs a lookup; what it raises goes to OnError.
    template <class F>
    void Lookup(F&& f);

    TBabelfish2000& bf_;
    TIndex* index_ = nullptr;
    TKeywordQuery query_;
    QLabel* searchLabel_;
    QLineEdit* search_;
    QPushButton* button_;
    QListWidget* keywords_;
    QTreeWidget* references_;
};

}  // namespace velmora
