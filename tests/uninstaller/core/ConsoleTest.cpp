/*
 * Checks which executable names count as command shells, and that the parent process of the test
 * can be named.
 */
#include "Tamb/Console/Console.h"

#include <gtest/gtest.h>

namespace {

TEST(Console, CommandShellsAreRecognisedByExecutableName)
{
    for (const char* name : {"sh", "bash", "dash", "zsh", "ksh", "fish", "BASH"}) {
        EXPECT_TRUE(Tamb::sysconsole::IsCommandShell(QString::fromLatin1(name))) << name;
    }
    // The whole name has to match: "bash5" and "shx" merely begin like a shell, and a full path
    // such as "/bin/sh" is not reduced to its last part.
    for (const char* name : {"", "ctest", "systemd", "bash5", "shx", "python3", "/bin/sh"}) {
        EXPECT_FALSE(Tamb::sysconsole::IsCommandShell(QString::fromLatin1(name))) << name;
    }
}

TEST(Console, ParentProcessNameIsTheParentsExecutable)
{
    // Whoever started the test, its name is readable and not ours.
    EXPECT_FALSE(Tamb::sysconsole::GetParentProcessName().isEmpty());
    EXPECT_NE(Tamb::sysconsole::GetParentProcessName(), QStringLiteral("test_uninstaller_core"));
}

} // namespace
