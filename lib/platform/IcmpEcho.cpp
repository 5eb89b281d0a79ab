#include "platform/IcmpEcho.h"

#include "platform/Ipv4Endpoint.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

namespace Platform {
namespace {

constexpr int HeaderSize = 8; // type, code, checksum, identifier, sequence
constexpr char Payload[] = "Larkspan echo probe.....";
constexpr int PayloadSize = sizeof(Payload) - 1;

quint16 Checksum(const unsigned char* data, int size)
{
    quint32 sum = 0;
    for (int i = 0; i + 1 < size; i += 2) {
        sum += static_cast<quint32>(data[i] << 8 | data[i + 1]);
    }
    if (size % 2 != 0) {
        sum += static_cast<quint32>(data[size - 1] << 8);
    }
    while (sum >> 16) {
        sum = (sum & 0xffff) + (sum >> 16);
    }
    return static_cast<quint16>(~sum);
}

quint16 ReadU16(const unsigned char* data)
{
    return static_cast<quint16>(data[0] << 8 | data[1]);
}

QString ErrnoText(const char* what, int error)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(error)));
}

// Raw sockets see every program's echo traffic: each socket takes an
// identifier of its own.
quint16 NextIdentifier()
{
    static std::atomic<quint16> counter{0};
    return static_cast<quint16>((::getpid() * 7 + counter.fetch_add(1) * 0x9e37) & 0xffff);
}

} // namespace

TEchoStatus EchoStatusOf(int icmpType, int icmpCode)
{
    switch (icmpType) {
    case ICMP_ECHOREPLY:
        return TEchoStatus::Echo;
    case ICMP_DEST_UNREACH:
        return icmpCode == ICMP_FRAG_NEEDED ? TEchoStatus::PacketTooBig : TEchoStatus::Unreachable;
    case ICMP_SOURCE_QUENCH:
        return TEchoStatus::SourceQuench;
    case ICMP_REDIRECT:
        return TEchoStatus::Redirect;
    case ICMP_TIME_EXCEEDED:
        return icmpCode == ICMP_EXC_TTL ? TEchoStatus::TtlExceeded : TEchoStatus::TimeExceeded;
    case ICMP_PARAMETERPROB:
        return TEchoStatus::ParameterProblem;
    default:
        return TEchoStatus::Error;
    }
}

TIcmpEchoSocket::TIcmpEchoSocket(int descriptor, bool raw, quint16 identifier)
    : m_descriptor(descriptor)
    , m_raw(raw)
    , m_identifier(identifier)
{
}

TIcmpEchoSocket::~TIcmpEchoSocket()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
}

std::unique_ptr<TIcmpEchoSocket> TIcmpEchoSocket::Open(QString* error)
{
    int datagramError = 0;
    int descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (descriptor >= 0) {
        const int on = 1;
        // ICMP errors about our requests arrive on the error queue.
        ::setsockopt(descriptor, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
        // The kernel puts the socket's "port", given out by bind, into every
        // request as its identifier and hands the socket only replies with it.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        socklen_t length = sizeof local;
        if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0
            && ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
            return std::unique_ptr<TIcmpEchoSocket>(new TIcmpEchoSocket(descriptor, false, ntohs(local.sin_port)));
        }
        datagramError = errno;
        ::close(descriptor);
    } else {
        datagramError = errno;
    }
    descriptor = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (descriptor >= 0) {
        return std::unique_ptr<TIcmpEchoSocket>(new TIcmpEchoSocket(descriptor, true, NextIdentifier()));
    }
    if (error != nullptr) {
        *error = QStringLiteral("%1; %2").arg(ErrnoText("ICMP datagram socket", datagramError),
                                              ErrnoText("raw ICMP socket", errno));
    }
    return nullptr;
}

bool TIcmpEchoSocket::Send(quint32 target, quint16 sequence, QString* error)
{
    unsigned char packet[HeaderSize + PayloadSize] = {};
    packet[0] = ICMP_ECHO;
    packet[4] = static_cast<unsigned char>(m_identifier >> 8);
    packet[5] = static_cast<unsigned char>(m_identifier);
    packet[6] = static_cast<unsigned char>(sequence >> 8);
    packet[7] = static_cast<unsigned char>(sequence);
    std::memcpy(packet + HeaderSize, Payload, PayloadSize);
    const quint16 sum = Checksum(packet, sizeof packet); // the datagram socket's kernel redoes it
    packet[2] = static_cast<unsigned char>(sum >> 8);
    packet[3] = static_cast<unsigned char>(sum);

    const sockaddr_in to = Ipv4Endpoint(target, 0);
    const auto send = [&] {
        return ::sendto(m_descriptor, packet, sizeof packet, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to),
                        sizeof to);
    };
    // An ICMP error about an earlier request (of another target) is reported
    // once by the next call on the socket, which fails for it: that error is
    // not this request's, so it goes out once more. The error itself also
    // waits on the error queue for the request it is about.
    if (send() < 0 && send() < 0) {
        if (error != nullptr) {
            *error = ErrnoText("sending the echo request", errno);
        }
        return false;
    }
    return true;
}

