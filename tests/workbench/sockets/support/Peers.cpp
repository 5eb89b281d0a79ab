/*
 * Finds loopback ports for peer programs and runs those programs as child processes. FreePort
 * yields a number to hand to a peer on its command line, and WaitListening then polls that port
 * until a TCP connection goes through. The process object's destructor kills the child, so no peer
 * outlives its test.
 */
#include "Peers.h"

#include "TestClient.h"

#include <QElapsedTimer>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace SocketTest {

quint16 FreePort(bool ipv6, bool udp)
{
    const int descriptor = ::socket(ipv6 ? AF_INET6 : AF_INET, (udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
    // The port stays zero, which makes bind pick an unused one; getsockname then reads it back.
    sockaddr_storage address{};
    socklen_t length = 0;
    if (ipv6) {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_loopback;
        length = sizeof v6;
    } else {
        auto& v4 = reinterpret_cast<sockaddr_in&>(address);
        v4.sin_family = AF_INET;
        v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof v4;
    }
    ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), length);
    // getsockname reads this as the buffer's size, so it must be the full storage again.
    length = sizeof address;
    ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(descriptor);
    return ipv6 ? ntohs(reinterpret_cast<sockaddr_in6&>(address).sin6_port)
                : ntohs(reinterpret_cast<sockaddr_in&>(address).sin_port);
}

TPeerProcess::TPeerProcess(const QString& program, const QStringList& arguments)
    : m_process(std::make_unique<QProcess>())
{
    // The peer's error output shows up in the test's own, while its standard output stays readable
    // through Process().
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(program, arguments);
    m_started = m_process->waitForStarted(10000);
}

TPeerProcess::~TPeerProcess()
{
    Kill();
}

void TPeerProcess::Kill()
{
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(10000);
    }
}

bool TPeerProcess::WaitListening(const QString& host, quint16 port, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // A fresh client each round; its destructor closes the connection, so the peer sees one
        // short connection before the test's own.
        TTestClient probe;
        if (probe.Connect(host, port)) {
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

} // namespace SocketTest
