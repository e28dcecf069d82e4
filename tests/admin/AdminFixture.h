#pragma once
// Databases in a temporary folder, a home directory with import filters and
// the administration commands over scripted prompts.
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "DatabaseAdmin.h"
#include "KVL_GeoDB.h"
#include "ScriptedPrompt.h"
#include "ShellFixture.h"

namespace velmora::test {

// Answers the selector and the entry name dialog from queues; records the
// requests.
class TScriptedSelect final : public ISelectPrompt {
public:
    std::deque<std::vector<int>> Selections;
    std::deque<std::optional<std::string>> Names;
    std::vector<TSelectorRequest> Asked;
    std::vector<int> SelectEntries(const TSelectorRequest& request) override;
    std::optional<std::string> AskEntryName(const TEntryNameRequest& request) override;
};

class AdminTest : public ::testing::Test {
protected:
    AdminTest();
    // A database at `base` with the given entries (name, kind) added.
    void MakeDatabase(const std::string& base, const std::vector<std::pair<std::string, int>>& entries);
    std::vector<std::string> Names(TGeoDB& db);

    TTempHome home;
    TTempHome dbs;
    TMemorySettingsStore store;
    TScriptedPrompt prompt;
    TScriptedSelect select;
    TBabelfish2000 bf{"Velmora"};
    TGeoDB db{"GeoDB1"};
    TStateFlagNames flagNames;
    std::unique_ptr<TDatabaseAdmin> admin;
};

}  // namespace velmora::test
