#pragma once

#include "sockets/SocketClient.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace Platform {
class TUdpSocket;
struct TSocketAddress;
}

namespace Larkspan {

// The UDP client: one socket bound to a destination, so only its datagrams
// are read, and a reader thread that waits for them within the receive
// timeout. "Send connection-less" sends one datagram without it.
class TUDPClient final : public TSocketClient {
public:
    static constexpr quint32 ColourDataRead = 0xFFFFA500;

    TUDPClient(ISocketClientView& view, TRequestList& packets);
    ~TUDPClient() override;

    // `Host`, `Port`, IP version, `ReceiveTimeout` (ms; 0 and negative values
    // wait without limit), `BufferSize` (1-65535), `BroadcastEnabled`.
    QString Host() const;
    void SetHost(const QString& host);
    quint16 Port() const { return m_port.load(); }
    void SetPort(quint16 port) { m_port.store(port); }
    bool IPv6() const { return m_ipv6.load(); }
    void SetIPv6(bool ipv6) { m_ipv6.store(ipv6); }
    int ReceiveTimeout() const { return m_receiveTimeout.load(); }
    void SetReceiveTimeout(int ms);
    int BufferSize() const { return m_bufferSize.load(); }
    void SetBufferSize(int bytes);
    bool BroadcastEnabled() const { return m_broadcast.load(); }
    void SetBroadcastEnabled(bool on);

    bool IsOpen() const override;

    // "Send" to the destination of the open socket; "Send connection-less"
    // to the destination as it is set now. Each records the datagram once it
    // went; false, with `error`, when it did not.
    bool Send(const QByteArray& data, QString& error);
    bool SendConnectionless(const QByteArray& data, QString& error);

protected:
    bool Open(QString& error) override;
    void CloseSocket() override;
    bool ReadOnce() override;
    void WakeSocket() override;

private:
    std::shared_ptr<Platform::TUdpSocket> Socket() const;
    // A socket of the set IP version (broadcast as set) and the destination
    // resolved for it.
    std::unique_ptr<Platform::TUdpSocket> SocketTo(Platform::TSocketAddress& destination, QString& error) const;

    mutable std::mutex m_mutex;
    QString m_host;
    std::atomic<quint16> m_port{0};
    std::atomic<bool> m_ipv6{false};
    std::atomic<int> m_receiveTimeout{1000};
    std::atomic<int> m_bufferSize{8192};
    std::atomic<bool> m_broadcast{true};
    std::shared_ptr<Platform::TUdpSocket> m_socket;
    QByteArray m_buffer; // the reader's
};

} // namespace Larkspan
