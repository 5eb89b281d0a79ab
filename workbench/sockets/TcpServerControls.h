#pragma once

#include "sockets/DataAction.h"
#include "sockets/SendPageControls.h"

#include <QString>

namespace Larkspan {

// What a project keeps of the "TCP Server" tab, with the values of a new
// project. The hex switches and the idle limit come after the others.
struct TTCPServerControls {
    int Port = 0;
    int MaxConnections = 25;
    int TerminateWaitTime = 5000;
    int ListenQueue = 15;
    int DefaultAction = static_cast<int>(TDataAction::Ignore);
    TSendPageControls Send; // "Send packet to all"
    bool HexDefaultReply = false;
    int IdleTimeout = 0; // seconds; 0: no limit
    // The port mapper's destination.
    QString MapperHost;
    int MapperPort = 0;
};

} // namespace Larkspan
