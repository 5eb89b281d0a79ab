#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

#include <memory>
#include <vector>

namespace LarkspanTest {

// Real peers for scanner tests, on loopback: started here, stopped (killed and
// reaped) when the set goes away.
class TScanPeers final {
public:
    TScanPeers() = default;
    ~TScanPeers();
    TScanPeers(const TScanPeers&) = delete;
    TScanPeers& operator=(const TScanPeers&) = delete;

    // A port no one listens on right now (TCP or UDP), picked by the system.
    static quint16 FreePort(bool udp = false);

    // ncat listening on bind:port, accepting and sending nothing.
    quint16 SilentTcp(const QString& bind = QStringLiteral("127.0.0.1"));
    // A socket of the test's own listening on bind:port with a queue long
    // enough for a whole scan; the kernel completes every handshake, nothing
    // is ever accepted or sent.
    quint16 QueueListener(const QString& bind);
    // socat on 127.0.0.1 that sends `greeting` to every client.
    quint16 Greeter(const QByteArray& greeting);
    // socat on 127.0.0.1 that sends endless "A\n" to every client.
    quint16 Flood();
    // A responder answering every datagram on 127.0.0.1:port with `answer`.
    quint16 UdpResponder(const QByteArray& answer, quint16 port = 0);

    // tests/peers/udp-services.py on 127.0.0.1: stub DNS, NTP, SNMP, echo,
    // NetBIOS, SSDP and mDNS services on their own ports (needs a namespace of
    // the test's own, where those ports are free and may be bound).
    bool UdpServices();

    // Whether the peers' programs are installed (scripts/install-deps).
    static bool Available(QString* missing);

private:
    void Start(const QString& program, const QStringList& arguments);
    // A file holding `content`, so that no byte passes through socat's address syntax.
    QString PayloadFile(const QByteArray& content);
    quint16 TcpSocat(const QString& command);

    QTemporaryDir m_folder;
    std::vector<int> m_listeners;
    int m_files = 0;
    std::vector<pid_t> m_processes;
};

// Waits (bounded) until a TCP connect to address:port succeeds.
bool WaitForTcp(const QString& address, quint16 port);
// Waits (bounded) until a datagram to 127.0.0.1:port is answered.
bool WaitForUdp(quint16 port);

} // namespace LarkspanTest
