#include "platform/TcpConnect.h"

#include "platform/TcpDialer.h"

namespace Platform {

std::unique_ptr<TTcpConnection> ConnectTcp(const QString& host, quint16 port, int timeoutMs, QString& error)
{
    // A dial nobody cancels.
    TTcpDialer dialer;
    return dialer.Dial(host, port, timeoutMs, error);
}

} // namespace Platform
