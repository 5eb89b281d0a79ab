#include "sockets/UdpConnections.h"

#include "sockets/UdpConnectionListModel.h"
#include "sockets/UdpServerConnection.h"

#include "platform/TcpSockets.h"

#include <QDateTime>

namespace Larkspan {

TUDPConnections::TUDPConnections(TUDPConnectionListModel& model, TTrafficTotals& totals)
    : m_model(model)
    , m_totals(totals)
{
}

TUDPConnections::~TUDPConnections() = default;

QString TUDPConnections::Key(const QString& host, quint16 port, bool ipv6)
{
    return host + (ipv6 ? u'/' : u'|') + QString::number(port);
}

QString TUDPConnections::SenderKey(const Platform::TSocketPeer& sender)
{
    return Key(sender.Host, sender.Port, sender.Family == Platform::TIpFamily::IPv6);
}

int TUDPConnections::GetUDPConnection(const Platform::TSocketPeer& sender) const
{
    return m_index.value(SenderKey(sender), -1);
}

int TUDPConnections::GetUDPConnection(const QString& host, quint16 port, bool ipv6) const
{
    return m_index.value(Key(host, port, ipv6), -1);
}

std::optional<TDataAction> TUDPConnections::ActionOf(const QString& key, std::optional<TDataAction> newcomer) const
{
    std::shared_lock lock(m_mutex);
    const int index = m_index.value(key, -1);
    return index >= 0 ? std::optional(m_records[static_cast<std::size_t>(index)]->Action()) : newcomer;
}

int TUDPConnections::AddUDPConnection(const QString& host, quint16 port, bool ipv6, TDataAction action)
{
    const int index = Count();
    auto record = std::make_shared<TUDPServerConnection>(TPeer{host, port, ipv6}, action, m_totals,
                                                         QDateTime::currentMSecsSinceEpoch());
    {
        std::unique_lock lock(m_mutex);
        m_records.push_back(record);
        // The first record with this key is the one found, as a linear search would.
        m_index.insert(Key(host, port, ipv6), index);
    }
    m_model.Append(std::move(record));
    UpdateUDPConnectionData(index);
    return index;
}

void TUDPConnections::UpdateUDPConnectionData(int)
{
    m_model.RequestRefresh();
}

void TUDPConnections::ClearUDPConnections()
{
    {
        std::unique_lock lock(m_mutex);
        m_records.clear();
        m_index.clear();
    }
    m_model.Clear();
}

std::shared_ptr<TUDPServerConnection> TUDPConnections::At(int index) const
{
    return index >= 0 && index < Count() ? m_records[static_cast<std::size_t>(index)] : nullptr;
}

} // namespace Larkspan
