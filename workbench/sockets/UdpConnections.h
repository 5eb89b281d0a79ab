#pragma once

#include "sockets/DataAction.h"
#include "sockets/ReadAction.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <shared_mutex>
#include <vector>

namespace Platform {
struct TSocketPeer;
}

namespace Larkspan {

class TTrafficTotals;
class TUDPConnectionListModel;
class TUDPServerConnection;

// `UDPConnections`: every distinct sender since the server was last started,
// in the order of their first datagram, each with its row. Lookups go through
// a hash, so many senders cost no more per datagram than a few. User-interface
// thread only, except ActionOf, which the reading thread calls.
class TUDPConnections final {
public:
    TUDPConnections(TUDPConnectionListModel& model, TTrafficTotals& totals);
    ~TUDPConnections();

    // The sender of a received datagram.
    int GetUDPConnection(const Platform::TSocketPeer& sender) const;
    // Index of the record with exactly this address text, port and IP version, else -1.
    int GetUDPConnection(const QString& host, quint16 port, bool ipv6) const;
    // Any thread: the action of the record under `key` (SenderKey), or
    // `newcomer` when there is none yet.
    std::optional<TDataAction> ActionOf(const QString& key, std::optional<TDataAction> newcomer) const;
    // The sender's key in the index.
    static QString SenderKey(const Platform::TSocketPeer& sender);
    // Appends a record (and its row) that starts with `action`; returns its index.
    int AddUDPConnection(const QString& host, quint16 port, bool ipv6, TDataAction action);
    // Refreshes the byte columns of row `index` (at most once per frame).
    void UpdateUDPConnectionData(int index);
    void ClearUDPConnections();

    int Count() const { return static_cast<int>(m_records.size()); }
    std::shared_ptr<TUDPServerConnection> At(int index) const;

private:
    static QString Key(const QString& host, quint16 port, bool ipv6);

    TUDPConnectionListModel& m_model;
    TTrafficTotals& m_totals;
    // Taken to change the records, and by other threads to read them.
    mutable std::shared_mutex m_mutex;
    std::vector<std::shared_ptr<TUDPServerConnection>> m_records;
    QHash<QString, int> m_index;
};

} // namespace Larkspan
