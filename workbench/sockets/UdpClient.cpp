#include "sockets/UdpClient.h"

#include "sockets/RequestList.h"

#include "platform/SocketAddress.h"
#include "platform/UdpSockets.h"

#include <algorithm>

namespace Larkspan {

TUDPClient::TUDPClient(ISocketClientView& view, TRequestList& packets)
    : TSocketClient(view, packets)
{
}

TUDPClient::~TUDPClient()
{
    StopReader();
    CloseSocket();
}

QString TUDPClient::Host() const
{
    std::lock_guard lock(m_mutex);
    return m_host;
}

void TUDPClient::SetHost(const QString& host)
{
    std::lock_guard lock(m_mutex);
    m_host = host;
}

void TUDPClient::SetReceiveTimeout(int ms)
{
    m_receiveTimeout.store(ms);
    WakeSocket(); // a wait under the old limit starts again under the new one
}

void TUDPClient::WakeSocket()
{
    if (const auto socket = Socket()) {
        socket->Wake();
    }
}

void TUDPClient::SetBufferSize(int bytes)
{
    m_bufferSize.store(std::clamp(bytes, 1, 65535));
}

void TUDPClient::SetBroadcastEnabled(bool on)
{
    m_broadcast.store(on);
    if (const auto socket = Socket()) {
        QString error;
        if (!socket->SetBroadcast(on, error)) {
            m_view.WriteLog(QStringLiteral("ERROR"), ClientLines::ColourError, error);
        }
    }
}

std::shared_ptr<Platform::TUdpSocket> TUDPClient::Socket() const
{
    std::lock_guard lock(m_mutex);
    return m_socket;
}

bool TUDPClient::IsOpen() const
{
    const auto socket = Socket();
    return socket != nullptr && socket->IsOpen();
}

std::unique_ptr<Platform::TUdpSocket> TUDPClient::SocketTo(Platform::TSocketAddress& destination, QString& error) const
{
    const Platform::TIpFamily family = IPv6() ? Platform::TIpFamily::IPv6 : Platform::TIpFamily::IPv4;
    const std::vector<Platform::TSocketAddress> addresses = Platform::ResolveAddresses(Host(), Port(), family, error);
    if (addresses.empty()) {
        return nullptr;
    }
    destination = addresses.front();
    std::unique_ptr<Platform::TUdpSocket> socket = Platform::TUdpSocket::Open(family, error);
    if (socket == nullptr || !socket->SetBroadcast(BroadcastEnabled(), error)) {
        return nullptr;
    }
    return socket;
}

bool TUDPClient::Open(QString& error)
{
    Platform::TSocketAddress destination;
    std::shared_ptr<Platform::TUdpSocket> socket = SocketTo(destination, error);
    if (socket == nullptr || !socket->Connect(destination, error)) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_socket = std::move(socket);
    return true;
}

void TUDPClient::CloseSocket()
{
    if (const auto socket = Socket()) {
        socket->Close(); // wakes the reader
    }
}

bool TUDPClient::ReadOnce()
{
    const auto socket = Socket();
    if (socket == nullptr || !socket->IsOpen() || !CheckReceive()) {
        return false; // datagrams wait in the socket until the box is on again
    }
    const int bufferSize = BufferSize();
    const int timeout = ReceiveTimeout();
    qint64 size = 0;
    QString error;
    switch (socket->Receive(m_buffer, bufferSize, timeout > 0 ? timeout : -1, size, error)) {
    case Platform::TUdpSocket::TReceive::Datagram:
        if (size > bufferSize) {
            m_view.WriteLog(QStringLiteral("DATA READ"), ColourDataRead,
                            QStringLiteral("Could not read data from server. Error: A datagram of %1 bytes is longer than "
                                           "the buffer size of %2 bytes; it was dropped.")
                                .arg(size)
                                .arg(bufferSize));
        } else if (size > 0) {
            m_packets.Recieve(m_buffer);
            m_view.WriteLog(QStringLiteral("READ DATA"), ClientLines::ColourReadData, QStringLiteral("from server."));
        }
        return true;
    case Platform::TUdpSocket::TReceive::Failed:
        m_view.WriteLog(QStringLiteral("DATA READ"), ColourDataRead,
                        QStringLiteral("Could not read data from server. Error: ") + error);
        return true;
    case Platform::TUdpSocket::TReceive::Closed:
        return false;
    case Platform::TUdpSocket::TReceive::TimedOut:
    case Platform::TUdpSocket::TReceive::Woken:
        return true;
    }
    return true;
}

bool TUDPClient::Send(const QByteArray& data, QString& error)
{
    const auto socket = Socket();
    if (socket == nullptr || !socket->IsOpen()) {
        error = QStringLiteral("Not connected");
        return false;
    }
    if (socket->Send(data, error) < 0) {
        return false;
    }
    m_packets.Sent(data);
    return true;
}

bool TUDPClient::SendConnectionless(const QByteArray& data, QString& error)
{
    Platform::TSocketAddress destination;
    const std::unique_ptr<Platform::TUdpSocket> socket = SocketTo(destination, error);
    if (socket == nullptr || socket->SendTo(data, destination, error) < 0) {
        return false;
    }
    m_packets.Sent(data);
    return true;
}

} // namespace Larkspan
