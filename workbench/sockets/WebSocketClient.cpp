#include "sockets/WebSocketClient.h"

#include "sockets/PayloadText.h"
#include "sockets/RequestList.h"

#include "platform/TcpDialer.h"
#include "platform/TcpSockets.h"

#include <Tamb/SystemThreads/HandOff.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace Larkspan {
namespace {

// The most read from the socket in one go, so a flood is taken in bounded bites.
constexpr qint64 kReadChunk = 1024 * 1024;

bool IsAscii(const QByteArray& bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A text message as the packet list keeps it: one byte per character,
// "?" for every character outside ASCII.
QByteArray RecordedText(const QByteArray& utf8)
{
    return IsAscii(utf8) ? utf8 : AsciiBytes(QString::fromUtf8(utf8));
}

} // namespace

TWebSocketClient::TWebSocketClient(IWebSocketView& view, TRequestList& packets)
    : m_view(view)
    , m_packets(packets)
{
}

TWebSocketClient::~TWebSocketClient()
{
    Disconnect();
    *m_alive = false;
}

void TWebSocketClient::Post(std::uint64_t generation, bool current, std::function<void()> work)
{
    Tamb::HandOff::PostToUiThread([this, alive = m_alive, generation, current, work = std::move(work)] {
        if (*alive && (!current || m_generation.load() == generation)) {
            work();
        }
    });
}

bool TWebSocketClient::Connect()
{
    if (State() != TState::Disconnected) {
        return false;
    }
    JoinThreads(); // those of a connection that ended by itself
    {
        std::lock_guard lock(m_connectionMutex);
        m_closing = false;
        m_connection.reset();
        m_dialer = std::make_unique<Platform::TTcpDialer>();
    }
    {
        std::lock_guard lock(m_queueMutex);
        m_queue.clear();
        m_senderStop = false;
    }
    {
        std::lock_guard lock(m_orderMutex);
        m_writing = false;
    }
    m_state = TState::Connecting;
    const std::uint64_t generation = ++m_generation;
    m_reader = std::thread([this, generation, target = m_target, timeout = m_connectTimeout] {
        Run(generation, target, timeout);
    });
    return true;
}

void TWebSocketClient::Disconnect(bool notifyPeer)
{
    ++m_generation; // what the threads post from now on is not for the window
    {
        std::lock_guard lock(m_connectionMutex);
        m_closing = true;
        if (m_dialer != nullptr) {
            m_dialer->Cancel();
        }
        if (m_connection != nullptr) {
            // Plain TCP ends the same way either way: the orderly close. The
            // choice exists for transports that say goodbye in a message.
            Q_UNUSED(notifyPeer);
            m_connection->Shutdown();
        }
    }
    JoinThreads();
}

std::chrono::milliseconds TWebSocketClient::WriteLimit() const
{
    // 0 sets no limit of our own, as for a socket without a send timeout.
    const int ms = WriteTimeout();
    return std::chrono::milliseconds(ms > 0 ? ms : -1);
}

bool TWebSocketClient::Closing()
{
    std::lock_guard lock(m_connectionMutex);
    return m_closing;
}

void TWebSocketClient::JoinThreads()
{
    // Neither thread ever waits for the user-interface thread.
    if (m_reader.joinable()) {
        m_reader.join();
    }
    // Started by the reader, which has ended: its handle is settled.
    if (m_sender.joinable()) {
        m_sender.join();
    }
}

bool TWebSocketClient::SendText(const QByteArray& text)
{
    return Queue(TWebSocketOpcode::Text, text);
}

bool TWebSocketClient::SendBinary(const QByteArray& bytes)
{
    return Queue(TWebSocketOpcode::Binary, bytes);
}

bool TWebSocketClient::Queue(TWebSocketOpcode opcode, const QByteArray& payload)
{
    if (!Connected()) {
        return false;
    }
    {
        std::lock_guard lock(m_queueMutex);
        if (m_senderStop) {
            return false;
        }
        m_queue.push_back({opcode, payload});
    }
    m_queueWake.notify_one();
    return true;
}

// ---------------------------------------------------------------------------
// Reader thread

void TWebSocketClient::Run(std::uint64_t generation, TWebSocketTarget target, int connectTimeout)
{
    const auto fail = [&](const QString& error, const QString& logFormat) {
        m_state = TState::Disconnected;
        if (Closing()) {
            return; // given up on purpose: nothing went wrong
        }
        m_view.WriteLog(QStringLiteral("ERROR"), ColourError, error);
        Post(generation, false, [this, text = logFormat.arg(error)] { m_view.AddLog(text, TLogLevel::Error); });
        Post(generation, true, [this] { m_view.ConnectFinished(false); });
        Tamb::HandOff::WakeUiThread();
    };
    const QString connectFailed = QStringLiteral("Could not connect to server. Error: %1");

    QString error;
    std::shared_ptr<Platform::TTcpConnection> connection;
    if (const std::optional<QString> invalid = CheckWebSocketHost(target.Host)) {
        fail(*invalid, connectFailed);
        return;
    }
    Platform::TTcpDialer* dialer = nullptr;
    {
        std::lock_guard lock(m_connectionMutex);
        dialer = m_dialer.get(); // replaced only by Connect, after this thread is joined
    }
    connection = dialer->Dial(BareHost(target.Host), target.Port, connectTimeout, error);
    if (connection == nullptr) {
        fail(error, connectFailed);
        return;
    }
    {
        std::lock_guard lock(m_connectionMutex);
        m_connection = connection;
        if (m_closing) {
            connection->Shutdown();
        }
    }
    m_view.WriteLog(QStringLiteral("CONNECTED"), ColourConnected, QStringLiteral("to server successfully."));

    QByteArray remainder;
    if (!Upgrade(*connection, target, remainder, error)) {
        connection->Release();
        m_view.WriteLog(QStringLiteral("DISCONNECTED"), ColourDisconnected, QStringLiteral("from server."));
        fail(error, QStringLiteral("Could not upgrade connection to socket. Error: %1"));
        return;
    }
    m_state = TState::Connected;
    m_sender = std::thread([this, connection] { RunSender(connection); });
    Post(generation, true, [this] { m_view.ConnectFinished(true); });

    ReadFrames(*connection, remainder);

    m_state = TState::Disconnected;
    StopSender();
    {
        std::lock_guard lock(m_orderMutex);
        RecordHeldBack(); // what came during a write that never ended
    }
    connection->Release();
    m_view.WriteLog(QStringLiteral("DISCONNECTED"), ColourDisconnected, QStringLiteral("from server."));
    Post(generation, true, [this] { m_view.ConnectionEnded(); });
    Tamb::HandOff::WakeUiThread();
}

bool TWebSocketClient::Upgrade(Platform::TTcpConnection& connection, const TWebSocketTarget& target,
                               QByteArray& remainder, QString& error)
{
    const QByteArray key = NewWebSocketKey();
    const QByteArray request = BuildHandshakeRequest(target, key);
    if (connection.Write(request, WriteLimit(), error) != request.size()) {
        return false;
    }
    TWebSocketHandshakeReader reader(key);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(HandshakeTimeoutMs);
    QByteArray bytes;
    while (reader.State() == TWebSocketHandshakeReader::TState::Waiting) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        switch (connection.Wait(static_cast<int>(std::max<qint64>(0, left)))) {
        case Platform::TTcpConnection::TWait::TimedOut:
            error = QStringLiteral("The server sent no response within %1 ms.").arg(HandshakeTimeoutMs);
            return false;
        case Platform::TTcpConnection::TWait::Ended:
            error = QStringLiteral("The connection was closed before the server answered.");
            return false;
        case Platform::TTcpConnection::TWait::Readable:
            if (!connection.ReadWaiting(std::min(connection.BytesWaiting(), kReadChunk), bytes)) {
                error = QStringLiteral("The connection failed before the server answered.");
                return false;
            }
            reader.Feed(bytes);
            break;
        }
    }
    if (reader.State() == TWebSocketHandshakeReader::TState::Failed) {
        error = reader.Error();
        return false;
    }
    remainder = reader.Remainder();
    return true;
}

