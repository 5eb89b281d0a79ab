#pragma once

#include "sockets/DataAction.h"

#include <memory>
#include <shared_mutex>
#include <vector>

namespace Platform {
class TTcpConnection;
}

namespace Larkspan {

class TTCPConnectionListModel;
class TTCPServerConnection;

// `TCPConnections`: the connections the TCP server accepted since it was
// last started, in the order of acceptance. Listener threads append, workers
// and the user-interface thread read; the list model shows the same records.
// Records of ended connections older than the newest few thousand are let go
// as new ones come (their rows stay), so a server that has served millions of
// short connections holds and searches only the recent ones.
class TTCPConnections final {
public:
    explicit TTCPConnections(TTCPConnectionListModel& model);

    // Listener thread: appends the record and asks for its row.
    int AddConnection(std::shared_ptr<TTCPServerConnection> record);
    // Any thread: index of the record of `connection`, -1 when there is none.
    int GetConnection(const Platform::TTcpConnection* connection) const;
    std::shared_ptr<TTCPServerConnection> At(int index) const;
    // Any thread: the held record at `record`, none once it was let go.
    std::shared_ptr<TTCPServerConnection> Find(const TTCPServerConnection* record) const;
    std::vector<std::shared_ptr<TTCPServerConnection>> Snapshot() const;
    int Count() const;

    // Any thread: sets the status when the record exists and repaints the list.
    void SetConnectionStatus(const Platform::TTcpConnection* connection, TConnectionStatus status);
    // Any thread: refreshes the rows (byte columns, action).
    void UpdateTCPConnectionData(int index);

    // User-interface thread: removes every record and row.
    void ClearTCPConnections();
    // User-interface thread: ends every connection that is still up.
    void TCPServerDisconnectConnections();

    TTCPConnectionListModel& Model() const { return m_model; }

private:
    // Under the lock: lets go of ended records beyond the newest kept ones.
    void LetGoOfOldRecords();

    TTCPConnectionListModel& m_model;
    mutable std::shared_mutex m_mutex;
    std::vector<std::shared_ptr<TTCPServerConnection>> m_records;
    std::size_t m_letGoAt; // the count at which the next pass runs
};

} // namespace Larkspan
