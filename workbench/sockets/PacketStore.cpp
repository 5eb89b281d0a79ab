#include "sockets/PacketStore.h"

namespace Larkspan {

QString RequestModeText(TRequestMode mode)
{
    switch (mode) {
    case TRequestMode::Recieve:
        return QStringLiteral("RECIEVE");
    case TRequestMode::Send:
        return QStringLiteral("SEND");
    case TRequestMode::MapperIn:
        return QStringLiteral("MAPPER IN");
    case TRequestMode::MapperOut:
        return QStringLiteral("MAPPER OUT");
    }
    return {};
}

void TPacketStore::Append(const TServerRequest& request, const TPayloadPool::TRef& payload)
{
    TSlot slot{};
    slot.time = request.Time;
    slot.payload = payload;
    slot.host = InternHost(request.Host);
    slot.port = request.Port;
    slot.mode = request.Mode;
    m_slots.push_back(slot);
}

std::uint32_t TPacketStore::InternHost(const QString& host)
{
    // Packets of one peer come in runs: try the last one first.
    if (!m_hosts.isEmpty() && m_hosts.constLast() == host) {
        return static_cast<std::uint32_t>(m_hosts.size() - 1);
    }
    const auto found = m_hostIndex.constFind(host);
    if (found != m_hostIndex.constEnd()) {
        return *found;
    }
    const auto index = static_cast<std::uint32_t>(m_hosts.size());
    m_hosts.append(host);
    m_hostIndex.insert(host, index);
    return index;
}

TServerRequest TPacketStore::At(std::size_t index) const
{
    const TSlot& slot = m_slots[index];
    TServerRequest request;
    request.Data = m_pool.Get(slot.payload);
    request.Mode = slot.mode;
    request.Host = m_hosts[slot.host];
    request.Port = slot.port;
    request.Time = slot.time;
    return request;
}

void TPacketStore::Clear()
{
    std::deque<TSlot>().swap(m_slots);
    m_hosts.clear();
    m_hostIndex.clear();
}

} // namespace Larkspan
