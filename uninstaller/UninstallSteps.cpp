#include "uninstaller/UninstallSteps.h"

#include "uninstaller/FolderRemoval.h"
#include "uninstaller/InstallerShared.h"

#include "Tamb/Registry/AppRegistration.h"
#include "Tamb/Registry/ShellFolders.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

namespace Uninstaller {
namespace {

void Fail(TUninstallSession& session, const QString& message)
{
    session.UninstallFailed = true;
    session.StepErrors.append(message);
}

// Removes the application's shortcut in `folder`; a missing one is fine.
void DeleteShortcut(TUninstallSession& session, const QString& folder)
{
    if (folder.isEmpty()) {
        return;
    }
    const QString file = Tamb::ShortcutFilePath(folder, session.AppInfo.AppName);
    const QFileInfo info(file);
    if (!info.exists() && !info.isSymLink()) {
        return;
    }
    QFile shortcut(file);
    if (!shortcut.remove()) {
        Fail(session, QStringLiteral("Could not delete the shortcut \"%1\": %2").arg(file, shortcut.errorString()));
    }
}

void RemoveShortcuts(TUninstallSession& session)
{
    const TAppInfo& info = session.AppInfo;
    if (info.AppModelID.isEmpty()) {
        DeleteShortcut(session, info.UserInstall ? Tamb::GetUserShellFolder(QStringLiteral("Programs"))
                                                 : Tamb::GetCommonShellFolder(QStringLiteral("Common Programs")));
    }
    DeleteShortcut(session, info.UserInstall ? Tamb::GetUserShellFolder(QStringLiteral("Desktop"))
                                             : Tamb::GetCommonShellFolder(QStringLiteral("Common Desktop")));
    if (!info.AppModelID.isEmpty() && info.AppModelUninstallUnregister) {
        try {
            Tamb::TAppRegistration registration;
            registration.SetAppUserModelID(info.AppModelID);
            registration.SetAppName(info.AppName);
            if (info.UserInstall) {
                registration.UnRegisterApp(false);
            } else {
                registration.UnRegisterAll();
            }
        } catch (const std::exception& error) {
            Fail(session, QString::fromUtf8(error.what()));
        }
    }
}

void DeleteFolder(TUninstallSession& session, const QString& path)
{
    QString error;
    if (TFolderRemoval::DeleteFolderTree(path, &error) == TFolderRemoval::TResult::Refused) {
        Fail(session, error);
    }
}

void DeleteFiles(TUninstallSession& session)
{
    const TAppInfo& info = session.AppInfo;
    // The path comes from the registration; a damaged one must not make the
    // uninstaller delete something that is not the installation.
    const QString refusal = TFolderRemoval::RefusalReason(info.InstallPath);
    if (!refusal.isEmpty()) {
        Fail(session, refusal);
    } else if (QFileInfo(info.InstallPath).isDir() || QFileInfo(info.InstallPath).isSymLink()) {
        DeleteFolder(session, info.InstallPath);
    }
    if (info.RemoveProgramData && QFileInfo(info.AppDataPath).isDir()) {
        DeleteFolder(session, info.AppDataPath);
    }
}

void RemoveRecords(TUninstallSession& session)
{
    try {
        RemoveUninstallRecord(session.AppInfo.RegistryHIVE, session.AppInfo.RegistryRecord);
    } catch (const std::exception& error) {
        Fail(session, QString::fromUtf8(error.what()));
    }
    if (!session.UninstallFailed) {
        session.UninstallSucceeded = true;
    }
}

} // namespace

void DoUninstallStep(TUninstallSession& session, int step)
{
    switch (step) {
    case 1:
        RemoveShortcuts(session);
        break;
    case 2:
        DeleteFiles(session);
        break;
    case 3:
        RemoveRecords(session);
        break;
    default:
        break;
    }
}

bool IsProgramRunning(TUninstallSession& session)
{
    if (!session.AppInfo.CanBeRun) {
        return false;
    }
    session.RunningProcess = TProcess{};
    return FindProcessByModule(session.AppInfo.ExeOfPath, session.RunningProcess);
}

} // namespace Uninstaller
