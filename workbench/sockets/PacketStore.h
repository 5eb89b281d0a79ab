#pragma once

#include "sockets/PayloadPool.h"
#include "sockets/ServerRequest.h"

#include <QHash>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace Larkspan {

// The records of one packet list, kept small: a few hundred thousand packets
// of a few dozen bytes each are an ordinary capture. Payloads live in the
// payload pool (stored there by whoever records the packet), peers are
// interned, and a record is 32 bytes of index.
// Not thread-safe: the list model owns it on the user-interface thread.
class TPacketStore final {
public:
    explicit TPacketStore(TPayloadPool& pool)
        : m_pool(pool)
    {
    }

    std::size_t Count() const { return m_slots.size(); }
    // `payload` is where the pool keeps the record's bytes.
    void Append(const TServerRequest& request, const TPayloadPool::TRef& payload);
    // Record `index` (0 = oldest); the bytes share the stored payload where it
    // has an array of its own.
    TServerRequest At(std::size_t index) const;
    std::uint32_t SizeAt(std::size_t index) const { return m_slots[index].payload.Size; }
    TRequestMode ModeAt(std::size_t index) const { return m_slots[index].mode; }
    qint64 TimeAt(std::size_t index) const { return m_slots[index].time; }
    const QString& HostAt(std::size_t index) const { return m_hosts[m_slots[index].host]; }
    quint16 PortAt(std::size_t index) const { return m_slots[index].port; }
    void Clear();

private:
    struct TSlot {
        qint64 time;
        TPayloadPool::TRef payload;
        std::uint32_t host;
        quint16 port;
        TRequestMode mode;
    };
    static_assert(sizeof(TSlot) <= 32);

    std::uint32_t InternHost(const QString& host);

    TPayloadPool& m_pool;
    std::deque<TSlot> m_slots;
    QStringList m_hosts;
    QHash<QString, std::uint32_t> m_hostIndex;
};

} // namespace Larkspan
