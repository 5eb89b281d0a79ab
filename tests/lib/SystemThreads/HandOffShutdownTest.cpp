#include "TestEnvironment.h"

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

// Kept apart from the other hand-off tests: starting processes leaves
// ThreadSanitizer unsure of later synchronisation in the same process.
// Each scenario ends an application, so each runs in a process of its own.
TEST(HandOffShutdown, NeverHangsCrashesNorRunsUiWorkOnAWorker)
{
    struct Case {
        const char* scenario;
        const char* output;
    };
    const Case cases[] = {
        {"blocked-at-exit", "ran=1"},
        {"pool-after-loop", "closed=1"},
        {"app-deleted", "closed=1 onworker=0 lateisui=0 refused=1 mainisui=1"},
        {"post-while-destroying", "refused="},
    };
    const QString probe = LarkspanTest::BinaryDir() + QStringLiteral("/bin/handoff_shutdown_probe");
    for (const Case& c : cases) {
        for (int round = 0; round < 3; ++round) {
            QProcess process;
            process.start(probe, {QString::fromLatin1(c.scenario)});
            ASSERT_TRUE(process.waitForStarted(10000)) << c.scenario;
            const bool ended = process.waitForFinished(30000);
            if (!ended) {
                process.kill();
                process.waitForFinished();
            }
            const QString output = QString::fromUtf8(process.readAllStandardOutput());
            EXPECT_TRUE(ended) << c.scenario << " hung";
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << c.scenario << " crashed";
            EXPECT_EQ(process.exitCode(), 0) << c.scenario << ": " << output.toStdString()
                                             << process.readAllStandardError().toStdString();
            EXPECT_TRUE(output.contains(QLatin1String(c.output))) << c.scenario << ": " << output.toStdString();
        }
    }
}
