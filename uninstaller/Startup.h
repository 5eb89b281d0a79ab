#pragma once

#include "uninstaller/Session.h"

#include <QString>
#include <QStringList>

namespace Uninstaller {

// What the start and finish code needs of the window side.
class IUninstallerHost {
public:
    virtual ~IUninstallerHost() = default;
    // A modal message with an OK button.
    virtual void ShowMessage(const QString& title, const QString& text) = 0;
    // Closes the wizard window when it exists and is visible; returns whether it did.
    virtual bool CloseWindowIfVisible() = 0;
};

// Exit codes of the program.
enum TExitCode : int {
    ExitSuccess = 0,
    ExitFailed = 1,
    ExitElevated = 3,
    ExitLanguage = 4,
    ExitNotInstalled = 10,
};

// The help text, lines separated by single carriage returns.
QString HelpText();

// First argument of the delayed self-deletion helper (see RunSelfDeleteHelper).
inline constexpr auto SelfDeleteHelperSwitch = "--tamberlo-finish-self-delete";

// How ShellRun starts a program: as it is, or with administrator rights.
enum class TShellVerb { Open, RunAs };

// Starts `file` detached with an argument vector (never a command string);
// the result is not checked by the callers, a failed start simply does nothing.
bool ShellRun(const QString& file, const QStringList& parameters, const QString& folder, TShellVerb verb);

bool IsAdministrator();

// Writes a notice line to the calling console, when there is one.
void ConsoleLog(const QString& text);

[[noreturn]] void ExitProgram(int code);
// The text on the calling console, else in an error box; then ends with `code`.
[[noreturn]] void FailAndExit(IUninstallerHost& host, const QString& text, int code);

void LoadAppInfo(TUninstallSession& session, IUninstallerHost& host);
// Started from inside the installation: runs a temporary copy of this
// program from a private folder in TMPDIR, waits for it and ends with its exit
// code. A copy that cannot be made or started ends the run with 1 and a
// message, and leaves nothing behind.
void RunFromTempCopy(TUninstallSession& session, IUninstallerHost& host);
void ProcessCommandLine(TUninstallSession& session, IUninstallerHost& host);

// Starts this program again (elevated through pkexec, or normally) with the
// arguments `prefix`, "-force" and this run's arguments, then ends this one
// with 3 (elevated) or 4.
[[noreturn]] void RestartWithParameters(TUninstallSession& session, const QStringList& prefix, bool elevated);
bool RestartElevatedIfNeeded(TUninstallSession& session);

void FinishIfAutoClose(TUninstallSession& session, IUninstallerHost& host);
// Ends the run: starts the self-deletion helper when AutoDelete, sets the exit
// code and closes the window, or ends the process when there is none.
void FinishAndExit(TUninstallSession& session, IUninstallerHost& host);

// The helper started by FinishAndExit: waits for process `pid` to end, then
// deletes `path` when it is this very executable. Returns the exit code.
int RunSelfDeleteHelper(const QStringList& arguments);

} // namespace Uninstaller
