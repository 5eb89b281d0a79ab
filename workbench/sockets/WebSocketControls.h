#pragma once

#include "sockets/SendPageControls.h"

#include <QString>

namespace Larkspan {

// What a project keeps of the "Web Sockets" tab, with the values of a new
// project. The path and the hex switch come after the others.
struct TWebSocketControls {
    QString Host;
    int Port = 80;
    int ConnectTimeout = 2000;
    int WriteTimeout = 2000;
    bool NotifyPeer = true;
    TSendPageControls Send; // "Send request"
    QString Path = QStringLiteral("/");
};

} // namespace Larkspan
