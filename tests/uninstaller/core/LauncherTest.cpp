#include "platform/Launcher.h"

#include <gtest/gtest.h>

namespace {

TEST(Launcher, ElevatedStartIsAnArgumentVectorThroughPkexec)
{
    qputenv("DISPLAY", ":42");
    const QStringList arguments{QStringLiteral("-alluser"), QStringLiteral("-force"), QStringLiteral("a b; rm -rf x"),
                                QStringLiteral("$(id)")};
    const QStringList command = Platform::ElevatedCommand(QStringLiteral("/opt/x/TamberloUninstaller"), arguments);
    ASSERT_GE(command.size(), 7);
    EXPECT_EQ(command.at(0), QStringLiteral("pkexec"));
    EXPECT_EQ(command.at(1), QStringLiteral("/usr/bin/env"));
    EXPECT_TRUE(command.contains(QStringLiteral("DISPLAY=:42")));
    // The program and its arguments come last, each one whole and unchanged.
    EXPECT_EQ(command.mid(command.size() - 5),
              QStringList{QStringLiteral("/opt/x/TamberloUninstaller")} + arguments);
    EXPECT_FALSE(Platform::StartElevated(QStringLiteral("/opt/A=B/TamberloUninstaller"), {}));
}

TEST(Launcher, OwnExecutableIsThisTest)
{
    EXPECT_TRUE(Platform::OwnExecutablePath().endsWith(QStringLiteral("/test_uninstaller_core")));
}

} // namespace
