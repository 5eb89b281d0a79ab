#pragma once

#include "sockets/SocketClient.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <deque>
#include <memory>

namespace Platform {
class TTcpConnection;
}

namespace Larkspan {

// The TCP client: one connection to a destination, a reader thread that
// records what the server sends, and a sender thread that writes what the
// window sends, so a peer that stops reading never holds the window.
//
// Every received byte is recorded exactly once: the reader and the send path
// take waiting bytes under one lock.
class TTCPClient final : public TSocketClient {
public:
    TTCPClient(ISocketClientView& view, TRequestList& packets);
    ~TTCPClient() override;

    // `Host`, `Port`, `ConnectTimeout` (ms, 0: the system's), `ReadTimeout`
    // (kept for the connection; the reader waits for data, not for time).
    QString Host() const;
    void SetHost(const QString& host);
    quint16 Port() const { return m_port.load(); }
    void SetPort(quint16 port) { m_port.store(port); }
    int ConnectTimeout() const { return m_connectTimeout.load(); }
    void SetConnectTimeout(int ms) { m_connectTimeout.store(ms); }
    int ReadTimeout() const { return m_readTimeout.load(); }
    void SetReadTimeout(int ms) { m_readTimeout.store(ms); }
    // "Notify peer of disconnect": a plain TCP connection has no goodbye
    // message, so it changes nothing.
    void SetNotifyPeer(bool notify) { m_notifyPeer = notify; }

    bool IsOpen() const override;

    // "Send": queues `data` for the sender thread. False, with `error`
    // ("Not connected"), when no connection is open.
    bool Send(const QByteArray& data, QString& error);
    // Sends queued and not yet written (tests).
    int QueuedSends() const;

    // How long a write may wait for a peer that takes nothing.
    static constexpr std::chrono::milliseconds WriteStall{std::chrono::hours(1)};

protected:
    bool Open(QString& error) override;
    void CloseSocket() override;
    bool ReadOnce() override;

private:
    std::shared_ptr<Platform::TTcpConnection> Connection() const;
    // Takes every byte waiting on `connection`, recorded as received when
    // `record` is set; false when none were waiting.
    bool TakeWaiting(Platform::TTcpConnection& connection, bool record);
    void SendLoop(std::shared_ptr<Platform::TTcpConnection> connection);
    void StopSender();

    mutable std::mutex m_mutex; // settings text, connection, send queue
    QString m_host;
    std::atomic<quint16> m_port{0};
    std::atomic<int> m_connectTimeout{0};
    std::atomic<int> m_readTimeout{1000};
    bool m_notifyPeer = true;
    std::shared_ptr<Platform::TTcpConnection> m_connection;

    std::mutex m_readMutex;
    QByteArray m_readBuffer; // guarded by m_readMutex; the packet list copies what it keeps
    std::condition_variable m_sendReady;
    std::deque<QByteArray> m_sends;
    bool m_stopSender = false;
    std::thread m_sender;
};

} // namespace Larkspan
