#include "sockets/UdpServer.h"

#include "shell/StopAll.h"
#include "sockets/PayloadText.h"
#include "sockets/RequestList.h"
#include "sockets/UdpServerConnection.h"

#include "platform/SocketAddress.h"
#include "platform/UdpSockets.h"

#include <cstring>

#include <Tamb/SystemThreads/HandOff.h>

namespace Larkspan {
namespace {

// The last sender's text and index key, so a stream of datagrams from one
// peer turns its address into text once.
class TLastSender {
public:
    const Platform::TSocketPeer& Peer(const Platform::TSocketAddress& address)
    {
        if (address.Length != m_address.Length || std::memcmp(&address.Storage, &m_address.Storage, address.Length) != 0) {
            m_address = address;
            m_peer = Platform::PeerOfAddress(address.Storage);
            m_key = TUDPConnections::SenderKey(m_peer);
        }
        return m_peer;
    }
    const QString& Key() const { return m_key; }

private:
    Platform::TSocketAddress m_address;
    Platform::TSocketPeer m_peer;
    QString m_key;
};

TPeer PeerOf(const Platform::TSocketPeer& sender)
{
    return {sender.Host, sender.Port, sender.Family == Platform::TIpFamily::IPv6};
}

Platform::TSocketPeer SocketPeerOf(const TPeer& peer)
{
    return {peer.Host, peer.Port, peer.IPv6 ? Platform::TIpFamily::IPv6 : Platform::TIpFamily::IPv4};
}

} // namespace

TUDPServer::TUDPServer(IUDPServerView& view, TRequestList& packets)
    : m_view(view)
    , m_packets(packets)
    , m_connections(m_model, m_totals)
{
}

TUDPServer::~TUDPServer()
{
    *m_alive = false;
    Stop();
}

void TUDPServer::SetBroadcastEnabled(bool on)
{
    m_broadcast = on;
    if (m_socket != nullptr) {
        QString error;
        if (!m_socket->SetBroadcast(on, error)) {
            m_view.AddLog(QStringLiteral("Could not change broadcast of the UDP server. Error: %1").arg(error),
                          TLogLevel::Error);
        }
    }
}

// ---------------------------------------------------------------------------
// Start and stop

bool TUDPServer::SetActive(bool active)
{
    if (active == Active()) {
        return Active();
    }
    m_view.WriteLog({}, 0, active ? QStringLiteral("Starting server on port %1...").arg(m_port)
                                  : QStringLiteral("Stopping server..."));
    if (active) {
        m_connections.ClearUDPConnections();
    }
    m_view.SetStatus(QStringLiteral("Settings UDP server to ") + (active ? QStringLiteral("true") : QStringLiteral("false")));
    if (active) {
        QString error;
        if (!Start(error)) {
            m_view.WriteLog(QStringLiteral("ERROR"), ColourError, error);
            m_view.AddLog(QStringLiteral("Could not start UDP server. Error: %1").arg(error), TLogLevel::Error);
        }
    } else {
        Stop();
    }
    m_view.SetStatus(QStringLiteral("Done!"));
    return Active();
}

void TUDPServer::RegisterStops(TStopAll& stopAll)
{
    stopAll.Register(TStopAll::TStage::StopServers, [this] { StopServer(); });
}

void TUDPServer::StopServer()
{
    Stop();
}

bool TUDPServer::Start(QString& error)
{
    const Platform::TIpFamily family = m_ipv6 ? Platform::TIpFamily::IPv6 : Platform::TIpFamily::IPv4;
    auto socket = Platform::TUdpSocket::Open(family, error);
    if (socket == nullptr) {
        return false;
    }
    m_view.WriteLog(QStringLiteral("INFO"), ColourInfo,
                    QStringLiteral("Binding server to port %1(%2)").arg(m_port).arg(IpVersionText(m_ipv6)));
    if (!socket->Bind(m_port, error)) {
        return false;
    }
    if (m_broadcast && !socket->SetBroadcast(true, error)) {
        return false;
    }
    // Room for bursts while the window is busy drawing.
    socket->SetReceiveBufferSize(4 * 1024 * 1024);
    m_listeningPort = socket->LocalPort();
    {
        std::lock_guard lock(m_queueMutex);
        m_stopping = false;
        m_queue.clear();
        m_queuedBytes = 0;
        // A handling that was stopped from inside a reply dialog left no turn behind.
        m_handlingPosted = false;
    }
    m_socket = std::move(socket);
    m_listener = std::thread([this, raw = m_socket.get()] { ListenLoop(raw); });
    return true;
}

void TUDPServer::Stop()
{
    if (m_socket == nullptr) {
        return;
    }
    m_socket->Close();
    {
        std::lock_guard lock(m_queueMutex);
        m_stopping = true;
        // What was read ahead goes with the server.
        m_queue.clear();
        m_queuedBytes = 0;
    }
    m_queueRoom.notify_all();
    // The listener never waits for this thread.
    m_listener.join();
    m_socket.reset();
    m_listeningPort = 0;
    m_model.Flush();
}

// ---------------------------------------------------------------------------
// Listener

void TUDPServer::ListenLoop(Platform::TUdpSocket* socket)
{
    std::vector<Platform::TUdpSocket::TReceived> batch;
    TLastSender sender;
    for (;;) {
        QString error;
        const int bufferSize = BufferSize();
        const auto result = socket->ReceiveBatch(batch, ReadBatch, bufferSize, -1, error);
        if (result == Platform::TUdpSocket::TReceive::Closed) {
            return;
        }
        if (result == Platform::TUdpSocket::TReceive::Failed) {
            TDatagram failure;
            failure.Error = error;
            Enqueue(std::move(failure));
            continue;
        }
        if (result != Platform::TUdpSocket::TReceive::Datagram) {
            continue;
        }
        for (Platform::TUdpSocket::TReceived& received : batch) {
            TDatagram datagram;
            datagram.Sender = sender.Peer(received.From);
            if (received.Size > bufferSize) {
                // The system cut it to the buffer: a part must not pass for the whole.
                datagram.Error =
                    QStringLiteral("A datagram of %1 bytes%2 is longer than the buffer size of %3 bytes; it was dropped.")
                        .arg(received.Size)
                        .arg(PeerText(PeerOf(datagram.Sender)))
                        .arg(bufferSize);
            } else {
                datagram.Data = std::move(received.Data);
                MirrorAtOnce(*socket, datagram, received.From, sender.Key());
            }
            Enqueue(std::move(datagram));
        }
    }
}

void TUDPServer::MirrorAtOnce(Platform::TUdpSocket& socket, TDatagram& datagram, const Platform::TSocketAddress& to,
                              const QString& key)
{
    const std::optional<TDataAction> newcomer =
        AcceptNewConnections() ? std::optional(DefaultAction()) : std::nullopt;
    if (m_connections.ActionOf(key, newcomer) != TDataAction::ReplyMirror) {
        return;
    }
    datagram.Mirrored = true;
    QString why;
    if (socket.SendTo(datagram.Data, to, why) < 0) {
        datagram.MirrorError = why.isEmpty() ? QStringLiteral("unknown error") : why;
    }
}

QString TUDPServer::SendFailure(const TPeer& peer, qsizetype size, const QString& why)
{
    return QStringLiteral("Could not send %1 bytes to \"%2\"(%3) on port %4: %5")
        .arg(size)
        .arg(peer.Host, IpVersionText(peer.IPv6))
        .arg(peer.Port)
        .arg(why);
}

void TUDPServer::Enqueue(TDatagram datagram)
{
    const qint64 bytes = datagram.Data.size();
    {
        std::unique_lock lock(m_queueMutex);
        // Full: the next datagrams wait in the socket's own buffer.
        m_queueRoom.wait(lock, [&] {
            return m_stopping || (m_queue.size() < ReadAheadCount && m_queuedBytes + bytes <= ReadAheadBytes) ||
                   m_queue.empty();
        });
        if (m_stopping) {
            return;
        }
        m_queue.push_back(std::move(datagram));
        m_queuedBytes += bytes;
        if (std::exchange(m_handlingPosted, true)) {
            return;
        }
    }
    PostHandling();
}

void TUDPServer::PostHandling()
{
    Tamb::HandOff::PostToUiThread([this, alive = m_alive] {
        if (*alive) {
            HandlePending();
        }
    });
}

void TUDPServer::HandlePending()
{
    if (m_handling) {
        return; // a reply dialog is open: the handling under it goes on afterwards
    }
    for (int handled = 0;; ++handled) {
        TDatagram datagram;
        {
            std::lock_guard lock(m_queueMutex);
            if (m_queue.empty()) {
                m_handlingPosted = false;
                return;
            }
            if (handled == HandledPerTurn) {
                break; // the rest in the next turn, after the window's own work
            }
            datagram = std::move(m_queue.front());
            m_queue.pop_front();
            m_queuedBytes -= datagram.Data.size();
        }
        m_queueRoom.notify_one();
        m_handling = true;
        try {
            Handle(datagram);
        } catch (...) {
            m_handling = false;
            throw;
        }
        m_handling = false;
        if (m_socket == nullptr) {
            return; // stopped meanwhile (from a reply dialog's loop)
        }
    }
    PostHandling();
}

// ---------------------------------------------------------------------------
// Datagram handling

void TUDPServer::ReceiveError(const QString& error)
{
    const QString text = QStringLiteral("An error occured for the UDP server. Error: %1").arg(error);
    m_view.WriteLog(QStringLiteral("ERROR"), ColourReceiveError, text);
    m_view.AddLog(text, TLogLevel::Error);
}

void TUDPServer::Handle(TDatagram& datagram)
{
    if (!datagram.Error.isEmpty()) {
        ReceiveError(datagram.Error);
        return;
    }
    const TPeer peer = PeerOf(datagram.Sender);
    int index = m_connections.GetUDPConnection(datagram.Sender);
    if (index < 0) {
        if (!AcceptNewConnections() && !datagram.Mirrored) {
            m_view.WriteLog(QStringLiteral("DISCARDED CLIENT READ"), ColourDiscarded,
                            QStringLiteral(" from \"%1\"(%2) on port %3. Reason: Disabled")
                                .arg(peer.Host, IpVersionText(peer.IPv6))
                                .arg(peer.Port));
            return;
        }
        index = m_connections.AddUDPConnection(peer.Host, peer.Port, peer.IPv6, DefaultAction());
    }
    const std::shared_ptr<TUDPServerConnection> record = m_connections.At(index);
    const QByteArray& data = datagram.Data;
    record->ReadData(static_cast<std::uint64_t>(data.size()));
    // What the reading thread did stands, whatever the action is by now.
    const TDataAction action = datagram.Mirrored ? TDataAction::ReplyMirror : record->Action();
    if (action != TDataAction::Ignore) {
        m_packets.Recieve(data, peer.Host, peer.Port);
    }
    m_view.WriteLog(QStringLiteral("[ <- ] READING"), ColourReading, PeerText(peer));
    const TReadResult result = RunReadAction(action, data, peer, *this);
    if (m_socket == nullptr) {
        return; // stopped while the reply dialog was open
    }
    if (result.Outcome == TReadOutcome::Redirected) {
        m_packets.MapperSent(data, result.MapperHost, result.MapperPort);
    }
    // The reply goes first, so its line says what happened to it.
    QString error;
    bool replied = true;
    if (datagram.Mirrored) {
        replied = datagram.MirrorError.isEmpty();
        if (replied) {
            RecordReply(*record, data);
        } else {
            error = SendFailure(peer, data.size(), datagram.MirrorError);
        }
    } else if (!result.Reply.isEmpty()) {
        replied = SendReply(index, result.Reply, error);
    }
    if (!replied) {
        ReceiveError(error);
    } else {
        switch (result.Outcome) {
        case TReadOutcome::Logged:
            m_view.WriteRaw(QStringLiteral(">> BUFFER:\r") + BytesAsText(data));
            break;
        case TReadOutcome::Replied:
            m_view.WriteLog(QStringLiteral("REPLY"), ColourReply, QStringLiteral("Replied to request in ") + result.Elapsed);
            break;
        case TReadOutcome::DefaultReplied:
            m_view.WriteLog(QStringLiteral("REPLY"), ColourReply, QStringLiteral("Used default reply."));
            break;
        case TReadOutcome::Redirected:
            m_view.WriteLog(QStringLiteral("REDIRECT"), ColourReply, QStringLiteral("Redirected packet to mapper."));
            break;
        case TReadOutcome::MapperFailed:
            m_view.WriteLog(QStringLiteral("MAPPER"), ColourMapperError,
                            QStringLiteral("Could not redirect packet to mapper. Error: ") + result.MapperError);
            break;
        default:
            break; // the mirror and an offline mapper write nothing
        }
    }
    m_connections.UpdateUDPConnectionData(index);
}

bool TUDPServer::SendReply(int index, const QByteArray& reply, QString& error)
{
    const std::shared_ptr<TUDPServerConnection> record = m_connections.At(index);
    if (record == nullptr) {
        error = QStringLiteral("No such peer");
        return false;
    }
    if (m_socket == nullptr) {
        error = QStringLiteral("The UDP server is not running.");
        return false;
    }
    QString why;
    const qint64 sent = m_socket->SendTo(reply, SocketPeerOf(record->Peer()), why);
    if (sent < 0) {
        error = SendFailure(record->Peer(), reply.size(), why);
        return false;
    }
    RecordReply(*record, reply);
    return true;
}

void TUDPServer::RecordReply(TUDPServerConnection& record, const QByteArray& reply)
{
    // A datagram goes whole or not at all.
    record.SendData(static_cast<std::uint64_t>(reply.size()));
    m_packets.Sent(reply, record.PeerIP(), record.PeerPort());
}

TReplyAnswer TUDPServer::AskReply(const QByteArray& data, const TPeer& peer)
{
    return m_view.AskReply(data, peer);
}

// ---------------------------------------------------------------------------
// Sending from the window

bool TUDPServer::SendTo(int index, const QByteArray& data, QString& error)
{
    const bool sent = SendReply(index, data, error);
    m_connections.UpdateUDPConnectionData(index);
    return sent;
}

int TUDPServer::SendToAll(const QByteArray& data, QString& error)
{
    int reached = 0;
    for (int index = 0; index < m_connections.Count(); ++index) {
        QString why;
        if (SendReply(index, data, why)) {
            ++reached;
        } else if (error.isEmpty()) {
            error = why;
        }
    }
    m_connections.UpdateUDPConnectionData(0);
    return reached;
}

} // namespace Larkspan
