#pragma once

#include "platform/TcpSockets.h"

#include <QString>

#include <atomic>
#include <memory>

namespace Platform {

// Opens outgoing TCP connections within a time limit. One thread dials;
// Cancel() from any other thread makes a dial under way give up at once.
class TTcpDialer final {
public:
    TTcpDialer();
    ~TTcpDialer();
    TTcpDialer(const TTcpDialer&) = delete;
    TTcpDialer& operator=(const TTcpDialer&) = delete;

    // Resolves `host` (a name, or an address of either family) and connects
    // to the first of its addresses that answers, all within `timeoutMs`
    // (0 or less: the system's own limit). Null, with `error`, when no
    // address answered in time or the dial was cancelled. Name resolution
    // itself is the resolver's and not bounded by the limit.
    std::unique_ptr<TTcpConnection> Dial(const QString& host, quint16 port, int timeoutMs, QString& error);

    // Any thread, any number of times; later dials give up too.
    void Cancel();
    bool Cancelled() const { return m_cancelled.load(std::memory_order_acquire); }

private:
    int m_wake; // readable once cancelled
    std::atomic<bool> m_cancelled{false};
};

} // namespace Platform
