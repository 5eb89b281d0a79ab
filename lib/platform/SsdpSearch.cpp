#include "platform/SsdpSearch.h"

#include "platform/PortMappingGateway.h"

#include <QList>
#include <QSet>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace Platform {
namespace {

constexpr int kPollMilliseconds = 100;
constexpr int kResendMilliseconds = 1000;
constexpr int kMostAnswers = 64; // distinct devices considered per search

const char* const kSearchTargets[] = {
    "urn:schemas-upnp-org:device:InternetGatewayDevice:1",
    "urn:schemas-upnp-org:device:InternetGatewayDevice:2",
    "urn:schemas-upnp-org:service:WANIPConnection:1",
    "urn:schemas-upnp-org:service:WANIPConnection:2",
    "urn:schemas-upnp-org:service:WANPPPConnection:1",
};

class TSocket final {
public:
    TSocket()
        : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
    }
    ~TSocket()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    TSocket(const TSocket&) = delete;
    TSocket& operator=(const TSocket&) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

// MX 1: gateways wait up to that many seconds, at random, before answering.
void SendSearches(int fd)
{
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(1900);
    group.sin_addr.s_addr = inet_addr("239.255.255.250");
    for (const char* target : kSearchTargets) {
        const QByteArray search = QByteArrayLiteral("M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\n"
                                                    "MAN: \"ssdp:discover\"\r\nMX: 1\r\nST: ")
                                  + target + "\r\n\r\n";
        // A lost datagram is sent again a second later.
        ::sendto(fd, search.constData(), static_cast<size_t>(search.size()), 0, reinterpret_cast<sockaddr*>(&group),
                 sizeof group);
    }
}

} // namespace

TSsdpAnswer ParseSsdpAnswer(const QByteArray& datagram, const QHostAddress& sender)
{
    TSsdpAnswer answer;
    answer.sender = sender;
    const QList<QByteArray> lines = datagram.split('\n');
    if (lines.isEmpty() || !lines.first().startsWith("HTTP/1.") || !lines.first().contains(" 200")) {
        return answer;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            continue;
        }
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "location") {
            answer.location = value;
        } else if (name == "st") {
            answer.searchTarget = value;
        } else if (name == "server") {
            answer.server = value;
        }
    }
    return answer;
}

TSsdpEnd SearchGateways(std::chrono::milliseconds deadline, const std::atomic<bool>& cancelled,
                        const std::function<bool(const TSsdpAnswer&)>& answered)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + deadline;
    TSocket socket;
    if (socket.Fd() < 0) {
        throw EGatewayUnavailable(std::string("UPnP discovery cannot start: ") + std::strerror(errno));
    }
    const unsigned char ttl = 2;
    ::setsockopt(socket.Fd(), IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    SendSearches(socket.Fd());
    Clock::time_point resend = Clock::now() + std::chrono::milliseconds(kResendMilliseconds);

    QSet<QByteArray> seen;
    char buffer[8192];
    while (!cancelled.load()) {
        const Clock::time_point now = Clock::now();
        if (now >= end) {
            return TSsdpEnd::NoAnswer;
        }
        if (now >= resend) {
            SendSearches(socket.Fd());
            resend = Clock::time_point::max();
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
        pollfd waiting{socket.Fd(), POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(std::min<qint64>(left, kPollMilliseconds))) <= 0) {
            continue;
        }
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got =
            ::recvfrom(socket.Fd(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got <= 0 || from.sin_family != AF_INET) {
            continue;
        }
        const TSsdpAnswer answer =
            ParseSsdpAnswer(QByteArray(buffer, static_cast<qsizetype>(got)), QHostAddress(ntohl(from.sin_addr.s_addr)));
        const QByteArray key = answer.sender.toString().toLatin1() + ' ' + answer.location;
        if (answer.location.isEmpty() || seen.contains(key) || seen.size() >= kMostAnswers) {
            continue;
        }
        seen.insert(key);
        if (answered(answer)) {
            return TSsdpEnd::Accepted;
        }
    }
    return TSsdpEnd::Cancelled;
}

} // namespace Platform
