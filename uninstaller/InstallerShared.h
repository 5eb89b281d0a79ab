#pragma once

#include "Tamb/Version/Version.h"

#include <QString>

namespace Uninstaller {

// Where to look for an installation (argument) or where it was found (result).
enum class TInstallSupport {
    Both,
    AllUser,
    ThisUser,
};

// The installation found in the list of installed programs.
struct TPreviousInstall {
    bool Exists = false;
    QString InstallPath;                             // "InstallLocation"; empty when absent
    TInstallSupport Kind = TInstallSupport::Both;    // the hive of the last key looked at
    Tamb::TVersion Version;                          // "DisplayVersion"; empty when absent or not a version
    QString InstallId;                               // the installation record's id; empty for older installations
};

// The product's key under the Uninstall key, without and with its hive.
struct TUninstallRegistryRecord {
    QString RegistryRecord; // "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\<name>"
    QString RegistryHIVE;   // "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE"
};

// "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall"
QString UninstallKeyPath();

TUninstallRegistryRecord GetUninstallRegistryRecord(const QString& AppName, bool UserInstall);

// Looks for the product's key: with Both, the current user's hive first.
// Kind is ThisUser when found under HKEY_CURRENT_USER, AllUser otherwise (also
// when not found). A "DisplayVersion" that is not a version gives the empty
// version; a value of another type looks absent. Throws
// Platform::TRegistryError (naming the store file) when a hive store that
// has to be looked at cannot be read.
TPreviousInstall GetPreviousInstall(const QString& AppName, TInstallSupport Support);

// Deletes the key RegistryRecord (with everything in it) from the hive named
// RegistryHIVE (HKEY_CURRENT_USER when the name is unknown). A missing key is
// no error. Throws Platform::TRegistryError when the store cannot be read or
// the key cannot be deleted (for instance for lack of rights).
void RemoveUninstallRecord(const QString& RegistryHIVE, const QString& RegistryRecord);
void RemoveUninstallRecord(const TUninstallRegistryRecord& Record);

// Stores the installation record's id in the key (which must exist). Throws
// Platform::TRegistryError.
void WriteInstallId(const QString& RegistryHIVE, const QString& RegistryRecord, const QString& id);

// The per-user data folder of the workbench ("%APPDATA%\Tamberlo Software\Larkspan" expanded).
QString AppDataFolderPath();

} // namespace Uninstaller
