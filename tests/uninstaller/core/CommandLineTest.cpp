/*
 * Checks how TCommandLine finds switches, reads their values and hands parameters back, using
 * argument lists made in the tests. Positions count from 1, a missing switch is -1 and a missing
 * value is an empty string. A leading slash comes back as a dash, whichever method returns the
 * argument. The last test compares the arguments read from the platform with those of the running
 * application object.
 */
#include "uninstaller/CommandLine.h"

#include "platform/Processes.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using Uninstaller::TCommandLine;

namespace {

TEST(CommandLine, FindsSwitchesWrittenWithDashOrSlashInAnyCase)
{
    struct Case {
        QStringList arguments;
        QString name;
        int index;
    };
    // The first match wins, so "-ad" before "-AD" gives 1. A lone dash or slash is no switch, not
    // even for an empty name, and the name must match in full after exactly one dash, which rules
    // out "--start" and "-starts".
    const Case cases[] = {
        {{QStringLiteral("-start")}, QStringLiteral("start"), 1},
        {{QStringLiteral("/START")}, QStringLiteral("start"), 1},
        {{QStringLiteral("x"), QStringLiteral("/Keep-App-Data")}, QStringLiteral("keep-app-data"), 2},
        {{QStringLiteral("-")}, QStringLiteral(""), -1},
        {{QStringLiteral("/")}, QStringLiteral(""), -1},
        {{QStringLiteral("start")}, QStringLiteral("start"), -1},
        {{QStringLiteral("--start")}, QStringLiteral("start"), -1},
        {{QStringLiteral("-starts")}, QStringLiteral("start"), -1},
        {{QStringLiteral("-ad"), QStringLiteral("-AD")}, QStringLiteral("ad"), 1},
        {{}, QStringLiteral("help"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const TCommandLine line(c.arguments);
        EXPECT_EQ(line.FindSwitch(c.name), c.index);
        EXPECT_EQ(line.HasSwitch(c.name), c.index != -1);
    }
}

TEST(CommandLine, SwitchValueIsTheNextArgument)
{
    const TCommandLine line({QStringLiteral("-silent"), QStringLiteral("/language"), QStringLiteral("/de")});
    // The value gets the same slash treatment as any parameter, so "/de" is returned as "-de", and
    // it is taken although it looks like a switch itself.
    EXPECT_EQ(line.GetSwitchValue(QStringLiteral("language")), QStringLiteral("-de"));
    const TCommandLine last({QStringLiteral("-language")});
    EXPECT_EQ(last.GetSwitchValue(QStringLiteral("language")), QString());
}

TEST(CommandLine, GetParameterIsOneBasedAndTurnsALeadingSlashIntoADash)
{
    const TCommandLine line({QStringLiteral("/x"), QStringLiteral("a/b")});
    EXPECT_EQ(line.GetParameter(0), QString());
    EXPECT_EQ(line.GetParameter(1), QStringLiteral("-x"));
    // Only a slash at the very start is changed; the one inside "a/b" stays.
    EXPECT_EQ(line.GetParameter(2), QStringLiteral("a/b"));
    EXPECT_EQ(line.GetParameter(3), QString());
}

TEST(CommandLine, AllParametersQuoteThoseWithSpaces)
{
    EXPECT_EQ(TCommandLine().GetAllParameters(), QString());
    const TCommandLine line({QStringLiteral("/x"), QStringLiteral("with space"), QStringLiteral("-start")});
    EXPECT_EQ(line.GetAllParameters(), QStringLiteral("-x \"with space\" -start"));
    // The list keeps "with space" without quotes, since they belong to the joined text alone.
    EXPECT_EQ(line.GetParameterList(),
              (QStringList{QStringLiteral("-x"), QStringLiteral("with space"), QStringLiteral("-start")}));
}

TEST(CommandLine, TheProcessArgumentsAreTheOnesTheKernelHolds)
{
    // The fallback for a run without an application object reads them there.
    const QStringList own = Platform::OwnArguments();
    // Stops the test here, because first() on an empty list is not allowed.
    ASSERT_FALSE(own.isEmpty());
    // The test framework takes its own switches out of argv; the kernel's
    // copy still has them.
    const QStringList seen = QCoreApplication::arguments();
    EXPECT_EQ(own.first(), seen.first());
    // Checked in one direction only, as the platform's list may hold more than the application's.
    for (const QString& argument : seen) {
        EXPECT_TRUE(own.contains(argument)) << argument.toStdString();
    }
}

} // namespace
