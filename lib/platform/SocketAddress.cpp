#include "platform/SocketAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstring>

namespace Platform {

TSocketPeer TSocketAddress::Peer() const
{
    return PeerOfAddress(Storage);
}

TSocketPeer PeerOfAddress(const sockaddr_storage& address)
{
    TSocketPeer peer;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        peer.Port = ntohs(v6.sin6_port);
        peer.Family = TIpFamily::IPv6;
    } else {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        peer.Port = ntohs(v4.sin_port);
        peer.Family = TIpFamily::IPv4;
    }
    peer.Host = QString::fromLatin1(text);
    return peer;
}

TSocketAddress WildcardAddress(TIpFamily family, quint16 port)
{
    TSocketAddress address;
    address.Family = family;
    if (family == TIpFamily::IPv6) {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(address.Storage);
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_any;
        v6.sin6_port = htons(port);
        address.Length = sizeof v6;
    } else {
        auto& v4 = reinterpret_cast<sockaddr_in&>(address.Storage);
        v4.sin_family = AF_INET;
        v4.sin_addr.s_addr = htonl(INADDR_ANY);
        v4.sin_port = htons(port);
        address.Length = sizeof v4;
    }
    return address;
}

std::vector<TSocketAddress> ResolveAddresses(const QString& host, quint16 port, std::optional<TIpFamily> family,
                                             QString& error)
{
    std::vector<TSocketAddress> found;
    const QString name = host.trimmed();
    if (name.isEmpty()) {
        error = QStringLiteral("No destination address was given");
        return found;
    }
    addrinfo hints{};
    hints.ai_family = !family ? AF_UNSPEC : (*family == TIpFamily::IPv6 ? AF_INET6 : AF_INET);
    hints.ai_socktype = SOCK_DGRAM; // one entry per address; the type does not matter for the address
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const QByteArray nameBytes = name.toUtf8();
    const QByteArray service = QByteArray::number(port);
    const int result = ::getaddrinfo(nameBytes.constData(), service.constData(), &hints, &list);
    if (result != 0) {
        error = QStringLiteral("Could not resolve \"%1\": %2").arg(name, QString::fromLocal8Bit(::gai_strerror(result)));
        return found;
    }
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        if ((entry->ai_family != AF_INET && entry->ai_family != AF_INET6) ||
            entry->ai_addrlen > sizeof(sockaddr_storage)) {
            continue;
        }
        TSocketAddress address;
        std::memcpy(&address.Storage, entry->ai_addr, entry->ai_addrlen);
        address.Length = static_cast<socklen_t>(entry->ai_addrlen);
        address.Family = entry->ai_family == AF_INET6 ? TIpFamily::IPv6 : TIpFamily::IPv4;
        found.push_back(address);
    }
    ::freeaddrinfo(list);
    if (found.empty()) {
        error = QStringLiteral("Could not resolve \"%1\" to an address of the chosen IP version").arg(name);
    }
    return found;
}

} // namespace Platform

namespace Platform {

std::optional<TSocketAddress> NumericAddress(const TSocketPeer& peer)
{
    TSocketAddress address = WildcardAddress(peer.Family, peer.Port);
    const QByteArray text = peer.Host.toLatin1();
    void* target = peer.Family == TIpFamily::IPv6
                       ? static_cast<void*>(&reinterpret_cast<sockaddr_in6&>(address.Storage).sin6_addr)
                       : static_cast<void*>(&reinterpret_cast<sockaddr_in&>(address.Storage).sin_addr);
    if (::inet_pton(peer.Family == TIpFamily::IPv6 ? AF_INET6 : AF_INET, text.constData(), target) != 1) {
        return std::nullopt;
    }
    return address;
}

} // namespace Platform
