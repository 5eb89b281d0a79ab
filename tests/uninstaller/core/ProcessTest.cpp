#include "uninstaller/Process.h"

#include "TestEnvironment.h"

#include "platform/Processes.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace Uninstaller;

namespace {

// A copy of sleep under the given name, running until the test ends it.
class TNamedSleeper final {
public:
    explicit TNamedSleeper(const QString& name)
        : m_folder(LarkspanTest::IsolatedRoot() + QStringLiteral("/proc-XXXXXX"))
    {
        const QString program = m_folder.filePath(name);
        QFile::copy(QStringLiteral("/bin/sleep"), program);
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_process.start(program, {QStringLiteral("120")});
        m_process.waitForStarted();
    }
    ~TNamedSleeper()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    qint64 Pid() const { return m_process.processId(); }
    bool WaitForEnd() { return m_process.waitForFinished(10000); }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
};

TEST(Process, ListHoldsThisProcessWithItsExecutableName)
{
    const QList<TProcess> list = GetProcessList();
    const qint64 self = QCoreApplication::applicationPid();
    const auto it = std::find_if(list.begin(), list.end(), [&](const TProcess& p) { return p.PID == self; });
    ASSERT_NE(it, list.end());
    EXPECT_EQ(it->Module, QStringLiteral("test_uninstaller_core"));
    EXPECT_EQ(it->FileName, QCoreApplication::applicationFilePath());
    EXPECT_GT(it->Threads, 0);
    EXPECT_GT(it->ParentPID, 0);
}

// A name no other process on the machine has (a real Larkspan may be running
// while the tests run, and must not be found or ended by them).
QString ProbeName()
{
    return QStringLiteral("LarkspanProbe%1").arg(QCoreApplication::applicationPid());
}

TEST(Process, FindsARunningProgramByItsExactName)
{
    TNamedSleeper larkspan(ProbeName());
    TProcess found;
    ASSERT_TRUE(FindProcessByModule(ProbeName(), found));
    EXPECT_EQ(found.PID, larkspan.Pid());
    EXPECT_EQ(found.Module, ProbeName());
    EXPECT_TRUE(found.FileName.endsWith(QLatin1Char('/') + ProbeName()));

    TProcess other;
    EXPECT_FALSE(FindProcessByModule(ProbeName().toLower(), other));
    EXPECT_FALSE(FindProcessByModule(ProbeName().toUpper(), other));
    EXPECT_FALSE(FindProcessByModule(QString(), other));
}

TEST(Process, KillEndsOnlyTheProcessThatWasFound)
{
    TNamedSleeper larkspan(ProbeName());
    TProcess found;
    ASSERT_TRUE(FindProcessByModule(ProbeName(), found));
    ASSERT_EQ(found.PID, larkspan.Pid());

    // An entry that no longer matches the running process (a reused id, another
    // name) is not signalled.
    TProcess stale = found;
    stale.StartTicks += 1;
    EXPECT_FALSE(KillProcess(stale));
    TProcess renamed = found;
    renamed.Module = QStringLiteral("Other");
    EXPECT_FALSE(KillProcess(renamed));
    EXPECT_FALSE(KillProcess(TProcess{}));
    EXPECT_TRUE(Platform::ProcessExists(found.PID));

    EXPECT_TRUE(KillProcess(found));
    EXPECT_TRUE(larkspan.WaitForEnd());
    TProcess again;
    EXPECT_FALSE(FindProcessByModule(ProbeName(), again));
}

} // namespace
