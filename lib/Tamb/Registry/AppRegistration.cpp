#include "Tamb/Registry/AppRegistration.h"

#include "Tamb/Registry/ShellFolders.h"
#include "Tamb/Registry/WinRegistry.h"
#include "platform/DesktopEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace Tamb {
namespace {

// The identifier becomes part of a file name: nothing in it may leave the folder.
QString FileNameSafe(QString name)
{
    for (QChar& c : name) {
        if (c.isNull() || QStringLiteral("|<>\\?\":*/").contains(c)) {
            c = QLatin1Char('_');
        }
    }
    return name;
}

} // namespace

TAppRegistration::TAppRegistration() = default;

bool TAppRegistration::HasOption(TRegistrationOption option) const
{
    return (m_regOptions & int(option)) != 0;
}

void TAppRegistration::SetOption(TRegistrationOption option, bool on)
{
    if (on) {
        m_regOptions |= int(option);
    } else {
        m_regOptions &= ~int(option);
    }
}

QString TAppRegistration::ShortcutPath(bool Global) const
{
    const QString folder = Global ? GetCommonShellFolder(QStringLiteral("Common Programs"))
                                  : GetUserShellFolder(QStringLiteral("Programs"));
    const QString name = m_appName.isEmpty() ? QFileInfo(m_appExecutable).fileName() : m_appName;
    return ShortcutFilePath(folder, name);
}

QString TAppRegistration::RegistryClassKey(bool Global) const
{
    return (Global ? QStringLiteral("HKEY_LOCAL_MACHINE") : QStringLiteral("HKEY_CURRENT_USER")) +
        QStringLiteral("\\Software\\Classes\\AppUserModelId\\") + m_appUserModelID;
}

QString TAppRegistration::NotificationIconPath() const
{
    return ExpandPath(QStringLiteral("%localappdata%")) + QStringLiteral("/tamberlo-notifications/") +
        FileNameSafe(m_appUserModelID) + QStringLiteral(".ico");
}

void TAppRegistration::RegisterApp(bool Global)
{
    if (m_appUserModelID.isEmpty()) {
        throw TAppRegistrationError(QStringLiteral("App User Model ID is empty."));
    }
    const QString icon = m_wantsAppIconPath ? m_appIconPath : QString();
    if (HasOption(TRegistrationOption::StartMenu)) {
        Platform::TDesktopEntry entry;
        entry.Name = m_appName.isEmpty() ? QFileInfo(m_appExecutable).fileName() : m_appName;
        entry.Program = m_appExecutable;
        entry.Arguments = QProcess::splitCommand(m_appLaunchArguments);
        entry.Icon = icon;
        entry.Comment = m_appDescription;
        if (!Platform::WriteDesktopEntry(ShortcutPath(Global), entry)) {
            throw TAppRegistrationError(QStringLiteral("Failed to register application in start menu."));
        }
    }
    if (HasOption(TRegistrationOption::Registry)) {
        TWinRegistry registry;
        const QString key = RegistryClassKey(Global);
        bool written = registry.CreateKey(key) && registry.WriteValue(key, QStringLiteral("DisplayName"), m_appName);
        if (written && !icon.isEmpty()) {
            written = registry.WriteValue(key, QStringLiteral("IconUri"), icon);
        }
        if (written && m_appShowInSettings != TWinBoolean::WinDefault) {
            written = registry.WriteValue(key, QStringLiteral("ShowInSettings"),
                                          m_appShowInSettings == TWinBoolean::WinTrue);
        }
        if (!written) {
            throw TAppRegistrationError(QStringLiteral("Could not create registry class."));
        }
    }
    if (!icon.isEmpty() && QFileInfo::exists(icon)) {
        const QString target = NotificationIconPath();
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        QFile::copy(icon, target); // only a nicety for notifications
    }
}

void TAppRegistration::UnRegisterApp(bool Global)
{
    if (m_appUserModelID.isEmpty()) {
        throw TAppRegistrationError(QStringLiteral("App User Model ID is empty."));
    }
    const QString shortcut = ShortcutPath(Global);
    if (QFileInfo(shortcut).isFile() || QFileInfo(shortcut).isSymLink()) {
        if (!QFile::remove(shortcut)) {
            throw TAppRegistrationError(QStringLiteral("Failed to unregister application in start menu."));
        }
    }
    TWinRegistry registry;
    const QString key = RegistryClassKey(Global);
    if (registry.KeyExists(key)) {
        registry.DeleteKey(key);
        if (registry.KeyExists(key)) {
            throw TAppRegistrationError(QStringLiteral("Could not delete registry class."));
        }
    }
    const QString icon = NotificationIconPath();
    if (QFileInfo(icon).isFile()) {
        QFile::remove(icon);
    }
}

void TAppRegistration::UnRegisterAll()
{
    if (Registered(false)) {
        UnRegisterApp(false);
    }
    if (Registered(true)) {
        UnRegisterApp(true);
    }
}

bool TAppRegistration::Registered(bool Global) const
{
    if (m_appUserModelID.isEmpty()) {
        return false;
    }
    return QFileInfo::exists(ShortcutPath(Global)) || TWinRegistry().KeyExists(RegistryClassKey(Global));
}

bool TAppRegistration::RegisteredAny() const
{
    return Registered(false) || Registered(true);
}

TCurrentAppRegistration::TCurrentAppRegistration()
{
    SetAppExecutable(QCoreApplication::applicationFilePath());
    SetAppName(QCoreApplication::applicationName());
    SetAppUserModelID(QCoreApplication::applicationName());
}

} // namespace Tamb
