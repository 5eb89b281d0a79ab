#include "sockets/TcpConnectionListModel.h"

#include "shell/DateTimeText.h"
#include "sockets/ByteSize.h"
#include "sockets/TcpServerConnection.h"

#include <QDateTime>

namespace Larkspan {

TTCPConnectionListModel::TTCPConnectionListModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_batch([this](std::vector<std::shared_ptr<TTCPServerConnection>>&& records) { Insert(std::move(records)); })
    , m_refresh([this] { Refresh(); })
{
}

TTCPConnectionListModel::~TTCPConnectionListModel() = default;

void TTCPConnectionListModel::Append(std::shared_ptr<TTCPServerConnection> record)
{
    m_batch.Append(std::move(record));
}

void TTCPConnectionListModel::RequestRefresh()
{
    if (!m_refreshRequested.load(std::memory_order_relaxed) && !m_refreshRequested.exchange(true)) {
        m_refresh.Request();
    }
}

void TTCPConnectionListModel::Insert(std::vector<std::shared_ptr<TTCPServerConnection>>&& records)
{
    if (records.empty()) {
        return;
    }
    const int first = Count();
    beginInsertRows({}, first, first + static_cast<int>(records.size()) - 1);
    for (auto& record : records) {
        m_rows.emplace_back(std::move(record));
    }
    endInsertRows();
    Refresh();
}

void TTCPConnectionListModel::Refresh()
{
    m_refreshRequested = false;
    ReduceOldRows();
    if (!m_rows.empty()) {
        emit dataChanged(index(0, ColumnStatus), index(Count() - 1, ColumnCount - 1));
    }
    emit refreshed();
}

void TTCPConnectionListModel::Flush()
{
    m_batch.Flush();
    Refresh();
}

void TTCPConnectionListModel::Clear()
{
    m_batch.Flush();
    beginResetModel();
    m_rows.clear();
    m_reducedUpTo = 0;
    m_oldLive.clear();
    endResetModel();
    emit refreshed();
}

void TTCPConnectionListModel::ReduceOldRows()
{
    std::erase_if(m_oldLive, [this](std::size_t row) { return Reduce(row); });
    const std::size_t old = m_rows.size() > KeptRecords ? m_rows.size() - KeptRecords : 0;
    for (; m_reducedUpTo < old; ++m_reducedUpTo) {
        if (!Reduce(m_reducedUpTo)) {
            m_oldLive.push_back(m_reducedUpTo);
        }
    }
}

bool TTCPConnectionListModel::Reduce(std::size_t row)
{
    const auto* record = std::get_if<std::shared_ptr<TTCPServerConnection>>(&m_rows[row]);
    if (record == nullptr) {
        return true;
    }
    if ((*record)->Status() != TConnectionStatus::Disconnected) {
        return false;
    }
    m_rows[row] = *ValuesAt(static_cast<int>(row));
    return true;
}

std::shared_ptr<TTCPServerConnection> TTCPConnectionListModel::Record(int row) const
{
    if (row < 0 || row >= Count()) {
        return nullptr;
    }
    const auto* record = std::get_if<std::shared_ptr<TTCPServerConnection>>(&m_rows[static_cast<std::size_t>(row)]);
    return record != nullptr ? *record : nullptr;
}

std::optional<TTCPConnectionListModel::TRowValues> TTCPConnectionListModel::ValuesAt(int row) const
{
    if (row < 0 || row >= Count()) {
        return std::nullopt;
    }
    const TRow& entry = m_rows[static_cast<std::size_t>(row)];
    if (const auto* values = std::get_if<TRowValues>(&entry)) {
        return *values;
    }
    const TTCPServerConnection& record = *std::get<std::shared_ptr<TTCPServerConnection>>(entry);
    return TRowValues{record.AcceptedAt(), record.Peer(),      record.Status(),
                      record.Action(),     record.BytesSent(), record.BytesRead()};
}

int TTCPConnectionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Count();
}

int TTCPConnectionListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TTCPConnectionListModel::data(const QModelIndex& index, int role) const
{
    const std::optional<TRowValues> row = index.isValid() ? ValuesAt(index.row()) : std::nullopt;
    if (!row) {
        return {};
    }
    const TDataAction action = row->Action;
    if (role == BoxColourRole) {
        if (index.column() == ColumnStatus) {
            return ConnectionStatusColour(row->Status);
        }
        if (index.column() == ColumnAction) {
            const std::optional<quint32> colour = DataActionCellColour(action);
            return colour ? QVariant(*colour) : QVariant();
        }
        return {};
    }
    if (role == BoxTextColourRole) {
        if (index.column() == ColumnStatus) {
            return quint32(0xFFFFFFFF);
        }
        return index.column() == ColumnAction ? QVariant(DataActionTextColour(action)) : QVariant();
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
    case ColumnDate:
        return LocaleDateTimeText(QDateTime::fromMSecsSinceEpoch(row->AcceptedAt));
    case ColumnStatus:
        return ConnectionStatusText(row->Status);
    case ColumnHost:
        return row->Peer.Host;
    case ColumnPort:
        return QString::number(row->Peer.Port);
    case ColumnIpVersion:
        return IpVersionText(row->Peer.IPv6);
    case ColumnSent:
        return FormatByteSize(static_cast<qint64>(row->Sent), 0, 2);
    case ColumnRead:
        return FormatByteSize(static_cast<qint64>(row->Read), 0, 2);
    case ColumnAction:
        return DataActionCellText(action);
    default:
        return {};
    }
}

QVariant TTCPConnectionListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount) {
        return {};
    }
    static const char* const captions[] = {"Connected date", "Status",     "Server name", "Port",
                                           "IP Ver",         "Bytes sent", "Bytes read",  "Action"};
    return QString::fromLatin1(captions[section]);
}

int TTCPConnectionListModel::ColumnWidth(int column)
{
    static const int widths[] = {100, 75, 0, 50, 45, 75, 75, 100};
    return column >= 0 && column < ColumnCount ? widths[column] : 0;
}

} // namespace Larkspan
