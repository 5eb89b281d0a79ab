#include "sockets/TcpConnections.h"

#include "sockets/TcpConnectionListModel.h"
#include "sockets/TcpServerConnection.h"

#include "platform/TcpSockets.h"

#include <algorithm>
#include <mutex>

namespace Larkspan {

TTCPConnections::TTCPConnections(TTCPConnectionListModel& model)
    : m_model(model)
    , m_letGoAt(2 * TTCPConnectionListModel::KeptRecords)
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
        if (m_records.size() >= m_letGoAt) {
            LetGoOfOldRecords();
            index = static_cast<int>(m_records.size()) - 1;
        }
    }
    return index;
}

void TTCPConnections::LetGoOfOldRecords()
{
    // One pass now and then, not one per connection.
    const std::size_t old = m_records.size() - TTCPConnectionListModel::KeptRecords;
    const auto end = m_records.begin() + static_cast<std::ptrdiff_t>(old);
    const auto kept = std::remove_if(m_records.begin(), end, [](const std::shared_ptr<TTCPServerConnection>& record) {
        return record->Status() == TConnectionStatus::Disconnected;
    });
    m_records.erase(kept, end);
    m_letGoAt = m_records.size() + TTCPConnectionListModel::KeptRecords;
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

std::shared_ptr<TTCPServerConnection> TTCPConnections::Find(const TTCPServerConnection* record) const
{
    std::shared_lock lock(m_mutex);
    // Sends go mostly to recent connections: look from the newest.
    for (std::size_t i = m_records.size(); i-- > 0;) {
        if (m_records[i].get() == record) {
            return m_records[i];
        }
    }
    return nullptr;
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
    std::shared_lock lock(m_mutex);
    for (const auto& record : m_records) {
        if (record->Context() == connection) {
            record->SetStatus(status);
            m_model.RequestRefresh();
            return;
        }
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
        m_letGoAt = 2 * TTCPConnectionListModel::KeptRecords;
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
