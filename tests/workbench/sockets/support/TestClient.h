#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

namespace SocketTest {

// A plain blocking TCP client for tests: connects to a loopback address and
// reads with bounded waits, so a test that goes wrong fails instead of hanging.
class TTestClient final {
public:
    TTestClient() = default;
    ~TTestClient();
    TTestClient(const TTestClient&) = delete;
    TTestClient& operator=(const TTestClient&) = delete;

    bool Connect(const QString& host, quint16 port);
    bool Send(const QByteArray& data);
    // Exactly `count` bytes, or fewer when the connection ended or the time passed.
    QByteArray Receive(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Everything until the server closes the connection; `closed` tells
    // whether it did within the time.
    QByteArray ReceiveUntilClosed(bool& closed, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Half-closes: the server sees the end of what this client sends.
    void FinishSending();
    // Whatever has arrived, without waiting (at most 1 MB).
    QByteArray ReceiveAvailable();
    // Closes this end.
    void Close();
    bool Open() const { return m_descriptor >= 0; }
    // This end's port, as the server sees it.
    quint16 LocalPort() const;

private:
    int m_descriptor = -1;
};

// A listener that only holds a port, so that a server finds it in use.
class TPortHolder final {
public:
    explicit TPortHolder(bool ipv6 = false);
    ~TPortHolder();
    TPortHolder(const TPortHolder&) = delete;
    TPortHolder& operator=(const TPortHolder&) = delete;
    quint16 Port() const { return m_port; }

private:
    int m_descriptor = -1;
    quint16 m_port = 0;
};

} // namespace SocketTest
