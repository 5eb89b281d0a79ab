#include "sockets/TcpConnections.h"

#include "sockets/TcpConnectionListModel.h"
#include "sockets/TcpServerConnection.h"

#include "platform/TcpSockets.h"

#include <mutex>

namespace Larkspan {

TTCPConnections::TTCPConnections(TTCPConnectionListModel& model)
    : m_model(model)
{
}

int TTCPConnections::AddConnection(std::shared_ptr<TTCPServerConnection> record)
{
    int index = 0;
    {
        // The row is asked for under the same lock, so rows come in the order
        // of the records.
        std::unique_lock lock(m_mutex);
        index = static_cast<int>(m_records.size());
        m_records.push_back(record);
        m_model.Append(std::move(record));
    }
    return index;
}

int TTCPConnections::GetConnection(const Platform::TTcpConnection* connection) const
{
    std::shared_lock lock(m_mutex);
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        if (m_records[i]->Context() == connection) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int TTCPConnections::IndexOf(const TTCPServerConnection* record) const
{
    std::shared_lock lock(m_mutex);
    // Sends go mostly to recent connections: look from the newest.
    for (std::size_t i = m_records.size(); i-- > 0;) {
        if (m_records[i].get() == record) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::shared_ptr<TTCPServerConnection> TTCPConnections::At(int index) const
{
    std::shared_lock lock(m_mutex);
    if (index < 0 || index >= static_cast<int>(m_records.size())) {
        return nullptr;
    }
    return m_records[static_cast<std::size_t>(index)];
}

std::vector<std::shared_ptr<TTCPServerConnection>> TTCPConnections::Snapshot() const
{
    std::shared_lock lock(m_mutex);
    return m_records;
}

int TTCPConnections::Count() const
{
    std::shared_lock lock(m_mutex);
    return static_cast<int>(m_records.size());
}

void TTCPConnections::SetConnectionStatus(const Platform::TTcpConnection* connection, TConnectionStatus status)
{
    const std::shared_ptr<TTCPServerConnection> record = At(GetConnection(connection));
    if (record != nullptr) {
        record->SetStatus(status);
        m_model.RequestRefresh();
    }
}

void TTCPConnections::UpdateTCPConnectionData(int)
{
    m_model.RequestRefresh();
}

void TTCPConnections::ClearTCPConnections()
{
    std::vector<std::shared_ptr<TTCPServerConnection>> records;
    {
        std::unique_lock lock(m_mutex);
        records.swap(m_records);
    }
    for (const auto& record : records) {
        record->Unlist();
    }
    m_model.Clear();
}

void TTCPConnections::TCPServerDisconnectConnections()
{
    for (const auto& record : Snapshot()) {
        if (record->Active()) {
            record->Context()->Shutdown();
        }
    }
}

} // namespace Larkspan
