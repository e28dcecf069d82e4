#pragma once
// The selector and the entry name dialog as real windows.
#include <QWidget>
#include <functional>

#include "EntrySelection.h"
#include "TBabelfish2000.h"

namespace velmora {

class TQtSelectPrompt final : public ISelectPrompt {
public:
    // `flagText` gives the flag text of the state column (the current names).
    TQtSelectPrompt(TBabelfish2000& bf, QWidget* parent, std::function<std::string(uint32_t)> flagText = {})
        : bf_(bf), parent_(parent), flagText_(std::move(flagText)) {}
    void SetFlagText(std::function<std::string(uint32_t)> flagText) { flagText_ = std::move(flagText); }

    std::vector<int> SelectEntries(const TSelectorRequest& request) override;
    std::optional<std::string> AskEntryName(const TEntryNameRequest& request) override;

private:
    TBabelfish2000& bf_;
    QWidget* parent_;
    std::function<std::string(uint32_t)> flagText_;
};

}  // namespace velmora
