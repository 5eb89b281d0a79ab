#pragma once

#include "uninstaller/Session.h"

namespace Uninstaller {

// The three steps of an uninstall, working on the session's AppInfo:
//   1 remove the shortcuts (and an app-model registration when configured),
//   2 delete InstallPath, then AppDataPath when RemoveProgramData,
//   3 remove the Uninstall key; without an earlier failure the run succeeded.
// A failing step sets UninstallFailed and adds a line to StepErrors. When step 2
// refuses or fails, the data folder and the Uninstall key stay, so the
// installation is not left on disk without a record. Other step numbers do
// nothing.
void DoUninstallStep(TUninstallSession& session, int step);

// Whether the application runs now; remembers the process found in
// RunningProcess.
bool IsProgramRunning(TUninstallSession& session);

} // namespace Uninstaller
