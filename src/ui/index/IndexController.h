#pragma once
// The keyword index of the open database: its panel on the database page,
// loading it when a database opens, and the command that builds it anew.
#include <memory>

#include "FeatureController.h"

namespace velmora {

class TIndex;
class TKeywordPanel;

inline constexpr const char* kKeywordIndexHelpTopic = "_keyword_index.htm";

class TIndexController : public TFeatureController {
public:
    explicit TIndexController(TFrmMain& main);
    ~TIndexController() override;
    void Connect();

    TKeywordPanel& Panel() { return *panel_; }
    // The open index; null when the database has none.
    TIndex* Index() { return index_.get(); }

    // "Create Index..." / "Recreate Index...": asks, builds, reports, and
    // shows the index again with the search and query as they were.
    void MenRecreateIndexClick();
    // Loads the database's index (the panel says when there is none).
    void LoadKeywordIndex();
    void DatabaseOpened() { LoadKeywordIndex(); }
    void DatabaseClosed();

private:
    void ReportBuild(const struct TKeywordIndexResult& result);
    void ShowReference(int32_t itemId);

    TKeywordPanel* panel_ = nullptr;
    std::unique_ptr<TIndex> index_;
};

}  // namespace velmora