void TWebSocketClient::ReadFrames(Platform::TTcpConnection& connection, const QByteArray& first)
{
    TWebSocketFrameReader reader;
    std::vector<TWebSocketEvent> events;
    QByteArray bytes = first;
    for (;;) {
        events.clear();
        reader.Feed(bytes, events);
        for (TWebSocketEvent& event : events) {
            if (!Handle(connection, event)) {
                return;
            }
        }
        if (connection.Wait() != Platform::TTcpConnection::TWait::Readable) {
            return;
        }
        if (!connection.ReadWaiting(std::min(connection.BytesWaiting(), kReadChunk), bytes)) {
            return;
        }
    }
}

bool TWebSocketClient::Handle(Platform::TTcpConnection& connection, TWebSocketEvent& event)
{
    using TKind = TWebSocketEvent::TKind;
    QString error;
    switch (event.Kind) {
    case TKind::Text:
    case TKind::Binary:
        Record({std::move(event.Data), event.Kind == TKind::Text});
        return true;
    case TKind::Ping:
        // Written whole under the connection's write lock, so it never lands
        // inside a message the sender is writing.
        return WriteFrame(connection, TWebSocketOpcode::Pong, event.Data, error);
    case TKind::Pong:
        return true;
    case TKind::Close:
        WriteFrame(connection, TWebSocketOpcode::Close, ClosePayload(event.Code), error);
        connection.Shutdown();
        return false;
    case TKind::Failed: {
        WriteFrame(connection, TWebSocketOpcode::Close, ClosePayload(event.Code), error);
        connection.Shutdown();
        const QString text = QStringLiteral("WebSocket connection failed: the server sent %1. Closed with code %2.")
                                 .arg(event.Error)
                                 .arg(event.Code);
        Post(0, false, [this, text] { m_view.AddLog(text, TLogLevel::Error); });
        return false;
    }
    }
    return true;
}

