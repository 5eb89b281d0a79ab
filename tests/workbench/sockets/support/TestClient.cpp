/*
 * Implements a blocking TCP client and a port-holding listener directly on POSIX sockets. A client
 * goes through Connect, then sends and receives on one descriptor, where -1 means closed. The two
 * waiting reads work out a deadline once and poll with what is left of it, so data that trickles
 * in can't stretch the wait.
 */
#include "TestClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace SocketTest {
namespace {

bool MakeAddress(const QString& host, quint16 port, sockaddr_storage& address, socklen_t& length)
{
    address = {};
    const QByteArray text = host.toLatin1();
    if (host.contains(u':')) {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        length = sizeof v6;
        return ::inet_pton(AF_INET6, text.constData(), &v6.sin6_addr) == 1;
    }
    auto& v4 = reinterpret_cast<sockaddr_in&>(address);
    v4.sin_family = AF_INET;
    v4.sin_port = htons(port);
    length = sizeof v4;
    return ::inet_pton(AF_INET, text.constData(), &v4.sin_addr) == 1;
}

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Never negative, because poll takes a negative timeout as "wait forever".
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

TTestClient::~TTestClient()
{
    Close();
}

bool TTestClient::Connect(const QString& host, quint16 port)
{
    // Lets one client connect again without leaking the earlier descriptor.
    Close();
    sockaddr_storage address;
    socklen_t length = 0;
    if (!MakeAddress(host, port, address, length)) {
        return false;
    }
    m_descriptor = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_descriptor < 0) {
        return false;
    }
    if (::connect(m_descriptor, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        Close();
        return false;
    }
    return true;
}

QByteArray TTestClient::ReceiveAvailable()
{
    QByteArray data(1 << 20, Qt::Uninitialized);
    const ssize_t got = ::recv(m_descriptor, data.data(), static_cast<size_t>(data.size()), MSG_DONTWAIT);
    // recv gives 0 at the end of the stream and -1 when nothing waits or on an error; all of these
    // come back as empty data.
    data.resize(got > 0 ? got : 0);
    return data;
}

bool TTestClient::Send(const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        // The kernel may take only part of the data, so the loop resumes at `done`. MSG_NOSIGNAL
        // turns a write to a closed connection into an error return; SIGPIPE would end the test
        // program.
        const ssize_t sent = ::send(m_descriptor, data.constData() + done, static_cast<size_t>(data.size() - done),
                                    MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        done += sent;
    }
    return true;
}

QByteArray TTestClient::Receive(qsizetype count, std::chrono::milliseconds timeout)
{
    QByteArray data;
    const auto deadline = Clock::now() + timeout;
    char buffer[65536];
    while (data.size() < count) {
        pollfd entry{m_descriptor, POLLIN, 0};
        if (::poll(&entry, 1, MsLeft(deadline)) <= 0) {
            break;
        }
        // Asks for no more than is still missing, so later bytes stay in the socket for the next
        // call. With a count of 70000, the first read takes at most 65536 bytes; if it gets them
        // all, the next asks for 4464.
        const ssize_t got = ::recv(m_descriptor, buffer, std::min<size_t>(sizeof buffer, count - data.size()), 0);
        if (got <= 0) {
            break;
        }
        data.append(buffer, got);
    }
    return data;
}

QByteArray TTestClient::ReceiveUntilClosed(bool& closed, std::chrono::milliseconds timeout)
{
    QByteArray data;
    closed = false;
    const auto deadline = Clock::now() + timeout;
    char buffer[65536];
    for (;;) {
        pollfd entry{m_descriptor, POLLIN, 0};
        if (::poll(&entry, 1, MsLeft(deadline)) <= 0) {
            return data;
        }
        const ssize_t got = ::recv(m_descriptor, buffer, sizeof buffer, 0);
        // An orderly end (0) and an error such as a reset (-1) both count as closed; only running
        // out of time above leaves `closed` false.
        if (got <= 0) {
            closed = true;
            return data;
        }
        data.append(buffer, got);
    }
}

void TTestClient::FinishSending()
{
    ::shutdown(m_descriptor, SHUT_WR);
}

void TTestClient::Close()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        // Makes a second Close do nothing and Open() return false.
        m_descriptor = -1;
    }
}

quint16 TTestClient::LocalPort() const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ::getsockname(m_descriptor, reinterpret_cast<sockaddr*>(&address), &length);
    return address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(address).sin6_port)
                                         : ntohs(reinterpret_cast<sockaddr_in&>(address).sin_port);
}

TPortHolder::TPortHolder(bool ipv6)
{
    m_descriptor = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage address{};
    socklen_t length = 0;
    if (ipv6) {
        // Keeps the listener to IPv6, so the same port number is not taken for IPv4.
        const int on = 1;
        ::setsockopt(m_descriptor, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_any;
        length = sizeof v6;
    } else {
        auto& v4 = reinterpret_cast<sockaddr_in&>(address);
        v4.sin_family = AF_INET;
        // Binds every local address, so the port is in use for a server on loopback as well as for
        // one on all addresses.
        v4.sin_addr.s_addr = htonl(INADDR_ANY);
        length = sizeof v4;
    }
    ::bind(m_descriptor, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(m_descriptor, 1);
    length = sizeof address;
    ::getsockname(m_descriptor, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ipv6 ? ntohs(reinterpret_cast<sockaddr_in6&>(address).sin6_port)
                  : ntohs(reinterpret_cast<sockaddr_in&>(address).sin_port);
}

TPortHolder::~TPortHolder()
{
    ::close(m_descriptor);
}

} // namespace SocketTest