std::optional<TEchoOutcome> TIcmpEchoSocket::Receive(std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        // Whatever already waits first, so a flood of foreign traffic on a raw
        // socket cannot keep an answer of ours from being read.
        for (int i = 0; i < 64; ++i) {
            pollfd ready{m_descriptor, POLLIN, 0};
            if (::poll(&ready, 1, 0) <= 0) {
                break;
            }
            if ((ready.revents & POLLERR) != 0) {
                if (std::optional<TEchoOutcome> outcome = ReadError()) {
                    return outcome;
                }
            }
            if ((ready.revents & POLLIN) != 0) {
                if (std::optional<TEchoOutcome> outcome = ReadAnswer()) {
                    return outcome;
                }
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        pollfd wait{m_descriptor, POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            return std::nullopt;
        }
    }
}

std::optional<TEchoOutcome> TIcmpEchoSocket::ReadAnswer()
{
    unsigned char buffer[1500];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t size = ::recvfrom(m_descriptor, buffer, sizeof buffer, MSG_DONTWAIT,
                                    reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (size <= 0) {
        return std::nullopt;
    }
    const unsigned char* icmp = buffer;
    ssize_t icmpSize = size;
    if (m_raw) {
        // A raw socket delivers the IP header as well.
        const int ipHeader = (buffer[0] & 0x0f) * 4;
        if (ipHeader < 20 || size < ipHeader + HeaderSize) {
            return std::nullopt;
        }
        icmp = buffer + ipHeader;
        icmpSize = size - ipHeader;
    }
    if (icmpSize < HeaderSize) {
        return std::nullopt;
    }
    const int type = icmp[0];
    if (type == ICMP_ECHOREPLY) {
        if (ReadU16(icmp + 4) != m_identifier) {
            return std::nullopt;
        }
        return TEchoOutcome{ntohl(from.sin_addr.s_addr), ReadU16(icmp + 6), TEchoStatus::Echo};
    }
    if (!m_raw || type == ICMP_ECHO) {
        return std::nullopt;
    }
    // An error message quotes the IP header and the first 8 bytes of the
    // request it is about: that request must be one of ours.
    const unsigned char* quoted = icmp + HeaderSize;
    const ssize_t quotedSize = icmpSize - HeaderSize;
    if (quotedSize < 20) {
        return std::nullopt;
    }
    const int quotedHeader = (quoted[0] & 0x0f) * 4;
    if (quotedHeader < 20 || quotedSize < quotedHeader + HeaderSize || quoted[9] != IPPROTO_ICMP) {
        return std::nullopt;
    }
    const unsigned char* request = quoted + quotedHeader;
    if (request[0] != ICMP_ECHO || ReadU16(request + 4) != m_identifier) {
        return std::nullopt;
    }
    quint32 target = 0;
    std::memcpy(&target, quoted + 16, 4);
    return TEchoOutcome{ntohl(target), ReadU16(request + 6), EchoStatusOf(type, icmp[1])};
}

std::optional<TEchoOutcome> TIcmpEchoSocket::ReadError()
{
    unsigned char data[576];
    unsigned char control[512];
    sockaddr_in target{};
    iovec vector{data, sizeof data};
    msghdr message{};
    message.msg_name = &target;
    message.msg_namelen = sizeof target;
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t size = ::recvmsg(m_descriptor, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
    if (size < HeaderSize) {
        return std::nullopt;
    }
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != IPPROTO_IP || header->cmsg_type != IP_RECVERR) {
            continue;
        }
        sock_extended_err error{};
        std::memcpy(&error, CMSG_DATA(header), sizeof error);
        if (error.ee_origin != SO_EE_ORIGIN_ICMP) {
            return std::nullopt;
        }
        // The queued data is the request the error is about.
        if (data[0] != ICMP_ECHO || ReadU16(data + 4) != m_identifier) {
            return std::nullopt;
        }
        return TEchoOutcome{ntohl(target.sin_addr.s_addr), ReadU16(data + 6), EchoStatusOf(error.ee_type, error.ee_code)};
    }
    return std::nullopt;
}

} // namespace Platform
