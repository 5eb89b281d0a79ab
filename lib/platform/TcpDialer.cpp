/*
 * Resolves a host and tries its addresses one after another with non-blocking connects, until one
 * answers or the shared deadline passes. Each wait polls the connecting socket together with an
 * eventfd that Cancel() makes readable from another thread. The atomic flag says whether the dial
 * is cancelled and the eventfd only ends the wait, so the flag is set first and looked at once the
 * poll returns. A connected descriptor passes to the returned TTcpConnection; otherwise Dial
 * closes it.
 */
#include "platform/TcpDialer.h"

#include "platform/SocketAddress.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>

namespace Platform {
namespace {

// Frees the resolver's list on whichever return Dial takes; a failed lookup leaves the pointer
// null.
struct TAddressList {
    addrinfo* first = nullptr;
    ~TAddressList()
    {
        if (first != nullptr) {
            ::freeaddrinfo(first);
        }
    }
};

} // namespace

TTcpDialer::TTcpDialer()
    : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

TTcpDialer::~TTcpDialer()
{
    if (m_wake >= 0) {
        ::close(m_wake);
    }
}

void TTcpDialer::Cancel()
{
    m_cancelled.store(true, std::memory_order_release);
    const std::uint64_t one = 1;
    // The counter is never read back, so it stays readable and a later poll returns at once too.
    if (m_wake >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    }
}

std::unique_ptr<TTcpConnection> TTcpDialer::Dial(const QString& host, quint16 port, int timeoutMs, QString& error)
{
    using Clock = std::chrono::steady_clock;
    // One deadline serves the whole list: with 5000 ms and a first address refused after 1200 ms,
    // the second has about 3800 ms left.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    TAddressList addresses;
    const QByteArray service = QByteArray::number(port);
    const int resolved = ::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &addresses.first);
    if (resolved != 0) {
        error = QStringLiteral("Could not resolve \"%1\": %2")
                    .arg(host, QString::fromLocal8Bit(resolved == EAI_SYSTEM ? ::strerror(errno) : ::gai_strerror(resolved)));
        return nullptr;
    }
    // Stands only if the list is empty; each failed address replaces it, so the caller sees the
    // last failure.
    error = QStringLiteral("No address found for \"%1\"").arg(host);
    for (const addrinfo* entry = addresses.first; entry != nullptr; entry = entry->ai_next) {
        if (Cancelled()) {
            error = QStringLiteral("Cancelled");
            return nullptr;
        }
        const int descriptor = ::socket(entry->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (descriptor < 0) {
            error = qt_error_string(errno);
            continue;
        }
        int code = 0;
        if (::connect(descriptor, entry->ai_addr, entry->ai_addrlen) != 0) {
            code = errno;
        }
        if (code == EINPROGRESS) {
            code = 0;
            for (;;) {
                int wait = -1;
                if (timeoutMs > 0) {
                    const auto left =
                        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                    // Clamped because poll takes a negative time as no limit.
                    wait = static_cast<int>(left < 0 ? 0 : left);
                }
                pollfd entries[2] = {{descriptor, POLLOUT, 0}, {m_wake, POLLIN, 0}};
                const int result = ::poll(entries, 2, wait);
                if (result < 0 && errno == EINTR) {
                    continue;
                }
                // Comes before the result is judged, since the wake-up also makes it positive and
                // would pass for a finished connect.
                if (Cancelled()) {
                    ::close(descriptor);
                    error = QStringLiteral("Cancelled");
                    return nullptr;
                }
                if (result == 0) {
                    code = ETIMEDOUT;
                    break;
                }
                // POLLOUT only tells that the attempt is over; SO_ERROR holds its outcome, 0 for
                // connected.
                socklen_t length = sizeof code;
                ::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &code, &length);
                break;
            }
        }
        if (code != 0) {
            ::close(descriptor);
            error = code == ETIMEDOUT && timeoutMs > 0
                        ? QStringLiteral("Connection timed out after %1 ms").arg(timeoutMs)
                        : qt_error_string(code);
            if (code == ETIMEDOUT) {
                break; // the time is up for every address
            }
            continue;
        }
        // Small messages go out at once rather than waiting for an
        // acknowledgement of the previous one.
        const int on = 1;
        ::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_storage address{};
        std::memcpy(&address, entry->ai_addr, std::min<std::size_t>(entry->ai_addrlen, sizeof address));
        return std::make_unique<TTcpConnection>(descriptor, PeerOfAddress(address));
    }
    return nullptr;
}

} // namespace Platform
