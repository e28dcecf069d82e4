#pragma once
// A home directory, a settings file and a working folder of the test's own,
// filled as the program fills them at start (English language), for tests
// that run the main window. Fixtures derive from it and call its SetUp and
// TearDown first and last.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QSize>
#include <filesystem>
#include <memory>

#include "AppSession.h"
#include "KVL_GeoDB.h"
#include "ScriptedPrompt.h"
#include "ScriptedSelect.h"
#include "ShellFixture.h"
#include "TFrmMain.h"
#include "TQSettingsStore.h"

namespace velmora::test {

class TMainWindowHome : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("VELMORA_HOME", home.Dir().c_str(), 1);
        ::setenv("VELMORA_SETTINGS", (config / "velmora.conf").c_str(), 1);
        PrepareHomeDirectory(store, home.Dir(), SourceDir() + "data");
        WriteBytes(home / "velmora.itl", ReadBytes(home / "velmora.language.english"));
        std::filesystem::create_directories(home / "work");
        store.Write("WorkDir", home / "work/");
    }
    void TearDown() override {
        ::unsetenv("VELMORA_HOME");
        ::unsetenv("VELMORA_SETTINGS");
    }
    // An empty database "trip" in the home, opened at the start.
    void MakeTripDatabase() {
        TGeoDB db;
        db.SetDBName(home / "trip");
        db.SetDBName("");
        store.Write("LastDB", home / "trip");
    }

    TTempHome home;
    TTempHome config;
    TQSettingsStore store{config / "velmora.conf"};
};

// Runs the main window on that home; the test answers its questions.
class TMainWindowRun : public TMainWindowHome {
protected:
    // Creates and shows the window (at `size` when given).
    std::unique_ptr<TFrmMain> Start(QSize size = {}) {
        auto window = std::make_unique<TFrmMain>(&prompt, &select);
        EXPECT_TRUE(window->Created());
        if (size.isValid()) window->resize(size);
        window->show();
        QApplication::processEvents();
        return window;
    }
    // Closes the window, confirming the exit question.
    void Quit(TFrmMain& window) {
        prompt.AnswerMessage(mrYes);
        EXPECT_TRUE(window.close());
    }

    TScriptedPrompt prompt;
    TScriptedSelect select;
};

}  // namespace velmora::test
