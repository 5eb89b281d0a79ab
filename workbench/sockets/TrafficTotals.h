#pragma once

#include <QtGlobal>

#include <atomic>

namespace Larkspan {

// The "RECIEVE:" and "SEND:" byte counts of a server. Workers add to them
// without waiting; the window shows them when it refreshes its lists.
class TTrafficTotals final {
public:
    void AddReceived(qint64 bytes) { m_received.fetch_add(bytes, std::memory_order_relaxed); }
    void AddSent(qint64 bytes) { m_sent.fetch_add(bytes, std::memory_order_relaxed); }
    qint64 Received() const { return m_received.load(std::memory_order_relaxed); }
    qint64 Sent() const { return m_sent.load(std::memory_order_relaxed); }
    void Reset()
    {
        m_received.store(0, std::memory_order_relaxed);
        m_sent.store(0, std::memory_order_relaxed);
    }

private:
    std::atomic<qint64> m_received{0};
    std::atomic<qint64> m_sent{0};
};

} // namespace Larkspan
