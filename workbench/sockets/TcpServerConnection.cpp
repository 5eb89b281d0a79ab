#include "sockets/TcpServerConnection.h"

#include "sockets/TrafficTotals.h"

#include "platform/TcpSockets.h"

#include <QDateTime>

#include <chrono>
#include <utility>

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
    Touch();
}

void TTCPServerConnection::Touch()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    m_lastActivity.store(std::chrono::duration_cast<std::chrono::milliseconds>(now).count(), std::memory_order_relaxed);
}

bool TTCPServerConnection::QueueSend(QByteArray data)
{
    std::lock_guard lock(m_sendMutex);
    m_sends.push_back(std::move(data));
    return !std::exchange(m_draining, true);
}

bool TTCPServerConnection::TakeQueuedSend(QByteArray& data)
{
    std::lock_guard lock(m_sendMutex);
    if (m_sends.empty()) {
        m_draining = false;
        return false;
    }
    data = std::move(m_sends.front());
    m_sends.erase(m_sends.begin());
    return true;
}

void TTCPServerConnection::DropQueuedSends()
{
    std::lock_guard lock(m_sendMutex);
    m_sends.clear();
    m_draining = false;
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
