/*
 * Takes a run from the registry lookup to its exit code. The application record has to be loaded
 * first, because the temporary copy, the elevation and the uninstall steps all read it from the
 * session. A program started inside the installation hands over to a copy elsewhere and passes on
 * its exit code; the command line then either leaves the work to the window or drives the steps
 * itself. Finishing can start the executable once more as a helper that deletes it. Several
 * functions here end the process instead of returning.
 */
#include "uninstaller/Startup.h"

#include "uninstaller/InstallerShared.h"
#include "uninstaller/UninstallSteps.h"

#include "Tamb/Console/Console.h"
#include "Tamb/Languages/AppLanguage.h"
#include "Tamb/Registry/ShellFolders.h"

#include "platform/KnownFolders.h"
#include "platform/Launcher.h"
#include "platform/Processes.h"
#include "platform/RegistryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace Uninstaller {
namespace {

const QString kAppName = QStringLiteral("Larkspan");
// The workbench's executable on this platform.
const QString kExeName = QStringLiteral("Larkspan");
const QString kTempCopyName = QStringLiteral("uninstaller_temp");
// Used both to create the copy's folder and by the self-deletion helper to recognise it, so the
// two places must keep sharing it.
const QString kTempFolderPrefix = QStringLiteral("tamberlo-uninstall-");

// Makes folders comparable as text: "/opt/app" and "/opt/app/" both give "/opt/app/", and "/"
// stays "/". An empty path also comes out as "/", so RunFromTempCopy rules that out before it
// compares.
QString WithSlash(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    return clean.endsWith(QLatin1Char('/')) ? clean : clean + QLatin1Char('/');
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

void PauseForStart()
{
    // Gives the started process time to come up before this one ends.
    QThread::msleep(500);
}

// Whoever runs a silent uninstall (a shell, a package tool, a timeout
// wrapper) learns what went wrong on the error output.
void ReportStepErrors(const TUninstallSession& session)
{
    for (const QString& error : session.StepErrors) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
    }
    std::fflush(stderr);
}

} // namespace

QString HelpText()
{
    return QStringLiteral(
        "Avalabile Parameters:\r\r------------------------\r-help -> Shows this information\r-language <id> -- Select "
        "language\r-silent -> Installs the program in the background with no GUI\r-start -> Starts the instalation "
        "process after opening the program\r-auto-close -> Close the uninstaller after the operation "
        "completed\r-keep-app-data -> Set the install path\r-auto-delete -> Auto-delete installer when closed\r-r "
        "<filename> -> Load installer report\r");
}

bool ShellRun(const QString& file, const QStringList& parameters, const QString& folder, TShellVerb verb)
{
    // The working folder counts for a plain start only; an elevated start is given none.
    if (verb == TShellVerb::RunAs) {
        return Platform::StartElevated(file, parameters);
    }
    return Platform::StartDetached(file, parameters, folder);
}

bool IsAdministrator()
{
    return Platform::IsElevated();
}

void ConsoleLog(const QString& text)
{
    if (Tamb::sysconsole::ConsoleCalled()) {
        Tamb::sysconsole::QuickOutput(text);
    }
}

// std::exit does not run the destructors of local objects, so whatever a caller must tidy up has
// to be done before this call.
void ExitProgram(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
}

void FailAndExit(IUninstallerHost& host, const QString& text, int code)
{
    if (Tamb::sysconsole::ConsoleCalled()) {
        Tamb::sysconsole::QuickOutput(text);
    } else {
        host.ShowMessage(Tamb::Lang(QStringLiteral("error"), QStringLiteral("DIALOGS")), text);
    }
    ExitProgram(code);
}

