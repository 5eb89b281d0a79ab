#include "sockets/TcpMapper.h"

#include "sockets/RequestList.h"
#include "sockets/TcpServer.h"
#include "sockets/TcpServerConnection.h"

#include "platform/TcpConnect.h"
#include "platform/TcpSockets.h"

#include <Tamb/SystemThreads/HandOff.h>

#include <algorithm>

namespace Larkspan {

TTCPMapper::TTCPMapper(ITCPMapperView& view, TTCPServer& server)
    : m_view(view)
    , m_server(server)
{
    m_serverRunning = m_server.Active();
    m_server.SetRunningObserver([this](bool running) {
        {
            std::lock_guard lock(m_mutex);
            m_serverRunning = running;
        }
        m_changed.notify_all();
    });
    m_server.SetMapper(this);
}

TTCPMapper::~TTCPMapper()
{
    *m_alive = false;
    m_server.SetMapper(nullptr);
    m_server.SetRunningObserver({});
    std::shared_ptr<Platform::TTcpConnection> connection;
    {
        std::lock_guard lock(m_mutex);
        connection = std::move(m_connection);
        m_stopReader = true;
    }
    m_changed.notify_all();
    if (connection != nullptr) {
        connection->Shutdown();
    }
    JoinReader();
}

bool TTCPMapper::Connected() const
{
    std::lock_guard lock(m_mutex);
    return m_connection != nullptr;
}

QString TTCPMapper::Host() const
{
    std::lock_guard lock(m_mutex);
    return m_host;
}

quint16 TTCPMapper::Port() const
{
    std::lock_guard lock(m_mutex);
    return m_port;
}

bool TTCPMapper::Send(const QByteArray& data, QString& error)
{
    std::shared_ptr<Platform::TTcpConnection> connection;
    {
        std::lock_guard lock(m_mutex);
        connection = m_connection;
    }
    if (connection == nullptr) {
        error = QStringLiteral("Mapper is offline.");
        return false;
    }
    // A failed write ends the connection; the reader then turns the mapper off.
    const auto timeout = std::chrono::milliseconds(std::max(1, m_server.TerminateWaitTime()));
    return connection->Write(data, timeout, error) == data.size();
}

bool TTCPMapper::SetEnabled(bool ticked, const QString& host, quint16 port)
{
    if (ticked == Connected()) {
        return ticked;
    }
    if (ticked && host.trimmed().isEmpty()) {
        m_view.ShowWarning(QStringLiteral("A destination is required!"));
        return false;
    }
    if (ticked) {
        Connect(host, port);
    } else {
        Disconnect();
    }
    return Connected();
}

void TTCPMapper::Stop()
{
    Disconnect();
}

void TTCPMapper::Connect(const QString& host, quint16 port)
{
    JoinReader(); // a reader left over from a destination that closed
    std::unique_ptr<Platform::TTcpConnection> opened;
    QString error;
    m_view.RunConnecting([&] { opened = Platform::ConnectTcp(host, port, 0, error); });
    if (opened == nullptr) {
        m_view.WriteLog(QStringLiteral("[PORT MAPPER]"), ColourMapper,
                        QStringLiteral("Could not connect to \"%1\"\". E: \"%2\"").arg(host, error));
        m_view.AddLog(QStringLiteral("Could not connect mapper to \"%1\". Error: %2").arg(host, error),
                      TLogLevel::Error);
        return;
    }
    std::shared_ptr<Platform::TTcpConnection> connection = std::move(opened);
    {
        std::lock_guard lock(m_mutex);
        m_connection = connection;
        m_host = host;
        m_port = port;
        m_stopReader = false;
    }
    m_view.WriteLog(QStringLiteral("[PORT MAPPER]"), ColourMapper,
                    QStringLiteral("Connected to port mapper with host \"%1\"").arg(host));
    m_reader = std::thread([this, connection, alive = m_alive] { ReadLoop(connection, alive); });
}

void TTCPMapper::Disconnect()
{
    std::shared_ptr<Platform::TTcpConnection> connection;
    QString host;
    {
        std::lock_guard lock(m_mutex);
        connection = std::move(m_connection);
        m_connection = nullptr;
        host = m_host;
        m_stopReader = true;
    }
    m_changed.notify_all();
    if (connection != nullptr) {
        connection->Shutdown(); // wakes the reader
    }
    JoinReader();
    if (connection != nullptr) {
        m_view.WriteLog(QStringLiteral("[PORT MAPPER]"), ColourMapper,
                        QStringLiteral("Disconnected from port mapper with host \"%1\"").arg(host));
    }
}

void TTCPMapper::JoinReader()
{
    if (!m_reader.joinable()) {
        return;
    }
    // The reader never waits for this thread (it only posts to it); its
    // writes give up after the terminate wait time.
    m_reader.join();
}

void TTCPMapper::ReadLoop(std::shared_ptr<Platform::TTcpConnection> connection, std::shared_ptr<bool> alive)
{
    QByteArray data; // every read reuses it: what is kept elsewhere is copied there
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopReader) {
                return;
            }
        }
        if (connection->Wait(-1) != Platform::TTcpConnection::TWait::Readable) {
            break;
        }
        {
            // While the server is offline the data waits in the socket.
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stopReader || m_serverRunning; });
            if (m_stopReader) {
                return;
            }
        }
        if (!connection->ReadWaiting(connection->BytesWaiting(), data)) {
            break;
        }
        if (!data.isEmpty()) {
            Forward(data);
        }
    }
    // The destination closed (or the connection failed): turn off on the
    // user-interface thread, unless the user did meanwhile.
    Tamb::HandOff::PostToUiThread([this, connection, alive] {
        if (*alive) {
            DestinationClosed(connection);
        }
    });
}

void TTCPMapper::Forward(const QByteArray& data)
{
    const QString host = Host();
    const quint16 port = Port();
    m_server.Packets().MapperRecieve(data, host, port);
    m_view.WriteLog(QStringLiteral("[ -> ] MAPPER"), ColourSentOn,
                    QStringLiteral("Sent data from mapper \"%1\" on port %2 to all connections.").arg(host).arg(port));
    const auto timeout = std::chrono::milliseconds(std::max(1, m_server.TerminateWaitTime()));
    for (const std::shared_ptr<TTCPServerConnection>& record : m_server.Connections().Snapshot()) {
        if (record->Active()) {
            QString error;
            record->Context()->Write(data, timeout, error); // serialised with the worker's replies
        }
    }
}

void TTCPMapper::DestinationClosed(const std::shared_ptr<Platform::TTcpConnection>& connection)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_connection != connection) {
            return; // already switched off or reconnected
        }
    }
    Disconnect();
    m_view.MapperTurnedOff();
}

} // namespace Larkspan
