#pragma once

#include "sockets/DataAction.h"
#include "sockets/ReadAction.h"

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {
class TTcpConnection;
}

namespace Larkspan {

class TTrafficTotals;

// One accepted connection of the TCP server. Its worker and the
// user-interface thread both write it (status, action, byte counts), so every
// field a second thread may read is atomic.
class TTCPServerConnection final {
public:
    TTCPServerConnection(std::shared_ptr<Platform::TTcpConnection> context, TDataAction action,
                         TTrafficTotals& totals);

    Platform::TTcpConnection* Context() const { return m_context.get(); }
    const TPeer& Peer() const { return m_peer; }
    qint64 AcceptedAt() const { return m_acceptedAt; } // ms since the epoch

    TConnectionStatus Status() const { return m_status.load(std::memory_order_acquire); }
    void SetStatus(TConnectionStatus status) { m_status.store(status, std::memory_order_release); }
    TDataAction Action() const { return m_action.load(std::memory_order_acquire); }
    void SetAction(TDataAction action) { m_action.store(action, std::memory_order_release); }
    // User-interface thread only: the action "Await and reply..." returns to.
    TDataAction PrevAction = TDataAction::Ignore;

    // Bytes sent to and read from this connection; the list shows them, the
    // totals of the server grow with them.
    std::uint64_t BytesSent() const { return m_sent.load(std::memory_order_relaxed); }
    std::uint64_t BytesRead() const { return m_read.load(std::memory_order_relaxed); }
    // Both as kilobytes.
    double DataSent() const { return static_cast<double>(BytesSent()) / 1024.0; }
    double DataRead() const { return static_cast<double>(BytesRead()) / 1024.0; }
    void SendData(std::uint32_t value);
    void ReadData(std::uint32_t value);

    // Has a connection at all; and that connection is still up.
    bool Valid() const { return m_context != nullptr; }
    bool Active() const;

    // Sends from the window, queued in order; written by one sender thread
    // at a time, so the window never waits on a peer. Any thread. QueueSend
    // tells whether a sender must be started (none is draining the queue).
    bool QueueSend(QByteArray data);
    // The next queued send; false (and draining over) when there is none.
    bool TakeQueuedSend(QByteArray& data);
    // Drops what is queued (no sender could be started).
    void DropQueuedSends();

    // When the peer last sent something (ms of the steady clock).
    qint64 LastActivity() const { return m_lastActivity.load(std::memory_order_relaxed); }
    void Touch();

    // Cleared when the list is emptied while the connection still runs.
    bool Listed() const { return m_listed.load(std::memory_order_acquire); }
    void Unlist() { m_listed.store(false, std::memory_order_release); }

private:
    std::shared_ptr<Platform::TTcpConnection> m_context;
    TPeer m_peer;
    TTrafficTotals& m_totals;
    qint64 m_acceptedAt;
    std::atomic<TConnectionStatus> m_status{TConnectionStatus::Connecting};
    std::atomic<TDataAction> m_action;
    std::atomic<std::uint64_t> m_sent{0};
    std::atomic<std::uint64_t> m_read{0};
    std::atomic<bool> m_listed{true};
    std::atomic<qint64> m_lastActivity;
    std::mutex m_sendMutex;
    // Empty for almost every connection, so nothing is allocated for it.
    std::vector<QByteArray> m_sends;
    bool m_draining = false;
};

} // namespace Larkspan