void LoadAppInfo(TUninstallSession& session, IUninstallerHost& host)
{
    TPreviousInstall install;
    // An unreadable registry ends the run with 1, a product that is not registered with 10, so the
    // caller can tell the two apart.
    try {
        install = GetPreviousInstall(kAppName, TInstallSupport::Both);
    } catch (const Platform::TRegistryError& error) {
        FailAndExit(host, error.Message(), ExitFailed);
    }
    if (!install.Exists) {
        FailAndExit(host, Tamb::Lang(QStringLiteral("noversioninstalled_text"), QStringLiteral("DIALOGS")),
                    ExitNotInstalled);
    }
    TAppInfo& info = session.AppInfo;
    info.AppName = kAppName;
    info.InstallPath = install.InstallPath;
    info.AppDataPath = AppDataFolderPath();
    info.ExeLocation = WithSlash(info.InstallPath) + kExeName;
    info.CanBeRun = true;
    // With an empty id, step 1 deletes the menu shortcut and skips the unregistering.
    info.AppModelID.clear();
    info.AppModelUninstallUnregister = true;
    // Kind also reads AllUser when nothing was found, so it is used only after the Exists test. It
    // decides the hive of the record below and whether administrator rights are needed.
    info.UserInstall = install.Kind == TInstallSupport::ThisUser;
    const TUninstallRegistryRecord record = GetUninstallRegistryRecord(info.AppName, info.UserInstall);
    info.RegistryRecord = record.RegistryRecord;
    info.RegistryHIVE = record.RegistryHIVE;
    info.ExeOfPath = kExeName;
    // A default that ProcessCommandLine replaces according to "-keep-app-data".
    info.RemoveProgramData = true;
    info.InstallId = install.InstallId;
}

