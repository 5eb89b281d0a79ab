/*
 * Tests the decision whether a session bus is out of reach, given a bus address, a runtime folder
 * and a search path as plain arguments. The fixture prepares folders that offer a socket name, a
 * launcher or nothing, so the outcome does not hang on the machine's own environment. One way to a
 * bus is enough to make the answer false.
 */
#include "platform/gui/SessionBus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Platform;

namespace {

// A folder holding a per-user bus socket stand-in and one holding an
// executable dbus-launch, so each way of reaching a bus can be offered alone.
class SessionBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        ASSERT_TRUE(m_tools.isValid());
        ASSERT_TRUE(m_empty.isValid());
        // An empty regular file is enough here: the test needs the name "bus" to exist in the
        // folder, not a listening socket.
        QFile bus(m_runtime.filePath(QStringLiteral("bus")));
        ASSERT_TRUE(bus.open(QIODevice::WriteOnly));
        QFile launcher(m_tools.filePath(QStringLiteral("dbus-launch")));
        ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
        launcher.write("#!/bin/sh\n");
        launcher.close();
        ASSERT_TRUE(launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_tools;
    QTemporaryDir m_empty;
};

TEST_F(SessionBusTest, OnlyANoWayToAnyBusCountsAsUnreachable)
{
    const QString none = m_empty.path();
    // The empty folder comes first, so the search has to go on past an entry without a launcher.
    const QString withLauncher = m_empty.path() + QDir::listSeparator() + m_tools.path();
    struct TCase {
        const char* what;
        QString address;
        QString runtime;
        QString path;
        bool unreachable;
    };
    // The rows that expect false each offer exactly one way to a bus, so none can pass on the
    // strength of another. A path made of separators alone splits into empty entries and must
    // count like no path.
    const TCase cases[] = {
        {"nothing at all", {}, {}, none, true},
        {"a runtime folder without a bus", {}, m_empty.path(), none, true},
        {"an address in the environment", QStringLiteral("unix:path=/run/user/0/bus"), {}, none, false},
        {"the per-user bus socket", {}, m_runtime.path(), none, false},
        {"dbus-launch on the path", {}, {}, withLauncher, false},
        {"an empty path", {}, {}, {}, true},
        {"a path of separators only", {}, {}, QString(QDir::listSeparator()), true},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(SessionBusUnreachable(c.address, c.runtime, c.path), c.unreachable) << c.what;
    }
}

TEST_F(SessionBusTest, ANonExecutableLauncherStartsNothing)
{
    QFile launcher(m_empty.filePath(QStringLiteral("dbus-launch")));
    ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
    launcher.close();
    // The file has the right name and is on the path; the absent execute permission alone makes
    // the answer true.
    ASSERT_TRUE(launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_TRUE(SessionBusUnreachable({}, {}, m_empty.path()));
}

} // namespace
