#pragma once
// Qt's painting of text needs a QGuiApplication. velmora-cli makes one on
// the "offscreen" platform for the commands that paint, and only for them:
// the others start no Qt and all of them run without a display. Qt's own
// notes (a missing runtime folder, a damaged JPEG's details) would break
// the rule that standard error holds only our messages: they are dropped,
// the command reports what failed.
#include <QtGlobal>
#include <memory>

class QGuiApplication;

namespace velmora {

class TOffscreenGui {
public:
    // Uses the application that exists (a test's), else makes one.
    TOffscreenGui();
    ~TOffscreenGui();
    TOffscreenGui(const TOffscreenGui&) = delete;
    TOffscreenGui& operator=(const TOffscreenGui&) = delete;

private:
    // Qt keeps references to the arguments for the application's lifetime.
    char arg0_[12] = "velmora-cli", arg1_[10] = "-platform", arg2_[10] = "offscreen";
    char* argv_[4] = {arg0_, arg1_, arg2_, nullptr};
    int argc_ = 3;
    std::unique_ptr<QGuiApplication> app_;
    QtMessageHandler savedHandler_ = nullptr;
};

}  // namespace velmora
