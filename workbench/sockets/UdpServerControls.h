#pragma once

#include "sockets/DataAction.h"
#include "sockets/SendPageControls.h"

#include <QString>

namespace Larkspan {

// What a project keeps of the "UDP Server" tab, with the values of a new
// project. The hex switches come after the others.
struct TUDPServerControls {
    int Port = 0;
    int BufferSize = 8192;
    int IPVersion = 0; // 0 IPv4, 1 IPv6
    bool Broadcast = false;
    int DefaultAction = static_cast<int>(TDataAction::Ignore);
    TSendPageControls Send; // "Send packet to all"
    bool HexDefaultReply = false;
    // The port mapper's destination and "Enable for new connections" (reset
    // by a new project, not kept in the file).
    QString MapperHost;
    int MapperPort = 0;
    bool MapperNewConnections = true;
};

} // namespace Larkspan
