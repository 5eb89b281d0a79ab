#pragma once

#include "sockets/DataAction.h"
#include "sockets/ReadAction.h"

#include <atomic>
#include "sockets/TrafficTotals.h"

#include <QtGlobal>

#include <cstdint>

namespace Larkspan {

// One distinct sender (address, port, IP version) of the UDP server. Used on
// the user-interface thread, except its action, which the reading thread
// also reads to answer mirrored datagrams at once.
class TUDPServerConnection final {
public:
    TUDPServerConnection(TPeer peer, TDataAction action, TTrafficTotals& totals, qint64 firstRead)
        : m_peer(std::move(peer))
        , m_totals(&totals)
        , m_firstRead(firstRead)
        , m_action(action)
    {
    }

    const TPeer& Peer() const { return m_peer; }
    const QString& PeerIP() const { return m_peer.Host; }
    quint16 PeerPort() const { return m_peer.Port; }
    bool IPv6() const { return m_peer.IPv6; }
    // ms since the epoch; "Last read" keeps the time the row was added.
    qint64 FirstRead() const { return m_firstRead; }

    TDataAction Action() const { return m_action.load(std::memory_order_relaxed); }
    void SetAction(TDataAction action) { m_action.store(action, std::memory_order_relaxed); }

    std::uint64_t BytesSent() const { return m_sent; }
    std::uint64_t BytesRead() const { return m_read; }
    double DataSent() const { return static_cast<double>(m_sent) / 1024.0; }
    double DataRead() const { return static_cast<double>(m_read) / 1024.0; }
    // Also grow the server's "SEND:" and "RECIEVE:" totals.
    void SendData(std::uint64_t value)
    {
        m_sent += value;
        m_totals->AddSent(static_cast<qint64>(value));
    }
    void ReadData(std::uint64_t value)
    {
        m_read += value;
        m_totals->AddReceived(static_cast<qint64>(value));
    }

private:
    TPeer m_peer;
    TTrafficTotals* m_totals;
    qint64 m_firstRead;
    std::atomic<TDataAction> m_action;
    std::uint64_t m_sent = 0;
    std::uint64_t m_read = 0;
};

} // namespace Larkspan
