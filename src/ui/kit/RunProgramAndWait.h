#pragma once
// Running an outside program (an editor, the renaming tool) and waiting for
// it to end behind a modal window that names what is awaited. The program
// starts through QProcess with an argument list, never a shell; the
// commands of the libraries take this as their way to run one.
#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace velmora {

class TBabelfish2000;

// Starts `program` with `args` and returns once it has ended, showing
// `waiting` meanwhile (the window beeps and closes when the program ends).
// Raises MSG_EDITOR_NOT_STARTED with the program and the system's reason when
// it cannot start.
void RunProgramAndWait(const std::string& program, const std::vector<std::string>& args, const QString& waiting,
                       TBabelfish2000& bf, QWidget* parent);

}  // namespace velmora
