/*
 * Tests registering an application with the desktop: a menu shortcut, a class key in the registry
 * and a notification icon. The fixture redirects the registry to a temporary folder, and a helper
 * supplies a filled-in registration. The tests then register, inspect each trace left behind, and
 * unregister again. The Boolean passed to the registration calls picks the scope: false for the
 * current user, true for all users.
 */
#include "TempRegistry.h"

#include "Tamb/Registry/AppRegistration.h"
#include "Tamb/Registry/ShellFolders.h"
#include "Tamb/Registry/WinRegistry.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {

using Tamb::TAppRegistration;
using Tamb::TAppRegistrationError;

class AppRegistration : public TempRegistry {
protected:
    TAppRegistration Make() const
    {
        TAppRegistration registration;
        registration.SetAppUserModelID(QStringLiteral("Tamberlo.Larkspan"));
        registration.SetAppName(QStringLiteral("Larkspan"));
        registration.SetAppExecutable(QStringLiteral("/opt/larkspan/Larkspan"));
        return registration;
    }

    // Returns the message of a TAppRegistrationError thrown by the work, or a null string if
    // nothing was thrown. Other exception types pass through and fail the test.
    QString MessageOf(const std::function<void()>& work)
    {
        try {
            work();
        } catch (const TAppRegistrationError& error) {
            return error.Message();
        }
        return {};
    }
};

TEST_F(AppRegistration, EmptyIdentifierIsRefused)
{
    TAppRegistration registration;
    // A default-constructed registration has no identifier, so even removal is refused. The query
    // below still answers false instead of throwing.
    EXPECT_EQ(MessageOf([&] { registration.UnRegisterApp(false); }), QStringLiteral("App User Model ID is empty."));
    EXPECT_FALSE(registration.RegisteredAny());
}

TEST_F(AppRegistration, UnregisterRemovesShortcutClassAndIcon)
{
    const QString icon = Scratch() + QStringLiteral("/icon.ico");
    QFile out(icon);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("icon");
    out.close();

    TAppRegistration registration = Make();
    registration.SetAppIconPath(icon);
    registration.RegisterApp(false);
    const QString shortcut = registration.ShortcutPath(false);
    EXPECT_EQ(shortcut, Tamb::GetUserShellFolder(QStringLiteral("Programs")) + QStringLiteral("/Larkspan.desktop"));
    EXPECT_TRUE(QFileInfo::exists(shortcut));
    EXPECT_TRUE(Tamb::TWinRegistry().KeyExists(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\AppUserModelId\\Tamberlo.Larkspan")));
    EXPECT_TRUE(QFileInfo::exists(registration.NotificationIconPath()));
    EXPECT_TRUE(registration.Registered(false));
    // Registering for the current user must not show up in the all-users scope.
    EXPECT_FALSE(registration.Registered(true));

    registration.UnRegisterApp(false);
    EXPECT_FALSE(QFileInfo::exists(shortcut));
    EXPECT_FALSE(Tamb::TWinRegistry().KeyExists(registration.RegistryClassKey(false)));
    EXPECT_FALSE(QFileInfo::exists(registration.NotificationIconPath()));
    EXPECT_FALSE(registration.RegisteredAny());
    EXPECT_TRUE(QFileInfo::exists(icon)) << "the source icon is not the registration's";

    registration.UnRegisterApp(false); // nothing left: no error
}

TEST_F(AppRegistration, UnRegisterAllTouchesOnlyExistingScopes)
{
    TAppRegistration registration = Make();
    // With the Start menu part off, the class key alone decides whether this scope counts as
    // registered.
    registration.SetOption(Tamb::TRegistrationOption::StartMenu, false);
    // An all-users class key only (the common menu folder is the system's).
    Tamb::TWinRegistry().CreateKey(registration.RegistryClassKey(true));
    EXPECT_TRUE(registration.Registered(true));
    registration.UnRegisterAll();
    EXPECT_FALSE(registration.RegisteredAny());
}

TEST_F(AppRegistration, ShortcutNameFallsBackToTheExecutable)
{
    TAppRegistration registration = Make();
    registration.SetAppName(QString());
    // With an empty name the shortcut takes the file name of the executable:
    // /opt/larkspan/Larkspan gives Larkspan.desktop.
    EXPECT_TRUE(registration.ShortcutPath(false).endsWith(QStringLiteral("/Larkspan.desktop")));
    registration.SetAppUserModelID(QStringLiteral("../../evil"));
    // Slashes in the identifier become underscores while dots stay, so ../../evil turns into the
    // single file name .._.._evil.ico and cannot climb out of the icon folder.
    EXPECT_TRUE(QFileInfo(registration.NotificationIconPath()).fileName() == QStringLiteral(".._.._evil.ico"));
}

} // namespace
