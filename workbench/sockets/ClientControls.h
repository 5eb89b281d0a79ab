#pragma once

#include "sockets/SendPageControls.h"

#include <QString>

namespace Larkspan {

// What a project keeps of the "TCP Client" tab, with the values of a new
// project. The hex switch comes after the others.
struct TTCPClientControls {
    QString Host;
    int Port = 0;
    int ConnectTimeout = 0;
    int ReadTimeout = 1000;
    int IPVersion = 0; // 0 IPv4, 1 IPv6; the address decides when connecting
    bool NotifyPeer = true;
    TSendPageControls Send; // "Send request"
};

// What a project keeps of the "UDP Client" tab.
struct TUDPClientControls {
    QString Host;
    int Port = 0;
    int IPVersion = 0;
    int ReceiveTimeout = 1000;
    int BufferSize = 8192;
    TSendPageControls Send; // "Send request"
};

} // namespace Larkspan
