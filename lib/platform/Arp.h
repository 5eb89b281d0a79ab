#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace Platform {

// Hardware (MAC) address of an IPv4 host on the local segment, as the kernel's
// ARP resolution knows it, at most 6 bytes. An address of one of this
// machine's own interfaces gives that interface's address. nullopt when the
// host is not resolved (not on the segment, no reply yet, incomplete entry).
// `ipv4` is in host byte order.
std::optional<QByteArray> ResolveHardwareAddress(quint32 ipv4);

// The complete entry for `ipv4` in a table in the layout of /proc/net/arp
// (header line, then "IP address  HW type  Flags  HW address  Mask  Device").
std::optional<QByteArray> FindInArpTable(const QByteArray& table, quint32 ipv4);

} // namespace Platform
