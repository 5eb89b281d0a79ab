#include "sockets/TcpServerConnection.h"

#include "sockets/TrafficTotals.h"

#include "platform/TcpSockets.h"

#include <QDateTime>

namespace Larkspan {

TTCPServerConnection::TTCPServerConnection(std::shared_ptr<Platform::TTcpConnection> context, TDataAction action,
                                           TTrafficTotals& totals)
    : m_context(std::move(context))
    , m_totals(totals)
    , m_acceptedAt(QDateTime::currentMSecsSinceEpoch())
    , m_action(action)
{
    if (m_context != nullptr) {
        const Platform::TSocketPeer& peer = m_context->Peer();
        m_peer = {peer.Host, peer.Port, peer.Family == Platform::TIpFamily::IPv6};
    }
}

void TTCPServerConnection::SendData(std::uint32_t value)
{
    m_sent.fetch_add(value, std::memory_order_relaxed);
    m_totals.AddSent(value);
}

void TTCPServerConnection::ReadData(std::uint32_t value)
{
    m_read.fetch_add(value, std::memory_order_relaxed);
    m_totals.AddReceived(value);
}

bool TTCPServerConnection::Active() const
{
    return Valid() && m_context->Connected();
}

} // namespace Larkspan