void TWebSocketClient::Record(TIncoming incoming)
{
    std::lock_guard lock(m_orderMutex);
    if (m_writing && m_heldBackBytes < MaxHeldBack) {
        m_heldBackBytes += incoming.Data.size();
        m_heldBack.push_back(std::move(incoming));
        return;
    }
    RecordHeldBack();
    RecordNow(incoming);
}

void TWebSocketClient::RecordHeldBack()
{
    for (const TIncoming& incoming : m_heldBack) {
        RecordNow(incoming);
    }
    m_heldBack.clear();
    m_heldBackBytes = 0;
}

void TWebSocketClient::RecordNow(const TIncoming& incoming)
{
    if (incoming.Text) {
        m_packets.Recieve(RecordedText(incoming.Data));
        m_view.WriteLog(QStringLiteral("READ TEXT DATA"), ColourRead, QStringLiteral("from server."));
    } else {
        m_packets.Recieve(incoming.Data);
        m_view.WriteLog(QStringLiteral("READ DATA"), ColourRead, QStringLiteral("from server."));
    }
}

bool TWebSocketClient::WriteFrame(Platform::TTcpConnection& connection, TWebSocketOpcode opcode,
                                  QByteArrayView payload, QString& error)
{
    const QByteArray frame = EncodeClientFrame(opcode, payload);
    return connection.Write(frame, WriteLimit(), error) == frame.size();
}

// ---------------------------------------------------------------------------
// Sender thread

void TWebSocketClient::StopSender()
{
    {
        std::lock_guard lock(m_queueMutex);
        m_senderStop = true;
        m_queue.clear();
    }
    m_queueWake.notify_all();
}

void TWebSocketClient::RunSender(std::shared_ptr<Platform::TTcpConnection> connection)
{
    for (;;) {
        TOutgoing message;
        {
            std::unique_lock lock(m_queueMutex);
            m_queueWake.wait(lock, [this] { return m_senderStop || !m_queue.empty(); });
            if (m_senderStop) {
                return;
            }
            message = std::move(m_queue.front());
            m_queue.pop_front();
        }
        {
            std::lock_guard lock(m_orderMutex);
            m_writing = true;
        }
        QString error;
        const bool written = WriteFrame(*connection, message.Opcode, message.Payload, error);
        {
            std::lock_guard lock(m_orderMutex);
            if (written) {
                m_packets.Sent(message.Payload);
            }
            RecordHeldBack();
            m_writing = false;
        }
        if (written) {
            continue;
        }
        // The connection is shut down now; the reader reports its end.
        m_view.WriteLog(QStringLiteral("ERROR"), ColourError,
                        QStringLiteral("Could not send a message of %1 bytes: %2").arg(message.Payload.size()).arg(error));
        return;
    }
}

} // namespace Larkspan
