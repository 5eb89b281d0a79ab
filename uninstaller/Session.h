#pragma once

#include "uninstaller/AppInfo.h"
#include "uninstaller/CommandLine.h"
#include "uninstaller/Process.h"

#include <QString>

namespace Uninstaller {

// The state of one run of the uninstaller: the application record, the
// command line and the run state the start code, the steps and the window
// share. main() owns the one instance and hands it to each of them.
struct TUninstallSession {
    TAppInfo AppInfo;
    TCommandLine CommandLine;

    bool IsAdmin = false;
    bool AutoDelete = false;       // delete the uninstaller's own file when the run ends
    quint8 CloseAfterFinish = 0;   // 1: end the program as soon as the uninstall has ended
    quint8 InitialPage = 1;        // 1 welcome, 3 uninstall
    bool Finishing = false;        // FinishAndExit has begun
    bool UninstallFailed = false;
    bool UninstallSucceeded = false;
    // Step 2 left the installation (or the data) on disk: the registration
    // stays so that the uninstall can be run again.
    bool KeepRegistration = false;

    // The process found by the last IsProgramRunning.
    TProcess RunningProcess;
    // Steps the window's timer has started.
    int UninstallStep = 0;
    // What went wrong in the steps, one line each, for the console and the log.
    QStringList StepErrors;

    int ExitCode = 1;
};

} // namespace Uninstaller
