#pragma once

#include "platform/TcpSockets.h"

#include <QString>

#include <memory>

namespace Platform {

// Opens a TCP connection to `host` (a name or numeric address; every address
// it resolves to is tried in turn) within `timeoutMs` for each attempt
// (0 or less: as long as the system allows). Null, with `error`, on failure.
std::unique_ptr<TTcpConnection> ConnectTcp(const QString& host, quint16 port, int timeoutMs, QString& error);

} // namespace Platform
