#pragma once

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace Platform {

// A socket address for an IPv4 address and port given in host byte order.
inline sockaddr_in Ipv4Endpoint(quint32 ipv4, quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(ipv4);
    address.sin_port = htons(port);
    return address;
}

} // namespace Platform
