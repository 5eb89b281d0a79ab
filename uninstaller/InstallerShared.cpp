#include "uninstaller/InstallerShared.h"

#include "uninstaller/InstallRecord.h"

#include "Tamb/Registry/ShellFolders.h"
#include "Tamb/Registry/WinRegistry.h"

namespace Uninstaller {
namespace {

const QLatin1Char kSep('\\');

} // namespace

QString UninstallKeyPath()
{
    return QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
}

TUninstallRegistryRecord GetUninstallRegistryRecord(const QString& AppName, bool UserInstall)
{
    return {UninstallKeyPath() + kSep + AppName,
            UserInstall ? QStringLiteral("HKEY_CURRENT_USER") : QStringLiteral("HKEY_LOCAL_MACHINE")};
}

TPreviousInstall GetPreviousInstall(const QString& AppName, TInstallSupport Support)
{
    TPreviousInstall result;
    Tamb::TWinRegistry registry;
    // A store that cannot be read says nothing about the installation: it
    // must neither read as "not installed" nor send the lookup on to the
    // other hive, whose installation is not the one the user has.
    registry.SetSilenceErrors(false);
    QString key;
    if (!result.Exists && Support != TInstallSupport::AllUser) {
        key = QStringLiteral("HKEY_CURRENT_USER\\") + UninstallKeyPath() + kSep + AppName;
        result.Exists = registry.KeyExists(key);
        result.Kind = TInstallSupport::ThisUser;
    }
    if (!result.Exists && Support != TInstallSupport::ThisUser) {
        key = QStringLiteral("HKEY_LOCAL_MACHINE\\") + UninstallKeyPath() + kSep + AppName;
        result.Exists = registry.KeyExists(key);
        result.Kind = TInstallSupport::AllUser;
    }
    registry.SetSilenceErrors(true);
    const QString location = QStringLiteral("InstallLocation");
    if (registry.GetValueExists(key, location)) {
        result.InstallPath = registry.GetStringValue(key, location);
    }
    const QString version = QStringLiteral("DisplayVersion");
    if (registry.GetValueExists(key, version)) {
        // A damaged version must not keep the uninstaller from starting: it
        // only serves for display, so an unreadable one counts as unknown.
        result.Version = Tamb::TVersion::TryCreate(registry.GetStringValue(key, version)).value_or(Tamb::TVersion());
    }
    if (registry.GetValueExists(key, InstallIdValueName())) {
        result.InstallId = registry.GetStringValue(key, InstallIdValueName());
    }
    return result;
}

void RemoveUninstallRecord(const QString& RegistryHIVE, const QString& RegistryRecord)
{
    const Platform::TRegistryHive hive = Tamb::TWinRegistry::StringToHive(RegistryHIVE, Platform::TRegistryHive::CurrentUser);
    Platform::TRegistryStore store(hive);
    if (!store.KeyExists(RegistryRecord)) {
        return;
    }
    // A key left behind would list the product as installed although it is
    // gone, so a refused deletion is reported instead of passed over.
    store.DeleteKey(RegistryRecord);
    if (store.KeyExists(RegistryRecord)) {
        throw Platform::TRegistryError(
            QStringLiteral("The registry key \"%1\\%2\" could not be deleted.").arg(RegistryHIVE, RegistryRecord));
    }
}

void RemoveUninstallRecord(const TUninstallRegistryRecord& Record)
{
    RemoveUninstallRecord(Record.RegistryHIVE, Record.RegistryRecord);
}

void WriteInstallId(const QString& RegistryHIVE, const QString& RegistryRecord, const QString& id)
{
    const Platform::TRegistryHive hive = Tamb::TWinRegistry::StringToHive(RegistryHIVE, Platform::TRegistryHive::CurrentUser);
    Platform::TRegistryStore(hive).WriteValue(RegistryRecord, InstallIdValueName(), Platform::TRegistryValue::String(id));
}

QString AppDataFolderPath()
{
    return Tamb::ExpandPath(QStringLiteral("%APPDATA%\\Tamberlo Software\\Larkspan"));
}

} // namespace Uninstaller
