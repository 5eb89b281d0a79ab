/*
 * Wraps connected and listening TCP sockets in blocking calls that another thread can end. A
 * connection does its I/O with MSG_DONTWAIT and leaves the waiting to poll; m_open, cleared by a
 * failure, the peer's end or Shutdown(), tells its loops to stop. Where both mutexes are needed,
 * m_writeMutex is taken before m_descriptorMutex. The listener polls its socket together with an
 * eventfd that Close() makes readable, and hands each accepted descriptor to a new TTcpConnection,
 * which closes it.
 */
#include "platform/TcpSockets.h"

#include "platform/SocketAddress.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <algorithm>

namespace Platform {
namespace {

QString ErrorText(int error)
{
    return qt_error_string(error);
}

// Waits for `events` on `descriptor`; -1 waits without end. Returns the
// events seen, 0 when the time passed.
short PollOne(int descriptor, short events, int timeoutMs)
{
    pollfd entry{descriptor, events, 0};
    for (;;) {
        const int result = ::poll(&entry, 1, timeoutMs);
        if (result > 0) {
            return entry.revents;
        }
        if (result == 0) {
            return 0;
        }
        if (errno != EINTR) {
            // A failing poll is reported as an event, so callers need no separate error path.
            return POLLERR;
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------

TTcpConnection::TTcpConnection(int descriptor, TSocketPeer peer)
    : m_descriptor(descriptor)
    , m_peer(std::move(peer))
{
}

TTcpConnection::~TTcpConnection()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
}

bool TTcpConnection::WaitReadable()
{
    // Wait() without a limit does not time out, so that case only completes the switch.
    for (;;) {
        switch (Wait()) {
        case TWait::Readable:
            return true;
        case TWait::Ended:
            return false;
        case TWait::TimedOut:
            break;
        }
    }
}

TTcpConnection::TWait TTcpConnection::Wait(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Connected()) {
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                return TWait::TimedOut;
            }
            wait = static_cast<int>(left);
        }
        const short events = PollOne(m_descriptor, POLLIN, wait);
        // Shutdown() from another thread ends the poll; this check makes the result Ended even if
        // unread bytes remain.
        if (!Connected()) {
            break;
        }
        // Looked at before the hang-up events, so data sent just before the peer closed is still
        // delivered: after 300 bytes and a close, the answer is Readable until those bytes are
        // read, then Ended.
        if (BytesWaiting() > 0) {
            return TWait::Readable;
        }
        if ((events & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0) {
            // Readable with nothing waiting is the peer's end (or a failure).
            char probe;
            const ssize_t peeked = ::recv(m_descriptor, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
            if (peeked > 0) {
                return TWait::Readable;
            }
            // Neither error proves an end, so the wait goes on with the time left; a result of 0
            // is the peer's orderly close.
            if (peeked < 0 && (errno == EAGAIN || errno == EINTR)) {
                continue;
            }
            m_open.store(false, std::memory_order_release);
        }
    }
    return TWait::Ended;
}

qint64 TTcpConnection::BytesWaiting() const
{
    int count = 0;
    if (::ioctl(m_descriptor, FIONREAD, &count) != 0) {
        return 0;
    }
    return count;
}

bool TTcpConnection::ReadWaiting(qint64 count, QByteArray& into)
{
    // Sized up front so that recv writes straight into it; on failure it is cut to what came. If
    // 60 of 100 bytes arrive before the end, `into` holds those 60 and the result is false.
    into.resize(count);
    qint64 done = 0;
    while (done < count) {
        const ssize_t got = ::recv(m_descriptor, into.data() + done, static_cast<size_t>(count - done), MSG_DONTWAIT);
        if (got > 0) {
            done += got;
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // This wait has no limit of its own; Shutdown() ends it, because recv then returns 0 and
        // the loop leaves by the failure path.
        if (got < 0 && errno == EAGAIN && PollOne(m_descriptor, POLLIN, -1) != POLLERR) {
            continue;
        }
        into.resize(done);
        m_open.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

bool TTcpConnection::WriteAll(const QByteArray& data, std::chrono::milliseconds timeout)
{
    QString error;
    // A short count means failure. Empty data gives 0 == 0, thus true, without the connection
    // being looked at.
    return Write(data, timeout, error) == data.size();
}

qint64 TTcpConnection::Write(const QByteArray& data, std::chrono::milliseconds timeout, QString& error)
{
    std::lock_guard lock(m_writeMutex);
    qsizetype done = 0;
    while (done < data.size()) {
        if (!Connected()) {
            error = QStringLiteral("The connection is closed");
            return done;
        }
        const ssize_t sent = ::send(m_descriptor, data.constData() + done, static_cast<size_t>(data.size() - done),
                                    MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            done += sent;
            continue;
        }
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent < 0 && errno == EAGAIN) {
            // The timeout starts afresh at each wait, so it bounds one stall and not the whole
            // write.
            const short events = PollOne(m_descriptor, POLLOUT, static_cast<int>(timeout.count()));
            if ((events & POLLOUT) != 0) {
                continue;
            }
            error = events == 0 ? QStringLiteral("The peer took nothing for %1 ms").arg(timeout.count())
                                : QStringLiteral("The connection failed");
        } else {
            error = sent < 0 ? ErrorText(errno) : QStringLiteral("The connection is closed");
        }
        // Failed, or the peer took nothing for the whole timeout.
        Shutdown();
        // Counts what the system accepted, not what the peer has read: with 400 of 1000 bytes
        // taken, 400 is returned and `error` says why. The stream was cut mid-message, which is
        // why the connection has been ended rather than left for another write.
        return done;
    }
    return done;
}

void TTcpConnection::Shutdown()
{
    // Cleared before the socket is shut down, so a thread woken by that finds the connection
    // ended. m_writeMutex must not be taken here: Write() calls this while holding it and would
    // deadlock.
    m_open.store(false, std::memory_order_release);
    std::lock_guard lock(m_descriptorMutex);
    if (m_descriptor >= 0) {
        ::shutdown(m_descriptor, SHUT_RDWR);
    }
}

void TTcpConnection::Release()
{
    Shutdown(); // a write still under way fails now instead of waiting
    // Waits until the write under way has left, so the descriptor number is not closed, and
    // perhaps reused by the system, while send or poll still works on it.
    std::lock_guard writing(m_writeMutex);
    std::lock_guard lock(m_descriptorMutex);
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        // Keeps the destructor and later Shutdown() calls from touching a number that may by then
        // belong to another file.
        m_descriptor = -1;
    }
}

// ---------------------------------------------------------------------------

TTcpListener::TTcpListener(int descriptor, int wake, TIpFamily family, quint16 port)
    : m_descriptor(descriptor)
    , m_spare(::open("/dev/null", O_RDONLY | O_CLOEXEC))
    , m_wake(wake)
    , m_family(family)
    , m_port(port)
{
}

TTcpListener::~TTcpListener()
{
    ::close(m_descriptor);
    ::close(m_wake);
    if (m_spare >= 0) {
        ::close(m_spare);
    }
}

std::unique_ptr<TTcpListener> TTcpListener::Listen(TIpFamily family, quint16 port, int backlog, QString& error,
                                                   bool* unsupported)
{
    if (unsupported != nullptr) {
        *unsupported = false;
    }
    const int domain = family == TIpFamily::IPv6 ? AF_INET6 : AF_INET;
    const int descriptor = ::socket(domain, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) {
        const int code = errno;
        if (unsupported != nullptr) {
            *unsupported = code == EAFNOSUPPORT || code == EPROTONOSUPPORT;
        }
        error = QStringLiteral("Could not create socket: %1").arg(ErrorText(code));
        return nullptr;
    }
    // Lets a restarted program bind its port while old connections on it are still in TIME_WAIT.
    const int on = 1;
    ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_storage address{};
    socklen_t length = 0;
    if (family == TIpFamily::IPv6) {
        ::setsockopt(descriptor, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_any;
        v6.sin6_port = htons(port);
        length = sizeof v6;
    } else {
        auto& v4 = reinterpret_cast<sockaddr_in&>(address);
        v4.sin_family = AF_INET;
        v4.sin_addr.s_addr = htonl(INADDR_ANY);
        v4.sin_port = htons(port);
        length = sizeof v4;
    }
    if (::bind(descriptor, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        // Saved at once, since the calls that follow may change errno.
        const int code = errno;
        // The IPv6 family can exist while no IPv6 address does, for instance where it is disabled;
        // bind then fails with EADDRNOTAVAIL, which counts as unsupported too.
        if (unsupported != nullptr) {
            *unsupported = family == TIpFamily::IPv6 && code == EADDRNOTAVAIL;
        }
        error = QStringLiteral("Could not bind socket to port %1: %2").arg(port).arg(ErrorText(code));
        ::close(descriptor);
        return nullptr;
    }
    if (::listen(descriptor, backlog) != 0) {
        error = QStringLiteral("Could not listen on port %1: %2").arg(port).arg(ErrorText(errno));
        ::close(descriptor);
        return nullptr;
    }
    // Reads back the port really bound, which differs from `port` when that was 0.
    length = sizeof address;
    ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
    const quint16 bound = PeerOfAddress(address).Port;
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        error = QStringLiteral("Could not listen on port %1: %2").arg(port).arg(ErrorText(errno));
        ::close(descriptor);
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<TTcpListener>(new TTcpListener(descriptor, wake, family, bound));
}

bool TTcpListener::RefuseOne()
{
    // The reserve was lost earlier: this call only tries to regain it, and false makes Accept()
    // pause before the next attempt.
    if (m_spare < 0) {
        m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        return false;
    }
    ::close(m_spare);
    // Closing the reserve frees one slot for accept4, and closing the newcomer frees it again for
    // the reopening below. Another thread may grab the slot in between; m_spare is then -1 and the
    // next call starts with the branch above.
    m_spare = -1;
    const int descriptor = ::accept4(m_descriptor, nullptr, nullptr, SOCK_CLOEXEC);
    if (descriptor >= 0) {
        // Closed without reading: the peer sees the connection end at once.
        ::close(descriptor);
    }
    m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    return descriptor >= 0;
}

std::unique_ptr<TTcpConnection> TTcpListener::Accept(const std::function<void(const QString& error)>& refused)
{
    int backoffMs = 10;
    while (!m_closed.load(std::memory_order_acquire)) {
        pollfd entries[2] = {{m_descriptor, POLLIN, 0}, {m_wake, POLLIN, 0}};
        const int result = ::poll(entries, 2, -1);
        if (result < 0 && errno != EINTR) {
            return nullptr;
        }
        // Checked before the events, because Close() wakes the poll without any connection
        // waiting.
        if (m_closed.load(std::memory_order_acquire)) {
            break;
        }
        if (result <= 0 || (entries[0].revents & POLLIN) == 0) {
            continue;
        }
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int descriptor =
            ::accept4(m_descriptor, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor >= 0) {
            // A successful accept ends the run of refusals, so the next shortage is reported
            // again.
            m_refusing = false;
            return std::make_unique<TTcpConnection>(descriptor, PeerOfAddress(address));
        }
        // A connection that went away before it was taken: wait for the next.
        const int code = errno;
        if (code != EMFILE && code != ENFILE && code != ENOBUFS && code != ENOMEM) {
            continue;
        }
        // Out of descriptors (or memory): the newcomer would wait in the queue
        // with no word, so it is turned away, and said once per run.
        if (!std::exchange(m_refusing, true) && refused) {
            refused(ErrorText(code));
        }
        if (RefuseOne()) {
            backoffMs = 10;
            continue;
        }
        // Not even that: wait a little longer each time instead of spinning.
        PollOne(m_wake, POLLIN, backoffMs);
        // Pauses grow 10, 20, 40 up to 640 and then stay at 1000 ms. They are spent polling
        // m_wake, so Close() cuts them short.
        backoffMs = std::min(backoffMs * 2, 1000);
    }
    return nullptr;
}

void TTcpListener::Close()
{
    // Set before the wake-up, so that Accept() finds it when its poll returns.
    m_closed.store(true, std::memory_order_release);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
}

} // namespace Platform
