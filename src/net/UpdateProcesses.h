#pragma once
// What needs Qt Core besides the transfers: the update's processes (the
// installed program, the copier that replaces it) and the desktop
// program's stored settings as velmora-cli reads them.
#include <QtGlobal>
#include <string>

namespace velmora {

// The installed program that a program row of the definition replaces, and
// the copier that replaces it: both beside the running program.
std::string InstalledProgramFile();
std::string UpdateCopierFile();
// Starts the copier for the new program `staged` without waiting; it waits
// for process `pid` to end. False, with the system's text in *error, when it
// can't be started.
bool StartUpdateCopier(const std::string& staged, const std::string& programFile, qint64 pid, std::string* error);
// Runs the copier and waits for it; its exit status, -1 when it can't be
// started (the system's text in *error). Its messages go to `output`.
int RunUpdateCopier(const std::string& staged, const std::string& programFile, std::string* output);

// A value of the desktop program's settings file (read only), so that
// velmora-cli reaches the servers the desktop program reaches; empty when
// there is none.
std::string DesktopSetting(const std::string& name);

// The update folder's address as the desktop program's settings file holds
// it (read only); kDefaultUpdateAddress when it holds none.
std::string StoredUpdateAddress();

}  // namespace velmora
