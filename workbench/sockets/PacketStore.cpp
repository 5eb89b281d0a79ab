#include "sockets/PacketStore.h"

#include <limits>

namespace Larkspan {
namespace {

// Small payloads share chunks of this size; anything above a quarter of it
// keeps its own array.
constexpr qsizetype ChunkSize = 1 << 20;
constexpr qsizetype OwnArrayFrom = ChunkSize / 4;

} // namespace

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

void TPacketStore::Append(const TServerRequest& request)
{
    TSlot slot{};
    slot.time = request.Time;
    slot.chunk = PlacePayload(request.Data, slot.offset);
    slot.size = static_cast<std::uint32_t>(
        std::min<qsizetype>(request.Data.size(), std::numeric_limits<std::uint32_t>::max()));
    slot.host = InternHost(request.Host);
    slot.port = request.Port;
    slot.mode = request.Mode;
    m_slots.push_back(slot);
}

std::uint32_t TPacketStore::PlacePayload(const QByteArray& data, std::uint32_t& offset)
{
    if (data.size() >= OwnArrayFrom) {
        offset = 0;
        m_chunks.push_back(data); // shared, not copied
        return static_cast<std::uint32_t>(m_chunks.size() - 1);
    }
    if (m_openChunk < 0 || m_chunks[m_openChunk].size() + data.size() > ChunkSize) {
        QByteArray chunk;
        chunk.reserve(ChunkSize);
        m_chunks.push_back(std::move(chunk));
        m_openChunk = static_cast<qsizetype>(m_chunks.size() - 1);
    }
    // Never handed out whole, so appending never copies it.
    QByteArray& chunk = m_chunks[m_openChunk];
    offset = static_cast<std::uint32_t>(chunk.size());
    chunk.append(data);
    return static_cast<std::uint32_t>(m_openChunk);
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
    const QByteArray& chunk = m_chunks[slot.chunk];
    TServerRequest request;
    request.Data = slot.size >= OwnArrayFrom ? chunk : chunk.mid(slot.offset, slot.size);
    request.Mode = slot.mode;
    request.Host = m_hosts[slot.host];
    request.Port = slot.port;
    request.Time = slot.time;
    return request;
}

void TPacketStore::Clear()
{
    std::deque<TSlot>().swap(m_slots);
    std::vector<QByteArray>().swap(m_chunks);
    m_openChunk = -1;
    m_hosts.clear();
    m_hostIndex.clear();
}

} // namespace Larkspan
