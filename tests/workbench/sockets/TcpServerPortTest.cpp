// Port 0 when the system's first pick is free on IPv4 but taken on IPv6. The
// test runs in a network namespace of its own whose ephemeral range is two
// ports, so which ports the system can pick is known.

#include "RecordingServerView.h"

#include "sockets/RequestList.h"
#include "sockets/TcpServer.h"

#include "platform/TcpSockets.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sched.h>

#include <cstdlib>

using namespace Larkspan;
using namespace SocketTest;

namespace {

bool WriteProc(const char* path, const QByteArray& value)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::WriteOnly) && file.write(value) == value.size();
}

TEST(TcpServerPortTest, PortZeroSkipsAPickWhoseIPv6SideIsTaken)
{
    if (::unshare(CLONE_NEWNET) != 0) {
        GTEST_SKIP() << "needs a network namespace of its own (root, or unprivileged namespaces allowed)";
    }
    if (std::system("ip link set lo up") != 0) {
        GTEST_SKIP() << "needs the ip command to bring up loopback in the test's namespace";
    }
    constexpr quint16 First = 40001;
    ASSERT_TRUE(WriteProc("/proc/sys/net/ipv4/ip_local_port_range", "40001 40002"));

    QString error;
    bool unsupported = false;
    auto takenOn6 = Platform::TTcpListener::Listen(Platform::TIpFamily::IPv6, First, 4, error, &unsupported);
    if (takenOn6 == nullptr && unsupported) {
        GTEST_SKIP() << "IPv6 is not available in the test's namespace";
    }
    ASSERT_NE(takenOn6, nullptr) << error.toStdString();

    TRecordingServerView view;
    TRequestList packets(TRequestList::TRowKind::WithHost);
    // Several rounds: the system picks either port, and the one taken on
    // IPv6 must never end the start.
    for (int round = 0; round < 8; ++round) {
        TTCPServer server(view, packets);
        ASSERT_TRUE(server.SetActive(true)) << view.logs.join(u'\n').toStdString();
        EXPECT_EQ(server.ListeningPort(), First + 1);
        EXPECT_TRUE(server.ListensOnIPv6());
        ASSERT_FALSE(server.SetActive(false));
    }

    // With both ports taken on IPv6 the failure names the family.
    auto secondOn6 = Platform::TTcpListener::Listen(Platform::TIpFamily::IPv6, First + 1, 4, error);
    ASSERT_NE(secondOn6, nullptr) << error.toStdString();
    TTCPServer server(view, packets);
    EXPECT_FALSE(server.SetActive(true));
    ASSERT_FALSE(view.logs.isEmpty());
    EXPECT_TRUE(view.logs.last().contains(QStringLiteral("IPv6: Could not bind socket to port")))
        << view.logs.last().toStdString();
}

} // namespace
