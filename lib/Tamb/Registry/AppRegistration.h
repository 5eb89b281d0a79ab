#pragma once

#include <QString>

#include <stdexcept>

namespace Tamb {

// A failure of registering or unregistering an application; carries the
// user-facing message.
class TAppRegistrationError : public std::runtime_error {
public:
    explicit TAppRegistrationError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& Message() const noexcept { return m_message; }

private:
    QString m_message;
};

enum class TWinBoolean {
    WinDefault,
    WinFalse,
    WinTrue,
};

enum class TRegistrationOption {
    StartMenu = 0x1,
    Registry = 0x2,
};

// An application's registration by its app-model identifier: a Start-menu
// shortcut (a .desktop file in the applications folder here), a registry
// class key "<hive>\Software\Classes\AppUserModelId\<identifier>" and a
// notification icon. Global selects the all-users scope (HKEY_LOCAL_MACHINE
// and the common folders), otherwise the current user's.
class TAppRegistration {
public:
    TAppRegistration();
    virtual ~TAppRegistration() = default;

    QString AppUserModelID() const { return m_appUserModelID; }
    void SetAppUserModelID(const QString& value) { m_appUserModelID = value; }
    QString AppName() const { return m_appName; }
    void SetAppName(const QString& value) { m_appName = value; }
    bool WantsAppIconPath() const { return m_wantsAppIconPath; }
    void SetWantsAppIconPath(bool value) { m_wantsAppIconPath = value; }
    QString AppIconPath() const { return m_appIconPath; }
    void SetAppIconPath(const QString& value) { m_appIconPath = value; }
    QString AppDescription() const { return m_appDescription; }
    void SetAppDescription(const QString& value) { m_appDescription = value; }
    QString AppLaunchArguments() const { return m_appLaunchArguments; }
    void SetAppLaunchArguments(const QString& value) { m_appLaunchArguments = value; }
    QString AppExecutable() const { return m_appExecutable; }
    void SetAppExecutable(const QString& value) { m_appExecutable = value; }
    TWinBoolean AppShowInSettings() const { return m_appShowInSettings; }
    void SetAppShowInSettings(TWinBoolean value) { m_appShowInSettings = value; }
    // Which parts RegisterApp writes; both at creation.
    bool HasOption(TRegistrationOption option) const;
    void SetOption(TRegistrationOption option, bool on);

    // Writes the shortcut, the registry class and the icon for the scope.
    // Throws TAppRegistrationError.
    void RegisterApp(bool Global);
    // Removes them: "App User Model ID is empty." for an empty identifier,
    // "Failed to unregister application in start menu." when the shortcut
    // cannot be deleted, "Could not delete registry class." when the class key
    // remains. A part that is missing is no error.
    void UnRegisterApp(bool Global);
    // Unregisters the current user's registration, then the all-users one,
    // each only when it exists.
    void UnRegisterAll();
    // Whether the shortcut or the registry class exists for the scope.
    bool Registered(bool Global) const;
    bool RegisteredAny() const;

    // Where the parts of a registration live, for the scope.
    QString ShortcutPath(bool Global) const;
    QString RegistryClassKey(bool Global) const;
    QString NotificationIconPath() const;

private:
    QString m_appUserModelID;
    QString m_appName;
    bool m_wantsAppIconPath = true;
    QString m_appIconPath;
    QString m_appDescription;
    QString m_appLaunchArguments;
    QString m_appExecutable;
    TWinBoolean m_appShowInSettings = TWinBoolean::WinDefault;
    int m_regOptions = int(TRegistrationOption::StartMenu) | int(TRegistrationOption::Registry);
};

// The registration of the running program: its executable and icon.
class TCurrentAppRegistration final : public TAppRegistration {
public:
    TCurrentAppRegistration();
};

} // namespace Tamb
