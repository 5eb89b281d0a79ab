/*
 * Checks the command that restarts the uninstaller with administrator rights, and the switch to
 * the running account's own folders. ElevatedCommand is examined as a plain list of words, so
 * nothing is started for that. The folder test rewrites environment variables that belong to the
 * whole test process, so it has to put them back for the tests after it.
 */
#include "platform/KnownFolders.h"
#include "platform/Launcher.h"
#include "platform/RegistryStore.h"

#include <optional>
#include <utility>

#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

TEST(Launcher, ElevatedStartIsAnArgumentVectorThroughPkexec)
{
    qputenv("DISPLAY", ":42");
    const QStringList arguments{QStringLiteral("-alluser"), QStringLiteral("-force"), QStringLiteral("a b; rm -rf x"),
                                QStringLiteral("$(id)")};
    const QStringList command = Platform::ElevatedCommand(QStringLiteral("/opt/x/TamberloUninstaller"), arguments);
    // Two leading words plus the program and its four arguments make seven. With fewer, the at()
    // and mid(size - 5) calls below would read outside the list or overlap the front part.
    ASSERT_GE(command.size(), 7);
    EXPECT_EQ(command.at(0), QStringLiteral("pkexec"));
    EXPECT_EQ(command.at(1), QStringLiteral("/usr/bin/env"));
    EXPECT_TRUE(command.contains(QStringLiteral("DISPLAY=:42")));
    // The program and its arguments come last, each one whole and unchanged.
    EXPECT_EQ(command.mid(command.size() - 5),
              QStringList{QStringLiteral("/opt/x/TamberloUninstaller")} + arguments);
    // The program name follows env, which takes leading words containing "=" as variable
    // assignments. "/opt/A=B/..." would be read as a variable and not run, so the start must be
    // refused.
    EXPECT_FALSE(Platform::StartElevated(QStringLiteral("/opt/A=B/TamberloUninstaller"), {}));
}

TEST(Launcher, TheElevatedRunGetsNoFoldersOrStoreOfTheCaller)
{
    const char* const steering[] = {"TAMBERLO_REGISTRY_ROOT", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                    "XDG_STATE_HOME", "XDG_CACHE_HOME", "TMPDIR", "XDG_DESKTOP_DIR"};
    // An empty optional marks a variable that was not set, which differs from one set to an empty
    // text and is restored by unsetting it.
    QList<std::pair<const char*, std::optional<QByteArray>>> saved;
    for (const char* name : steering) {
        saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        qputenv(name, "/home/caller/steered");
    }
    const QStringList command = Platform::ElevatedCommand(QStringLiteral("/opt/x/TamberloUninstaller"), {});
    for (const QString& part : command) {
        EXPECT_FALSE(part.contains(QStringLiteral("steered"))) << part.toStdString();
    }
    // The elevated run drops whatever still reached it and takes its own
    // account's folders.
    Platform::UseOwnAccountFolders();
    EXPECT_EQ(Platform::RegistryHiveFolder(Platform::TRegistryHive::LocalMachine),
              QStringLiteral("/var/lib/tamberlo-registry"));
    EXPECT_FALSE(Platform::RegistryHiveFolder(Platform::TRegistryHive::CurrentUser).contains(QStringLiteral("steered")));
    EXPECT_FALSE(Platform::KnownFolderPath(Platform::TKnownFolder::Temp).contains(QStringLiteral("steered")));
    const passwd* account = ::getpwuid(::geteuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(qgetenv("HOME"), QByteArray(account->pw_dir));
    // Back to the test's isolated folders for the tests that follow.
    for (const auto& [name, value] : saved) {
        if (value) {
            qputenv(name, *value);
        } else {
            qunsetenv(name);
        }
    }
}

TEST(Launcher, OwnExecutableIsThisTest)
{
    EXPECT_TRUE(Platform::OwnExecutablePath().endsWith(QStringLiteral("/test_uninstaller_core")));
}

} // namespace
