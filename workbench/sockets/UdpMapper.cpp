#include "sockets/UdpMapper.h"

#include "sockets/RequestList.h"
#include "sockets/UdpServer.h"

#include "platform/SocketAddress.h"
#include "platform/UdpSockets.h"

#include <Tamb/SystemThreads/HandOff.h>

namespace Larkspan {

TUDPMapper::TUDPMapper(IUDPMapperView& view, TUDPServer& server)
    : m_view(view)
    , m_server(server)
{
    m_server.SetMapper(this);
}

TUDPMapper::~TUDPMapper()
{
    *m_alive = false;
    m_server.SetMapper(nullptr);
    Stop();
}

bool TUDPMapper::Send(const QByteArray& data, QString& error)
{
    if (m_socket == nullptr) {
        error = QStringLiteral("Mapper is offline.");
        return false;
    }
    return m_socket->Send(data, error) == data.size();
}

bool TUDPMapper::SetEnabled(bool ticked, const QString& host, quint16 port)
{
    if (ticked == Connected()) {
        return ticked;
    }
    if (ticked && host.trimmed().isEmpty()) {
        m_view.ShowWarning(QStringLiteral("A destination is required!"));
        return false;
    }
    if (!ticked) {
        Stop();
        return false;
    }
    QString error;
    std::unique_ptr<Platform::TUdpSocket> opened;
    m_view.RunConnecting([&] { opened = Open(host, port, error); });
    if (opened == nullptr) {
        // Left ticked, the server would list redirects that never went.
        m_view.ShowError(QStringLiteral("Could not open the port mapper to \"%1\" on port %2: %3")
                             .arg(host)
                             .arg(port)
                             .arg(error));
        return false;
    }
    m_socket = std::move(opened);
    m_host = host;
    m_port = port;
    m_reader = std::thread([this, socket = m_socket.get(), alive = m_alive] { ReadLoop(socket, alive); });
    return true;
}

std::unique_ptr<Platform::TUdpSocket> TUDPMapper::Open(const QString& host, quint16 port, QString& error)
{
    const std::vector<Platform::TSocketAddress> addresses =
        Platform::ResolveAddresses(host, port, Platform::TIpFamily::IPv4, error);
    if (addresses.empty()) {
        return nullptr;
    }
    std::unique_ptr<Platform::TUdpSocket> socket = Platform::TUdpSocket::Open(Platform::TIpFamily::IPv4, error);
    if (socket == nullptr || !socket->Connect(addresses.front(), error)) {
        return nullptr;
    }
    return socket;
}

void TUDPMapper::Stop()
{
    if (m_socket == nullptr) {
        return;
    }
    m_socket->Close(); // ends a reader waiting on it
    if (m_reader.joinable()) {
        m_reader.join();
    }
    m_socket.reset();
}

void TUDPMapper::ReadLoop(Platform::TUdpSocket* socket, std::shared_ptr<bool> alive)
{
    for (;;) {
        QByteArray data;
        qint64 size = 0;
        QString error;
        switch (socket->Receive(data, DatagramLimit, -1, size, error)) {
        case Platform::TUdpSocket::TReceive::Closed:
            return;
        case Platform::TUdpSocket::TReceive::Failed:
            m_view.WriteLog(QStringLiteral("MAPPER"), ColourError,
                            QStringLiteral("Could not read data from mapper. Error: ") + error);
            break;
        case Platform::TUdpSocket::TReceive::Datagram:
            if (!data.isEmpty()) {
                // The server's peers belong to the user-interface thread.
                Tamb::HandOff::PostToUiThread([this, alive, data] {
                    if (*alive && m_socket != nullptr) {
                        Deliver(data);
                    }
                });
            }
            break;
        case Platform::TUdpSocket::TReceive::TimedOut:
        case Platform::TUdpSocket::TReceive::Woken:
            break;
        }
    }
}

void TUDPMapper::Deliver(const QByteArray& data)
{
    if (!m_server.Active()) {
        return; // no server socket to send from
    }
    m_server.Packets().MapperRecieve(data, m_host, m_port);
    m_view.WriteLog(QStringLiteral("REDIRECT"), ColourRedirect, QStringLiteral("Redirected mapper packet to clients."));
    QString error;
    if (m_server.SendToAll(data, error) < m_server.Connections().Count()) {
        m_view.WriteLog(QStringLiteral("MAPPER"), ColourError, QStringLiteral("Could not redirect mapper packet. Error: ") + error);
    }
}

} // namespace Larkspan
