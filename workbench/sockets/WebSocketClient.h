#pragma once

#include "shell/LogData.h"
#include "sockets/WebSocketFrames.h"
#include "sockets/WebSocketHandshake.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform {
class TTcpConnection;
class TTcpDialer;
} // namespace Platform

namespace Larkspan {

class TRequestList;

// What the WebSocket client reports to the window that shows it.
class IWebSocketView {
public:
    virtual ~IWebSocketView() = default;

    // Any thread, without waiting: a console line (an empty title gives
    // none). Lines of one thread keep their order.
    virtual void WriteLog(const QString& title, quint32 colour, const QString& text) = 0;

    // The rest is called on the user-interface thread.
    virtual void AddLog(const QString& text, TLogLevel level) = 0;
    // The attempt Connect() began is over; `upgraded` tells whether the
    // connection is open now.
    virtual void ConnectFinished(bool upgraded) = 0;
    // An open connection ended without Disconnect(): the server closed it,
    // or it failed.
    virtual void ConnectionEnded() = 0;
};

// One WebSocket connection to a server: a thread that connects, performs the
// opening handshake and then blocks on the socket reading frames, and a
// thread that writes the messages the window sends. Received messages go to
// the packet list in arrival order; pings are answered, a server's Close is
// echoed, and protocol errors fail the connection with a Close code.
//
// Settings, Connect, Disconnect and the sends belong to the user-interface
// thread; the threads never wait for it.
class TWebSocketClient final {
public:
    static constexpr quint32 ColourConnected = 0xFF32CD32;
    static constexpr quint32 ColourDisconnected = 0xFFFF0000;
    static constexpr quint32 ColourError = 0xFF000000;
    static constexpr quint32 ColourRead = 0xFFFFA500;
    // How long the server has to answer the upgrade request.
    static constexpr int HandshakeTimeoutMs = 5000;

    enum class TState { Disconnected, Connecting, Connected };

    // Create on the user-interface thread.
    TWebSocketClient(IWebSocketView& view, TRequestList& packets);
    ~TWebSocketClient();
    TWebSocketClient(const TWebSocketClient&) = delete;
    TWebSocketClient& operator=(const TWebSocketClient&) = delete;

    // `Host`, `Port` and the path are read when connecting,
    // `ConnectTimeout` (ms) too; `WriteTimeout` (ms) at every write.
    void SetHost(const QString& host) { m_target.Host = host; }
    void SetPort(quint16 port) { m_target.Port = port; }
    void SetPath(const QString& path) { m_target.Path = path; }
    void SetConnectTimeout(int ms) { m_connectTimeout = ms; }
    void SetWriteTimeout(int ms) { m_writeTimeout.store(ms, std::memory_order_relaxed); }
    const TWebSocketTarget& Target() const { return m_target; }
    int ConnectTimeout() const { return m_connectTimeout; }
    int WriteTimeout() const { return m_writeTimeout.load(std::memory_order_relaxed); }

    // Any thread.
    TState State() const { return m_state.load(std::memory_order_acquire); }
    bool Connected() const { return State() == TState::Connected; }

    // Begins connecting to the destination set; the view hears
    // ConnectFinished. False, doing nothing, while an attempt or a
    // connection is under way.
    bool Connect();
    // Ends the connection, or the attempt under way, without a Close message
    // and without ConnectFinished or ConnectionEnded; returns once its
    // threads have ended. `notifyPeer` ends the connection with the orderly
    // TCP close; otherwise the peer is not waited for. Harmless when
    // nothing is open.
    void Disconnect(bool notifyPeer = true);

    // One message as one final masked frame, written by the sender thread
    // within the write timeout and recorded in the packet list once written.
    // False when not connected.
    bool SendText(const QByteArray& text);
    bool SendBinary(const QByteArray& bytes);

private:
    struct TOutgoing {
        TWebSocketOpcode Opcode = TWebSocketOpcode::Text;
        QByteArray Payload;
    };

    struct TIncoming {
        QByteArray Data;
        bool Text = false;
    };

    void Run(std::uint64_t generation, TWebSocketTarget target, int connectTimeout);
    // A received message into the packet list and the console; held back
    // while the sender writes, so an echo is never listed before what it echoes.
    void Record(TIncoming incoming);
    void RecordNow(const TIncoming& incoming);
    // Under m_orderMutex.
    void RecordHeldBack();
    // The opening handshake on `connection`; false, with `error`, when it
    // failed. `remainder` receives frame bytes that came with the response.
    bool Upgrade(Platform::TTcpConnection& connection, const TWebSocketTarget& target, QByteArray& remainder,
                 QString& error);
    void ReadFrames(Platform::TTcpConnection& connection, const QByteArray& first);
    // False when the connection is over.
    bool Handle(Platform::TTcpConnection& connection, TWebSocketEvent& event);
    void RunSender(std::shared_ptr<Platform::TTcpConnection> connection);
    bool Queue(TWebSocketOpcode opcode, const QByteArray& payload);
    bool WriteFrame(Platform::TTcpConnection& connection, TWebSocketOpcode opcode, QByteArrayView payload,
                    QString& error);
    void StopSender();
    void JoinThreads();
    bool Closing();
    std::chrono::milliseconds WriteLimit() const;
    // On the user-interface thread, unless the client is gone or (for
    // `current`) a later Connect or Disconnect came first.
    void Post(std::uint64_t generation, bool current, std::function<void()> work);

    IWebSocketView& m_view;
    TRequestList& m_packets;
    TWebSocketTarget m_target;
    int m_connectTimeout = 2000;
    std::atomic<int> m_writeTimeout{2000};

    std::atomic<TState> m_state{TState::Disconnected};
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
    std::atomic<std::uint64_t> m_generation{0};
    std::thread m_reader;
    std::thread m_sender;

    // Guards the connection being published and the dialer's cancel.
    std::mutex m_connectionMutex;
    std::shared_ptr<Platform::TTcpConnection> m_connection;
    std::unique_ptr<Platform::TTcpDialer> m_dialer;
    bool m_closing = false; // Disconnect() was called

    // Held back at most this many bytes; beyond, received order still holds.
    static constexpr qint64 MaxHeldBack = 8 * 1024 * 1024;
    std::mutex m_orderMutex;
    bool m_writing = false;
    std::vector<TIncoming> m_heldBack;
    qint64 m_heldBackBytes = 0;

    std::mutex m_queueMutex;
    std::condition_variable m_queueWake;
    std::deque<TOutgoing> m_queue;
    bool m_senderStop = false;
};

} // namespace Larkspan
