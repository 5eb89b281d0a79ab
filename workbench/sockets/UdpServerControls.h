#pragma once

#include "sockets/DataAction.h"

#include <QString>

namespace Larkspan {

// What a project keeps of the "UDP Server" tab, with the values of a new
// project. The two hex switches come after the others.
struct TUDPServerControls {
    int Port = 0;
    int BufferSize = 8192;
    int IPVersion = 0; // 0 IPv4, 1 IPv6
    bool Broadcast = false;
    int DefaultAction = static_cast<int>(TDataAction::Ignore);
    QString SendToAllText;
    bool HexSend = false;
    bool HexDefaultReply = false;
    // The port mapper's destination and "Enable for new connections".
    QString MapperHost;
    int MapperPort = 0;
    bool MapperNewConnections = true;
};

} // namespace Larkspan
