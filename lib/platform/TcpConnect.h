#pragma once

#include "platform/TcpSockets.h"

#include <QString>

#include <memory>

namespace Platform {

// Opens a TCP connection to `host` (a name or numeric address; its addresses
// are tried in turn) within `timeoutMs` (0 or less: as long as the system
// allows), as `TTcpDialer::Dial` does. Null, with `error`, on failure.
std::unique_ptr<TTcpConnection> ConnectTcp(const QString& host, quint16 port, int timeoutMs, QString& error);

} // namespace Platform
