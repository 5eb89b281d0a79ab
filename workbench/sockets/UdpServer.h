#pragma once

#include "shell/LogData.h"
#include "sockets/DataAction.h"
#include "sockets/ReadAction.h"
#include "sockets/ServerView.h"
#include "sockets/TrafficTotals.h"
#include "sockets/UdpConnectionListModel.h"
#include "sockets/UdpConnections.h"

#include "platform/TcpSockets.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace Platform {
class TUdpSocket;
struct TSocketAddress;
}

namespace Larkspan {

class TRequestList;
class TStopAll;

// The UDP server asks its window for nothing beyond what every server does.
using IUDPServerView = IServerView;

// The UDP server: one socket on the wildcard address of the chosen IP
// version. A listener thread receives datagrams and hands them to the
// user-interface thread, which answers each by its sender's read action, one
// at a time in arrival order. The listener reads ahead (within a budget) so a
// busy window loses no datagram; while a reply dialog is open the next
// datagrams wait.
//
// Everything but the listener runs on the user-interface thread.
class TUDPServer final : private IReadActionSources {
public:
    static constexpr quint32 ColourInfo = 0xFF00BFFF;
    static constexpr quint32 ColourError = 0xFF000000;
    static constexpr quint32 ColourReceiveError = 0xFFDAA520;
    static constexpr quint32 ColourDiscarded = 0xFF9370DB;
    static constexpr quint32 ColourReading = 0xFFFF8C00;
    static constexpr quint32 ColourReply = 0xFF0000FF;
    static constexpr quint32 ColourMapperError = 0xFFFFA500;
    // Datagrams read ahead at most, and their bytes.
    static constexpr std::size_t ReadAheadCount = 65536;
    static constexpr qint64 ReadAheadBytes = 32 * 1024 * 1024;
    // Datagrams handled per turn of the event loop, so the window stays responsive.
    static constexpr int HandledPerTurn = 512;
    // Datagrams taken from the socket in one call.
    static constexpr int ReadBatch = 32;

    TUDPServer(IUDPServerView& view, TRequestList& packets);
    ~TUDPServer() override;
    TUDPServer(const TUDPServer&) = delete;
    TUDPServer& operator=(const TUDPServer&) = delete;

    // `DefaultPort`, `BufferSize`, IP version (applied at start),
    // `BroadcastEnabled` (applied at once).
    quint16 DefaultPort() const { return m_port; }
    void SetDefaultPort(quint16 port) { m_port = port; }
    int BufferSize() const { return m_bufferSize.load(std::memory_order_relaxed); }
    void SetBufferSize(int bytes) { m_bufferSize.store(std::clamp(bytes, 1, 65535), std::memory_order_relaxed); }
    bool IPv6() const { return m_ipv6; }
    void SetIPv6(bool ipv6) { m_ipv6 = ipv6; }
    bool BroadcastEnabled() const { return m_broadcast; }
    void SetBroadcastEnabled(bool on);
    TDataAction DefaultAction() const { return m_defaultAction.load(std::memory_order_relaxed); }
    void SetDefaultAction(TDataAction action) { m_defaultAction.store(action, std::memory_order_relaxed); }
    bool AcceptNewConnections() const { return m_acceptNew.load(std::memory_order_relaxed); }
    void SetAcceptNewConnections(bool accept) { m_acceptNew.store(accept, std::memory_order_relaxed); }
    // `UDPDefaultReply`.
    QByteArray DefaultReply() override { return m_defaultReply; }
    void SetDefaultReply(const QByteArray& reply) { m_defaultReply = reply; }
    // The UDP mapper packets go to while its "Enabled" box is ticked (null: none).
    void SetMapper(IMapperLink* mapper) { m_mapper = mapper; }

    // Switches the server on or off with its console lines and status
    // texts; returns whether it runs afterwards.
    bool SetActive(bool active);
    bool Active() const { return m_socket != nullptr; }
    // Stops without console lines (when every tool is stopped at once).
    void StopServer();
    // Stopping every tool at once stops this server with the others.
    void RegisterStops(TStopAll& stopAll);
    // The bound port (the one the system chose for port 0); 0 while offline.
    quint16 ListeningPort() const { return m_listeningPort; }
    // Datagrams read ahead that wait for the window; any thread.
    std::size_t WaitingDatagrams() const
    {
        std::lock_guard lock(m_queueMutex);
        return m_queue.size();
    }

    TUDPConnections& Connections() { return m_connections; }
    TUDPConnectionListModel& ConnectionList() { return m_model; }
    TTrafficTotals& Totals() { return m_totals; }
    TRequestList& Packets() { return m_packets; }

    // Sends `data` to peer `index` from the server socket, recording what
    // went. False, with `error`, when it could not be sent.
    bool SendTo(int index, const QByteArray& data, QString& error);
    // "Send to all": every peer in order; how many it reached. `error` names
    // the first failure.
    int SendToAll(const QByteArray& data, QString& error);

    // Handles what the listener has read so far (tests and benchmarks; the
    // window does it by itself).
    void HandlePending();

private:
    struct TDatagram {
        QByteArray Data;
        Platform::TSocketPeer Sender;
        QString Error; // a failed receive, or a datagram longer than the buffer
        // Sent back by the reading thread already ("Reply mirrored data"),
        // so the echo waits for nobody; the window records it in turn.
        bool Mirrored = false;
        QString MirrorError; // why the echo could not be sent
    };
    // Reading thread: sends the datagram back at once when its sender's
    // action (or, for a new sender, the default one) mirrors.
    void MirrorAtOnce(Platform::TUdpSocket& socket, TDatagram& datagram, const Platform::TSocketAddress& to,
                      const QString& key);
    // The console line of a reply that could not be sent.
    static QString SendFailure(const TPeer& peer, qsizetype size, const QString& why);
    // Records a reply that went.
    void RecordReply(TUDPServerConnection& record, const QByteArray& reply);

    bool Start(QString& error);
    void Stop();
    void ListenLoop(Platform::TUdpSocket* socket);
    void Enqueue(TDatagram datagram);
    void PostHandling();
    void Handle(TDatagram& datagram);
    void ReceiveError(const QString& error);
    bool SendReply(int index, const QByteArray& reply, QString& error);

    // IReadActionSources
    TReplyAnswer AskReply(const QByteArray& data, const TPeer& peer) override;
    QByteArray TakeAwaitReply() override { return {}; }
    IMapperLink* Mapper() override { return m_mapper; }

    IUDPServerView& m_view;
    TRequestList& m_packets;
    TUDPConnectionListModel m_model;
    TTrafficTotals m_totals;
    TUDPConnections m_connections;

    quint16 m_port = 0;
    std::atomic<int> m_bufferSize{8192};
    bool m_ipv6 = false;
    bool m_broadcast = false;
    std::atomic<TDataAction> m_defaultAction{TDataAction::Ignore};
    std::atomic<bool> m_acceptNew{true};
    QByteArray m_defaultReply;
    IMapperLink* m_mapper = nullptr;

    std::unique_ptr<Platform::TUdpSocket> m_socket;
    quint16 m_listeningPort = 0;
    std::thread m_listener;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    mutable std::mutex m_queueMutex;
    std::condition_variable m_queueRoom;
    std::deque<TDatagram> m_queue;
    qint64 m_queuedBytes = 0;
    bool m_stopping = false;
    bool m_handlingPosted = false;
    // Set while one datagram is handled: a reply dialog's event loop must
    // not start the next.
    bool m_handling = false;
};

} // namespace Larkspan