void RunFromTempCopy(TUninstallSession& session, IUninstallerHost& host)
{
    const QString self = Platform::OwnExecutablePath();
    // Returning means that this process does the uninstall itself. The copy gets here too, but its
    // folder differs from the installation's, so it goes on instead of copying itself again.
    if (self.isEmpty() || session.AppInfo.InstallPath.isEmpty()
        || WithSlash(QFileInfo(self).absolutePath()) != WithSlash(session.AppInfo.InstallPath)) {
        return;
    }
    // A private folder: the shared temporary folder could hold someone
    // else's file or link under the copy's name.
    QTemporaryDir folder(Platform::KnownFolderPath(Platform::TKnownFolder::Temp) + QLatin1Char('/')
                         + kTempFolderPrefix + QStringLiteral("XXXXXX"));
    // Removes the folder by hand in place of the destructor that the exit skips. As the lambda
    // does not come back, the code after a failed test can rely on the test having passed.
    const auto fail = [&](const QString& why) {
        folder.remove();
        const QString text = QStringLiteral("The uninstaller could not run a copy of itself outside the installation "
                                            "folder: %1. The temporary folder (TMPDIR) must allow running programs.")
                                 .arg(why);
        FailAndExit(host, text, ExitFailed);
    };
    if (!folder.isValid()) {
        fail(folder.errorString());
    }
    const QString copy = folder.filePath(kTempCopyName);
    if (!QFile::copy(self, copy)) {
        fail(QStringLiteral("\"%1\" could not be written").arg(copy));
    }
    // QFile::copy takes over the permissions of the installed file; these replace them, so that
    // the owner alone can read, change or run the copy.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Makes the copy start the self-deletion helper when it finishes. This run's own arguments
    // follow unchanged, so the copy behaves as the user asked.
    QStringList arguments{QStringLiteral("-auto-delete")};
    arguments.append(session.CommandLine.GetParameterList());
    // The copy runs as this run's child: the caller (a shell, the list of
    // installed programs, a package tool) learns its outcome through this
    // process's exit code, and its notices reach the same console.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The copy learns from this variable whether the original run had a console. "0" is written
    // out as well, so that a value inherited from further up cannot say otherwise.
    environment.insert(QString::fromLatin1(Tamb::sysconsole::InheritedConsoleVariable),
                       Tamb::sysconsole::ConsoleCalled() ? QStringLiteral("1") : QStringLiteral("0"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.setInputChannelMode(QProcess::ForwardedInputChannel);
    // Keeps the copy's working directory out of the folder it is going to delete.
    child.setWorkingDirectory(folder.path());
    child.start(copy, arguments);
    if (!child.waitForStarted(-1)) {
        fail(QStringLiteral("\"%1\" could not be started (%2)").arg(copy, child.errorString()));
    }
    // No time limit: a run with a window lasts as long as the user takes, and the default limit of
    // 30 seconds would end the wait too early.
    child.waitForFinished(-1);
    // A crashed copy has no usable exit code and counts as failed.
    const int code = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : int(ExitFailed);
    // A restarted instance (elevated, other language) runs the copy itself
    // and removes it when it ends; otherwise nothing of the copy may stay.
    if (code != ExitElevated && code != ExitLanguage) {
        folder.remove();
    } else {
        folder.setAutoRemove(false);
    }
    ExitProgram(code);
}

void RestartWithParameters(TUninstallSession& session, const QStringList& prefix, bool elevated)
{
    // An elevated restart of a run with "-silent" gets "-alluser -force -silent".
    QStringList arguments = prefix;
    arguments.append(QStringLiteral("-force"));
    arguments.append(session.CommandLine.GetParameterList());
    const QString self = Platform::OwnExecutablePath();
    ShellRun(self, arguments, QString(), elevated ? TShellVerb::RunAs : TShellVerb::Open);
    PauseForStart();
    // When this process is the temporary copy, these two codes tell the waiting parent to leave
    // the copy's folder alone, since the new instance runs from the same file.
    ExitProgram(elevated ? ExitElevated : ExitLanguage);
}

// Comes back only when no restart is needed, and then with false, so the result can be ignored. An
// installation for the current user never asks for more rights.
bool RestartElevatedIfNeeded(TUninstallSession& session)
{
    if (!session.AppInfo.UserInstall && !session.IsAdmin) {
        ConsoleLog(QStringLiteral("(!) Restarting as administrator"));
        RestartWithParameters(session, {QStringLiteral("-alluser")}, true);
    }
    return false;
}

void ProcessCommandLine(TUninstallSession& session, IUninstallerHost& host)
{
    const TCommandLine& line = session.CommandLine;
    const bool console = Tamb::sysconsole::ConsoleCalled();
    // Handled before anything else, so asking for help neither elevates nor uninstalls.
    if (line.HasSwitch(QStringLiteral("help"))) {
        if (console) {
            for (const QString& text : HelpText().split(QLatin1Char('\r'))) {
                Tamb::sysconsole::QuickOutput(text);
            }
            Tamb::sysconsole::Disconnect();
        } else {
            host.ShowMessage(QStringLiteral("Help"), HelpText().replace(QLatin1Char('\r'), QLatin1Char('\n')));
        }
        ExitProgram(ExitSuccess);
    }
    ConsoleLog(QString());
    session.AutoDelete = line.HasSwitch(QStringLiteral("auto-delete")) || line.HasSwitch(QStringLiteral("ad"));
    if (line.HasSwitch(QStringLiteral("auto-close")) || line.HasSwitch(QStringLiteral("closeafterfinish"))) {
        session.CloseAfterFinish = 1;
    }
    enum class TMode { None, Normal, Silent };
    TMode mode = TMode::None;
    if (line.HasSwitch(QStringLiteral("start"))) {
        mode = TMode::Normal;
    }
    // Tested after "-start", so "-silent" wins when both are given.
    if (line.HasSwitch(QStringLiteral("silent"))) {
        mode = TMode::Silent;
    }
    session.AppInfo.RemoveProgramData = !line.HasSwitch(QStringLiteral("keep-app-data"));
    // Has to come before the steps, which would otherwise run without the rights an installation
    // for all users needs. The settings made above are lost in a restart, but the new instance
    // reads them again from the same arguments.
    RestartElevatedIfNeeded(session);
    if (mode == TMode::None) {
        // Without a mode the window opens on page 1 and the user starts the uninstall.
        return;
    }
    if (session.AppInfo.UserInstall && !session.IsAdmin) {
        ConsoleLog(QStringLiteral("(!) User Install Type: ") + BoolText(session.IsAdmin));
    }
    if (mode == TMode::Normal) {
        ConsoleLog(QStringLiteral("(!) Uninstall type: normal"));
        session.InitialPage = 3;
        return;
    }
    ConsoleLog(QStringLiteral("(!) Uninstall type: silent"));
    // The order matters: step 3 reads what step 2 noted about files left behind and is the one
    // that declares success. A failed step does not end the loop.
    for (int step = 1; step <= 3; ++step) {
        DoUninstallStep(session, step);
    }
    if (session.UninstallSucceeded) {
        ConsoleLog(QStringLiteral("(!) Successfully uninstalled!"));
    } else {
        ConsoleLog(QStringLiteral("<!> Error: an error occured"));
        ReportStepErrors(session);
    }
    // A silent run finishes even without "-auto-close".
    session.CloseAfterFinish = 1;
    FinishIfAutoClose(session, host);
}

void FinishIfAutoClose(TUninstallSession& session, IUninstallerHost& host)
{
    if (session.CloseAfterFinish == 1) {
        FinishAndExit(session, host);
    }
}

void FinishAndExit(TUninstallSession& session, IUninstallerHost& host)
{
    session.Finishing = true;
    if (session.AutoDelete) {
        const QString self = Platform::OwnExecutablePath();
        // Started while this process is still alive; the helper gets its pid and waits for it to
        // end before deleting the file.
        ShellRun(self,
                 {QString::fromLatin1(SelfDeleteHelperSwitch), QString::number(QCoreApplication::applicationPid()),
                  self},
                 QFileInfo(self).absolutePath(), TShellVerb::Open);
    }
    // Closing the program before an uninstall has succeeded gives 1 as well.
    session.ExitCode = session.UninstallSucceeded ? ExitSuccess : ExitFailed;
    // When a window was closed the function returns, and the code remains in session.ExitCode.
    if (!host.CloseWindowIfVisible()) {
        ExitProgram(session.ExitCode);
    }
}

// Returns 2 for arguments it does not accept, 1 when the process did not end in time or the file
// could not be deleted, and 0 once the file is gone.
int RunSelfDeleteHelper(const QStringList& arguments)
{
    // Arguments: the switch, the pid to wait for, the file to delete.
    if (arguments.size() != 3) {
        return 2;
    }
    bool numeric = false;
    const qint64 pid = arguments.at(1).toLongLong(&numeric);
    const QString target = arguments.at(2);
    if (!numeric) {
        return 2;
    }
    // Only ever this executable itself: the helper must not become a general
    // "delete a file later" tool.
    const QString self = QFileInfo(Platform::OwnExecutablePath()).canonicalFilePath();
    // Both paths are compared with links resolved. A target that does not exist resolves to an
    // empty path and is turned down too.
    if (self.isEmpty() || QFileInfo(target).canonicalFilePath() != self) {
        return 2;
    }
    // At most 300 waits of 100 ms, about 30 seconds.
    for (int waited = 0; Platform::ProcessExists(pid) && waited < 300; ++waited) {
        QThread::msleep(100);
    }
    // The loop also ends when the time is up, so the process is looked for once more.
    if (Platform::ProcessExists(pid)) {
        return 1;
    }
    if (!QFile::remove(self)) {
        return 1;
    }
    // The private folder a temporary copy ran from goes too, once empty.
    const QFileInfo folder(QFileInfo(self).absolutePath());
    // A file deleted from any folder without the prefix leaves that folder in place. rmdir takes
    // empty folders only, and its failure does not change the result.
    if (folder.fileName().startsWith(kTempFolderPrefix)) {
        QDir().rmdir(folder.absoluteFilePath());
    }
    return 0;
}

} // namespace Uninstaller
