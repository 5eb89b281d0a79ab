/*
 * Sends and receives datagrams on a socket of one IP family, with receives that another thread can
 * interrupt. ReceiveBatch() tries the socket first and waits in WaitReadable() only when nothing
 * is queued, on the socket and an eventfd together; Receive() is a batch of one. Wake() interrupts
 * a wait and leaves the socket usable, while Close() also sets m_closed, which ends later receives
 * and sends. The sending methods meet in SendRaw(). The batch arrays are members reused from call
 * to call, so only one thread at a time may receive.
 */
#include "platform/UdpSockets.h"

#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace Platform {
namespace {

QString ErrorText(int error)
{
    return qt_error_string(error);
}

// How long a send waits for room in the socket's buffer.
constexpr int kSendWaitMs = 2000;

} // namespace

TUdpSocket::TUdpSocket(int descriptor, int wake, TIpFamily family)
    : m_descriptor(descriptor)
    , m_wake(wake)
    , m_family(family)
{
}

TUdpSocket::~TUdpSocket()
{
    ::close(m_descriptor);
    ::close(m_wake);
}

std::unique_ptr<TUdpSocket> TUdpSocket::Open(TIpFamily family, QString& error)
{
    const int domain = family == TIpFamily::IPv6 ? AF_INET6 : AF_INET;
    const int descriptor = ::socket(domain, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) {
        error = QStringLiteral("Could not create socket: %1").arg(ErrorText(errno));
        return nullptr;
    }
    // Leaves the IPv4 side of a port free, so a socket of each family can bind the same number.
    if (family == TIpFamily::IPv6) {
        const int on = 1;
        ::setsockopt(descriptor, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    }
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        error = QStringLiteral("Could not create socket: %1").arg(ErrorText(errno));
        ::close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<TUdpSocket>(new TUdpSocket(descriptor, wake, family));
}

bool TUdpSocket::Bind(quint16 port, QString& error)
{
    const TSocketAddress address = WildcardAddress(m_family, port);
    if (::bind(m_descriptor, address.Raw(), address.Length) != 0) {
        error = QStringLiteral("Could not bind socket to port %1: %2").arg(port).arg(ErrorText(errno));
        return false;
    }
    return true;
}

// Sends nothing: for UDP it fixes the peer that Send() writes to, and the system then delivers
// only datagrams from that address.
bool TUdpSocket::Connect(const TSocketAddress& to, QString& error)
{
    if (to.Family != m_family) {
        error = QStringLiteral("The address is not of the socket's IP version");
        return false;
    }
    if (::connect(m_descriptor, to.Raw(), to.Length) != 0) {
        error = ErrorText(errno);
        return false;
    }
    return true;
}

bool TUdpSocket::SetBroadcast(bool on, QString& error)
{
    const int value = on ? 1 : 0;
    if (::setsockopt(m_descriptor, SOL_SOCKET, SO_BROADCAST, &value, sizeof value) != 0) {
        error = ErrorText(errno);
        return false;
    }
    return true;
}

void TUdpSocket::SetReceiveBufferSize(int bytes)
{
    ::setsockopt(m_descriptor, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

// 0 stands for a failed query and also for a socket that has no port yet.
quint16 TUdpSocket::LocalPort() const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(m_descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return 0;
    }
    return PeerOfAddress(address).Port;
}

// The caller computes the deadline once, so repeated waits share one limit. Datagram here means
// only that receiving is worth another try: an interrupted poll ends in it as well.
TUdpSocket::TReceive TUdpSocket::WaitReadable(int timeoutMs, std::chrono::steady_clock::time_point deadline,
                                              QString& error)
{
    using Clock = std::chrono::steady_clock;
    int wait = -1;
    if (timeoutMs >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return TReceive::TimedOut;
        }
        wait = static_cast<int>(left);
    }
    pollfd entries[2] = {{m_descriptor, POLLIN, 0}, {m_wake, POLLIN, 0}};
    const int result = ::poll(entries, 2, wait);
    if (result < 0 && errno != EINTR) {
        error = ErrorText(errno);
        return TReceive::Failed;
    }
    // Comes before the wake-up check because Close() writes to the same eventfd and would
    // otherwise be reported as Woken.
    if (m_closed.load(std::memory_order_acquire)) {
        return TReceive::Closed;
    }
    if (result > 0 && (entries[1].revents & POLLIN) != 0) {
        // Reading resets the counter, so several Wake() calls made before this point give a single
        // Woken.
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t drained = ::read(m_wake, &count, sizeof count);
        return TReceive::Woken;
    }
    return TReceive::Datagram;
}

TUdpSocket::TReceive TUdpSocket::Receive(QByteArray& into, int bufferSize, int timeoutMs, qint64& size,
                                         QString& error, TSocketPeer* from)
{
    std::vector<TReceived> one;
    const TReceive result = ReceiveBatch(one, 1, bufferSize, timeoutMs, error);
    // On any other result `into`, `size` and `from` keep their old values.
    if (result == TReceive::Datagram) {
        into = std::move(one.front().Data);
        size = one.front().Size;
        if (from != nullptr) {
            *from = one.front().From.Peer();
        }
    }
    return result;
}

TUdpSocket::TReceive TUdpSocket::ReceiveBatch(std::vector<TReceived>& into, int most, int bufferSize,
                                              int timeoutMs, QString& error)
{
    using Clock = std::chrono::steady_clock;
    // A negative limit becomes 0 only for this sum; WaitReadable() looks at `timeoutMs` itself and
    // then ignores the deadline.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    into.clear();
    most = std::max(1, most);
    bufferSize = std::max(0, bufferSize);
    // One block is cut into a slot for each datagram: 4 messages of 1500 bytes take 6001 bytes,
    // with slots at 0, 1500, 3000 and 4500. The extra byte keeps the block from being empty when
    // `bufferSize` is 0.
    m_batchBuffer.resize(static_cast<std::size_t>(most) * static_cast<std::size_t>(bufferSize) + 1);
    m_batchMessages.resize(static_cast<std::size_t>(most));
    m_batchParts.resize(static_cast<std::size_t>(most));
    m_batchSenders.resize(static_cast<std::size_t>(most));
    auto& messages = m_batchMessages;
    auto& parts = m_batchParts;
    auto& senders = m_batchSenders;
    // Must follow the resizing, which may move the arrays these pointers lead into. The headers
    // are filled anew on each call because recvmmsg overwrites fields such as the sender's address
    // length.
    for (int i = 0; i < most; ++i) {
        parts[i] = {m_batchBuffer.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(bufferSize),
                    static_cast<size_t>(bufferSize)};
        messages[i].msg_hdr = {};
        messages[i].msg_hdr.msg_name = &senders[i];
        messages[i].msg_hdr.msg_namelen = sizeof(sockaddr_storage);
        messages[i].msg_hdr.msg_iov = &parts[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    for (;;) {
        if (m_closed.load(std::memory_order_acquire)) {
            return TReceive::Closed;
        }
        // MSG_TRUNC: each datagram's whole size, even when its buffer holds less.
        const int got = ::recvmmsg(m_descriptor, messages.data(), static_cast<unsigned>(most),
                                   MSG_TRUNC | MSG_DONTWAIT, nullptr);
        if (got > 0) {
            into.resize(static_cast<std::size_t>(got));
            for (int i = 0; i < got; ++i) {
                TReceived& datagram = into[static_cast<std::size_t>(i)];
                datagram.Size = messages[i].msg_len;
                // Size may exceed what is kept: a 2000-byte datagram in a 1500-byte slot gives
                // Size 2000 and 1500 bytes of Data, which is how a caller can tell it was cut.
                const auto kept = static_cast<qsizetype>(std::min<qint64>(datagram.Size, bufferSize));
                datagram.Data = QByteArray(static_cast<const char*>(parts[i].iov_base), kept);
                datagram.From.Storage = senders[i];
                datagram.From.Length = messages[i].msg_hdr.msg_namelen;
                datagram.From.Family = senders[i].ss_family == AF_INET6 ? TIpFamily::IPv6 : TIpFamily::IPv4;
            }
            return TReceive::Datagram;
        }
        const int code = got < 0 ? errno : EAGAIN;
        if (code == EINTR) {
            continue;
        }
        if (code != EAGAIN) {
            error = ErrorText(code);
            return TReceive::Failed;
        }
        // Reached only after an empty read, so a limit of 0 still collects what is already queued
        // before it gives TimedOut. After Datagram the loop reads again, and may find nothing and
        // wait once more.
        const TReceive waited = WaitReadable(timeoutMs, deadline, error);
        if (waited != TReceive::Datagram) {
            return waited;
        }
    }
}

qint64 TUdpSocket::SendRaw(const QByteArray& data, const sockaddr* to, socklen_t length, QString& error)
{
    if (m_closed.load(std::memory_order_acquire)) {
        error = QStringLiteral("The socket is closed");
        return -1;
    }
    // Checked up front so that the message can name the limit and the IP version.
    if (data.size() > MaxDatagram()) {
        error = QStringLiteral("A datagram of %1 bytes is longer than the %2 bytes UDP over %3 can carry")
                    .arg(data.size())
                    .arg(MaxDatagram())
                    .arg(m_family == TIpFamily::IPv6 ? QStringLiteral("IPv6") : QStringLiteral("IPv4"));
        return -1;
    }
    for (;;) {
        const ssize_t sent = ::sendto(m_descriptor, data.constData(), static_cast<size_t>(data.size()),
                                      MSG_NOSIGNAL | MSG_DONTWAIT, to, length);
        if (sent >= 0) {
            // An empty datagram is valid and returns 0, so only -1 means failure.
            return sent;
        }
        const int code = errno;
        if (code == EINTR) {
            continue;
        }
        if (code == EAGAIN) {
            pollfd entry{m_descriptor, POLLOUT, 0};
            // Room in the buffer leads to another send of the same datagram, which goes out whole
            // or not at all, so no partial count is kept.
            if (::poll(&entry, 1, kSendWaitMs) > 0 && (entry.revents & POLLOUT) != 0) {
                continue;
            }
            error = QStringLiteral("The socket's send buffer stayed full for %1 ms").arg(kSendWaitMs);
            return -1;
        }
        error = ErrorText(code);
        return -1;
    }
}

qint64 TUdpSocket::SendTo(const QByteArray& data, const TSocketAddress& to, QString& error)
{
    if (to.Family != m_family) {
        error = QStringLiteral("The address is not of the socket's IP version");
        return -1;
    }
    return SendRaw(data, to.Raw(), to.Length, error);
}

qint64 TUdpSocket::SendTo(const QByteArray& data, const TSocketPeer& to, QString& error)
{
    // Host names are not looked up here; text that is no numeric address is an error.
    const std::optional<TSocketAddress> address = NumericAddress(to);
    if (!address) {
        error = QStringLiteral("\"%1\" is no numeric address").arg(to.Host);
        return -1;
    }
    return SendTo(data, *address, error);
}

qint64 TUdpSocket::Send(const QByteArray& data, QString& error)
{
    // The null address makes the system use the peer set by Connect(); without one the send fails.
    return SendRaw(data, nullptr, 0, error);
}

void TUdpSocket::Wake()
{
    // The counter stays readable until it is read, so a wake-up sent before the receiver starts to
    // wait is not lost.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
}

void TUdpSocket::Close()
{
    // Set before Wake(), so the woken receiver finds it and returns Closed.
    m_closed.store(true, std::memory_order_release);
    Wake();
}

} // namespace Platform
