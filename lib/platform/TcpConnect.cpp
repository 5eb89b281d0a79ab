#include "platform/TcpConnect.h"

#include "platform/SocketAddress.h"

#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Platform {
namespace {

// One attempt; the descriptor, or -1 with `error`.
int ConnectOne(const TSocketAddress& address, int timeoutMs, QString& error)
{
    const int domain = address.Family == TIpFamily::IPv6 ? AF_INET6 : AF_INET;
    const int descriptor = ::socket(domain, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) {
        error = QStringLiteral("Could not create socket: %1").arg(qt_error_string(errno));
        return -1;
    }
    if (::connect(descriptor, address.Raw(), address.Length) == 0) {
        return descriptor;
    }
    if (errno != EINPROGRESS) {
        error = qt_error_string(errno);
        ::close(descriptor);
        return -1;
    }
    pollfd entry{descriptor, POLLOUT, 0};
    int result = 0;
    do {
        result = ::poll(&entry, 1, timeoutMs > 0 ? timeoutMs : -1);
    } while (result < 0 && errno == EINTR);
    if (result == 0) {
        error = QStringLiteral("Connect timed out after %1 ms").arg(timeoutMs);
        ::close(descriptor);
        return -1;
    }
    int code = 0;
    socklen_t length = sizeof code;
    if (result < 0) {
        code = errno;
    } else if (::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &code, &length) != 0) {
        code = errno;
    }
    if (code != 0) {
        error = qt_error_string(code);
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

} // namespace

std::unique_ptr<TTcpConnection> ConnectTcp(const QString& host, quint16 port, int timeoutMs, QString& error)
{
    const std::vector<TSocketAddress> addresses = ResolveAddresses(host, port, std::nullopt, error);
    for (const TSocketAddress& address : addresses) {
        const int descriptor = ConnectOne(address, timeoutMs, error);
        if (descriptor >= 0) {
            return std::make_unique<TTcpConnection>(descriptor, address.Peer());
        }
    }
    return nullptr;
}

} // namespace Platform
