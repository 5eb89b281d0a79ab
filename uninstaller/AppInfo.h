#pragma once

#include <QString>

namespace Uninstaller {

// Everything the uninstall removes, collected once at start.
struct TAppInfo {
    QString AppName;      // product name; also the shortcut file name and the key name
    QString InstallPath;  // installation folder
    QString AppDataPath;  // per-user settings and data folder
    QString ExeLocation;  // full path of the application's executable
    bool CanBeRun = false; // the application may be running and must be checked for
    QString ExeOfPath;    // executable name looked for among the running processes
    QString AppModelID;   // app-model registration id; empty for this product
    bool AppModelUninstallUnregister = false;
    bool UserInstall = false; // installed for the current user only
    QString RegistryRecord;   // Uninstall key path without hive
    QString RegistryHIVE;     // hive name of that key
    bool RemoveProgramData = false; // delete AppDataPath too
    QString InstallId;        // id of the installation's record, from the key; empty for older installations
};

} // namespace Uninstaller
