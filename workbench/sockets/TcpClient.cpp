#include "sockets/TcpClient.h"

#include "sockets/RequestList.h"

#include "platform/TcpConnect.h"
#include "platform/TcpSockets.h"

namespace Larkspan {

TTCPClient::TTCPClient(ISocketClientView& view, TRequestList& packets)
    : TSocketClient(view, packets)
{
}

TTCPClient::~TTCPClient()
{
    StopReader();
    CloseSocket();
}

QString TTCPClient::Host() const
{
    std::lock_guard lock(m_mutex);
    return m_host;
}

void TTCPClient::SetHost(const QString& host)
{
    std::lock_guard lock(m_mutex);
    m_host = host;
}

std::shared_ptr<Platform::TTcpConnection> TTCPClient::Connection() const
{
    std::lock_guard lock(m_mutex);
    return m_connection;
}

bool TTCPClient::IsOpen() const
{
    const auto connection = Connection();
    return connection != nullptr && connection->Connected();
}

bool TTCPClient::Open(QString& error)
{
    std::shared_ptr<Platform::TTcpConnection> connection =
        Platform::ConnectTcp(Host(), Port(), ConnectTimeout(), error);
    if (connection == nullptr) {
        return false;
    }
    StopSender(); // the one of an earlier connection the peer ended
    std::lock_guard lock(m_mutex);
    m_connection = connection;
    m_stopSender = false;
    m_sends.clear();
    m_sender = std::thread([this, connection] { SendLoop(connection); });
    return true;
}

void TTCPClient::CloseSocket()
{
    if (const auto connection = Connection()) {
        connection->Shutdown(); // wakes the reader and a stalled write
    }
    StopSender();
}

void TTCPClient::StopSender()
{
    std::thread sender;
    {
        std::lock_guard lock(m_mutex);
        m_stopSender = true;
        m_sends.clear();
        sender.swap(m_sender);
    }
    m_sendReady.notify_all();
    if (sender.joinable()) {
        sender.join(); // it never waits for another thread
    }
}

bool TTCPClient::TakeWaiting(Platform::TTcpConnection& connection, bool record)
{
    // Taking and recording are one step: the reader and the sender both
    // take, and their records must keep the order of the bytes.
    std::lock_guard lock(m_readMutex);
    m_readBuffer.resize(0);
    const qint64 waiting = connection.BytesWaiting();
    if (waiting > 0) {
        connection.ReadWaiting(waiting, m_readBuffer);
    }
    if (record && !m_readBuffer.isEmpty()) {
        m_packets.Recieve(m_readBuffer);
    }
    return !m_readBuffer.isEmpty();
}

bool TTCPClient::ReadOnce()
{
    const auto connection = Connection();
    if (connection == nullptr || !connection->Connected()) {
        return false;
    }
    switch (connection->Wait(-1)) {
    case Platform::TTcpConnection::TWait::Readable: {
        const bool record = CheckReceive();
        if (TakeWaiting(*connection, record) && record) {
            m_view.WriteLog(QStringLiteral("READ DATA"), ClientLines::ColourReadData, QStringLiteral("from server."));
        }
        return true;
    }
    case Platform::TTcpConnection::TWait::Ended:
        // Whatever came before the end was read by the passes before.
        if (!ReaderStopping()) {
            ReportClosed();
        }
        return false;
    case Platform::TTcpConnection::TWait::TimedOut:
        return true;
    }
    return true;
}

bool TTCPClient::Send(const QByteArray& data, QString& error)
{
    if (!IsOpen()) {
        error = QStringLiteral("Not connected");
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_sends.push_back(data);
    }
    m_sendReady.notify_all();
    return true;
}

int TTCPClient::QueuedSends() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_sends.size());
}

void TTCPClient::SendLoop(std::shared_ptr<Platform::TTcpConnection> connection)
{
    for (;;) {
        QByteArray data;
        {
            std::unique_lock lock(m_mutex);
            m_sendReady.wait(lock, [&] { return m_stopSender || !m_sends.empty(); });
            if (m_stopSender) {
                return;
            }
            data = m_sends.front();
        }
        QString error;
        const qint64 sent = connection->Write(data, WriteStall, error);
        {
            std::lock_guard lock(m_mutex);
            if (!m_sends.empty()) {
                m_sends.pop_front();
            }
        }
        // Only what the system took is recorded, after it took it.
        if (sent > 0) {
            m_packets.Sent(sent == data.size() ? data : data.left(sent));
        }
        if (sent < data.size()) {
            m_view.WriteLog(QStringLiteral("ERROR"), ClientLines::ColourError,
                            QStringLiteral("Could not send: %1. %2 of %3 bytes sent.").arg(error).arg(sent).arg(data.size()));
            continue;
        }
        // A reply already waiting belongs to this send.
        TakeWaiting(*connection, true);
    }
}

} // namespace Larkspan
