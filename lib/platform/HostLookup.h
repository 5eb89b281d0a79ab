#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace Platform {

// The IPv4 address a host name or dotted address stands for (host byte order).
std::optional<quint32> ResolveIpv4(const QString& host);

// The host name a reverse lookup of ipv4 gives; nullopt when there is none.
std::optional<QString> ReverseLookup(quint32 ipv4);

} // namespace Platform
