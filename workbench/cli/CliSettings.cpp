#include "cli/CliSettings.h"

#include "discovery/UPnPSettings.h"
#include "shell/SettingsStore.h"

#include "Tamb/IniFiles/IniFile.h"
#include "platform/KnownFolders.h"

#include <QFileInfo>

#include <exception>

namespace Larkspan::Cli {

bool LoadCliSettings(const QString& configFile, TCliSettings& settings, QString& error)
{
    QString path = configFile;
    if (path.isEmpty()) {
        // The folder is not made here: a missing one means default settings.
        const QString folder =
            Platform::GetAppDataFolder(Platform::MakerFolderName(), QStringLiteral("Larkspan"), 1, false);
        path = TSettingsStore(folder).ConfigPath();
    } else if (!QFileInfo(path).isFile()) {
        error = QStringLiteral("Cannot read settings file \"%1\": no such file.").arg(path);
        return false;
    }
    try {
        const Tamb::TIniFile ini = Tamb::TIniFile::Load(path);
        TSettingsStore::ReadConfig(ini, settings.app);
        settings.upnpTimeout = UPnPTimeout(ini);
    } catch (const std::exception& failure) {
        error = QStringLiteral("Cannot read settings file \"%1\": %2").arg(path, QString::fromUtf8(failure.what()));
        return false;
    }
    return true;
}

} // namespace Larkspan::Cli
