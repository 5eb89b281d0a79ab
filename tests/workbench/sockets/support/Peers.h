#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace SocketTest {

// A port nobody uses right now on the loopback address of one family and
// protocol, for a peer program that wants a port number.
quint16 FreePort(bool ipv6, bool udp);

// A peer program started by a test and killed when it goes.
class TPeerProcess final {
public:
    TPeerProcess(const QString& program, const QStringList& arguments);
    ~TPeerProcess();
    TPeerProcess(const TPeerProcess&) = delete;
    TPeerProcess& operator=(const TPeerProcess&) = delete;

    bool Started() const { return m_started; }
    QProcess& Process() { return *m_process; }
    // Kills it (SIGKILL) and waits for it.
    void Kill();
    // Waits until a TCP connection to `port` succeeds (the peer listens).
    static bool WaitListening(const QString& host, quint16 port, int timeoutMs = 10000);

private:
    std::unique_ptr<QProcess> m_process;
    bool m_started = false;
};

} // namespace SocketTest
