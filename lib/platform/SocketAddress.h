#pragma once

#include "platform/TcpSockets.h"

#include <QString>

#include <sys/socket.h>

#include <optional>
#include <vector>

namespace Platform {

// One resolved socket address.
struct TSocketAddress {
    sockaddr_storage Storage{};
    socklen_t Length = 0;
    TIpFamily Family = TIpFamily::IPv4;

    const sockaddr* Raw() const { return reinterpret_cast<const sockaddr*>(&Storage); }
    // The numeric address and port.
    TSocketPeer Peer() const;
};

// The addresses `host` (a name or a numeric address) stands for, on `port`:
// only those of `family` when one is given. Empty, with `error` set, when the
// name does not resolve or the host is empty.
std::vector<TSocketAddress> ResolveAddresses(const QString& host, quint16 port, std::optional<TIpFamily> family,
                                             QString& error);

// The wildcard address of `family` on `port`.
TSocketAddress WildcardAddress(TIpFamily family, quint16 port);

// A socket address as peer text; the port of a bound socket.
TSocketPeer PeerOfAddress(const sockaddr_storage& address);

} // namespace Platform

namespace Platform {

// The address of a numeric peer ("127.0.0.1", "::1"); nothing when the text
// is no numeric address.
std::optional<TSocketAddress> NumericAddress(const TSocketPeer& peer);

} // namespace Platform
