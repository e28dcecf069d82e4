#pragma once
// The program update: the command of the Help menu and the toolbar, the
// update window, and what follows an update (the language refresh in the
// running program, the finished message, the copier for the program file).
#include "FeatureController.h"

namespace velmora {

struct TApplyResult;

class TUpdateController : public TFeatureController {
public:
    explicit TUpdateController(TFrmMain& main);
    void Connect();

    // With a database open: MSG_UPDATE_CLOSEDB and nothing else; otherwise
    // the update window, modally.
    void SButUpdateClick();

private:
    void AfterUpdate(const TApplyResult& result, const std::string& programFile);
    void HandOverProgram(const std::string& staged, const std::string& programFile);
};

}  // namespace velmora
