#pragma once

#include "platform/SocketAddress.h"
#include "platform/TcpSockets.h"

#include <sys/socket.h>
#include <sys/uio.h>

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace Platform {

// A UDP socket of one family (IPv6 sockets are IPv6 only: no IPv4-mapped
// senders). One thread receives while others send, wake it or close it.
// Broadcast is off until asked for.
class TUdpSocket final {
public:
    // The largest datagram each family can carry.
    static constexpr int MaxDatagramIPv4 = 65507;
    static constexpr int MaxDatagramIPv6 = 65527;

    enum class TReceive {
        Datagram, // `into` holds it (cut to the buffer when `size` is larger)
        TimedOut,
        Woken,    // Wake() was called
        Closed,   // Close() was called
        Failed,   // `error` tells why; the socket stays usable
    };

    ~TUdpSocket();
    TUdpSocket(const TUdpSocket&) = delete;
    TUdpSocket& operator=(const TUdpSocket&) = delete;

    static std::unique_ptr<TUdpSocket> Open(TIpFamily family, QString& error);

    TIpFamily Family() const { return m_family; }
    int MaxDatagram() const { return m_family == TIpFamily::IPv6 ? MaxDatagramIPv6 : MaxDatagramIPv4; }

    // Binds the wildcard address on `port` (0: the system chooses).
    bool Bind(quint16 port, QString& error);
    // Sends go to `to` and only its datagrams are received.
    bool Connect(const TSocketAddress& to, QString& error);
    bool SetBroadcast(bool on, QString& error);
    // Asks the system for a receive buffer of this many bytes (it may give less).
    void SetReceiveBufferSize(int bytes);
    quint16 LocalPort() const;

    // Waits at most `timeoutMs` (negative: no limit) for one datagram and
    // reads at most `bufferSize` bytes of it; `size` is its whole size.
    // `from` receives the sender when given.
    TReceive Receive(QByteArray& into, int bufferSize, int timeoutMs, qint64& size, QString& error,
                     TSocketPeer* from = nullptr);

    // One datagram of a batch: at most `bufferSize` bytes of it, its whole
    // size and its sender.
    struct TReceived {
        QByteArray Data;
        qint64 Size = 0;
        TSocketAddress From;
    };
    // Waits as Receive() does for a datagram, then takes it and those already
    // waiting behind it, `most` at the most, in arrival order, each in a
    // buffer of its own size. Receiving thread only.
    TReceive ReceiveBatch(std::vector<TReceived>& into, int most, int bufferSize, int timeoutMs, QString& error);

    // Sends one whole datagram; its size, or -1 with `error`.
    qint64 SendTo(const QByteArray& data, const TSocketAddress& to, QString& error);
    qint64 SendTo(const QByteArray& data, const TSocketPeer& to, QString& error);
    // To the address given to Connect().
    qint64 Send(const QByteArray& data, QString& error);

    // Makes a waiting Receive return Woken (once). Any thread.
    void Wake();
    // Receives return Closed from now on, sends fail. Any thread.
    void Close();
    bool IsOpen() const { return !m_closed.load(std::memory_order_acquire); }

private:
    TUdpSocket(int descriptor, int wake, TIpFamily family);
    // Waits for the socket or the wake signal; Datagram when the socket is readable.
    TReceive WaitReadable(int timeoutMs, std::chrono::steady_clock::time_point deadline, QString& error);
    qint64 SendRaw(const QByteArray& data, const sockaddr* to, socklen_t length, QString& error);

    int m_descriptor;
    int m_wake;
    TIpFamily m_family;
    std::atomic<bool> m_closed{false};
    // ReceiveBatch's buffers, kept between calls (the receiving thread's alone).
    std::vector<char> m_batchBuffer;
    std::vector<mmsghdr> m_batchMessages;
    std::vector<iovec> m_batchParts;
    std::vector<sockaddr_storage> m_batchSenders;
};

} // namespace Platform
