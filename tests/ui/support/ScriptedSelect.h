#pragma once
// The entry chooser and the entry name dialog answered from queues, for
// window tests. An unexpected question fails the test and cancels.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "EntrySelection.h"

namespace velmora::test {

class TScriptedSelect final : public ISelectPrompt {
public:
    std::deque<std::vector<int>> Selections;
    std::deque<std::optional<std::string>> Names;
    std::vector<TSelectorRequest> Chooser;
    std::vector<TEntryNameRequest> NameRequests;

    std::vector<int> SelectEntries(const TSelectorRequest& request) override {
        Chooser.push_back(request);
        EXPECT_FALSE(Selections.empty()) << "unexpected entry chooser: " << request.Title;
        if (Selections.empty()) return {};
        auto answer = Selections.front();
        Selections.pop_front();
        return answer;
    }
    std::optional<std::string> AskEntryName(const TEntryNameRequest& request) override {
        NameRequests.push_back(request);
        EXPECT_FALSE(Names.empty()) << "unexpected entry name dialog: " << request.Caption;
        if (Names.empty()) return std::nullopt;
        auto answer = Names.front();
        Names.pop_front();
        return answer;
    }
};

}  // namespace velmora::test
