/*
 * Performs the uninstall in three numbered steps: shortcuts, then files, then the registry key.
 * The steps pass information on through the session alone. Errors are collected there instead of
 * ending the run, and files left on disk make the last step keep the key. Success is set at the
 * end of step 3 only, so the steps have to run in the order 1, 2, 3.
 */
#include "uninstaller/UninstallSteps.h"

#include "uninstaller/FolderRemoval.h"
#include "uninstaller/InstallRecord.h"
#include "uninstaller/InstallerShared.h"

#include "platform/RegistryStore.h"

#include "Tamb/Registry/AppRegistration.h"
#include "Tamb/Registry/ShellFolders.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

namespace Uninstaller {
namespace {

// Nothing in the steps clears the flag again, so a single failure rules out success for the whole
// run.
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
    // exists() follows links and reports a dangling one as missing; the second test makes sure
    // such a link is still deleted.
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
    // With an AppModelID the menu shortcut is not deleted here, and the unregistering below runs
    // instead.
    if (info.AppModelID.isEmpty()) {
        DeleteShortcut(session, info.UserInstall ? Tamb::GetUserShellFolder(QStringLiteral("Programs"))
                                                 : Tamb::GetCommonShellFolder(QStringLiteral("Common Programs")));
    }
    DeleteShortcut(session, info.UserInstall ? Tamb::GetUserShellFolder(QStringLiteral("Desktop"))
                                             : Tamb::GetCommonShellFolder(QStringLiteral("Common Desktop")));
    if (!info.AppModelID.isEmpty() && info.AppModelUninstallUnregister) {
        // An exception is noted as an error, so the desktop and file work of the run does not
        // depend on the unregistering.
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

// Returns whether nothing stayed behind.
bool Settle(TUninstallSession& session, const TFolderRemoval::TOutcome& outcome)
{
    // Any other result lets the uninstall go on.
    if (outcome.Result == TFolderRemoval::TResult::Refused || outcome.Result == TFolderRemoval::TResult::Failed) {
        Fail(session, outcome.Message);
        session.KeepRegistration = true;
        return false;
    }
    return true;
}

void DeleteFiles(TUninstallSession& session)
{
    TAppInfo& info = session.AppInfo;
    // The paths come from the registration and the environment: a damaged
    // or planted value must not make the uninstaller delete what is not the
    // installation. The data folder's parent holds other products' settings.
    const TFolderRemoval removal = TFolderRemoval::ForInstallations(info.AppDataPath);
    // A name that was changed on its way into the key names another folder
    // (or none, which would pass for a folder already removed).
    const QString nameProblem = PathTextProblem(info.InstallPath);
    if (!nameProblem.isEmpty()) {
        // Goes through Settle like a real refusal, so the key is kept and the run counts as
        // failed.
        Settle(session, {TFolderRemoval::TResult::Refused,
                         QStringLiteral("Refusing to delete \"%1\": %2, so it cannot name the installation folder.")
                             .arg(info.InstallPath, nameProblem)});
        return;
    }
    // Handed to the removal to register an id for this installation; an empty return means
    // success, otherwise it is the error text. The session takes the id after the registry has, so
    // a failed write leaves the old one in both.
    const auto adopt = [&info](const QString& id) -> QString {
        try {
            WriteInstallId(info.RegistryHIVE, info.RegistryRecord, id);
        } catch (const Platform::TRegistryError& error) {
            return error.Message();
        }
        info.InstallId = id;
        return {};
    };
    if (!Settle(session, removal.RemoveInstallation(info.InstallPath, info.InstallId, adopt))) {
        return; // the data belongs to the installation that stays
    }
    if (info.RemoveProgramData) {
        // A failure here keeps the key as well, although the installation is already gone, so that
        // a later run can still find the product and try the data again.
        Settle(session, removal.Remove(info.AppDataPath));
    }
}

void RemoveRecords(TUninstallSession& session)
{
    // Leaves UninstallSucceeded false, so the run ends with 1.
    if (session.KeepRegistration) {
        return;
    }
    try {
        RemoveUninstallRecord(session.AppInfo.RegistryHIVE, session.AppInfo.RegistryRecord);
    } catch (const std::exception& error) {
        Fail(session, QString::fromUtf8(error.what()));
    }
    // The key is deleted even after a lesser error: if just a shortcut could not be removed, the
    // product is no longer listed, yet the run is reported as failed.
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
    // The lookup writes on a match only, so without this the process of an earlier call would
    // remain in the session.
    session.RunningProcess = TProcess{};
    return FindProcessByModule(session.AppInfo.ExeOfPath, session.RunningProcess);
}

} // namespace Uninstaller
