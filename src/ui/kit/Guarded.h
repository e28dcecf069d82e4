#pragma once
#include <exception>

#include "Prompt.h"

namespace velmora {

// Runs a command of a window; what it raises is shown as an error message,
// so that a failed command never ends the program.
template <class F>
void Guarded(IPrompt& prompt, F&& command) {
    try {
        command();
    } catch (const std::exception& e) {
        ShowMessageBox(prompt, e.what(), mtError, {mbOK});
    }
}

}  // namespace velmora
