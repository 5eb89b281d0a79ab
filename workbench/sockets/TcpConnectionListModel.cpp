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
    m_rows.insert(m_rows.end(), std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()));
    endInsertRows();
    Refresh();
}

void TTCPConnectionListModel::Refresh()
{
    m_refreshRequested = false;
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
    endResetModel();
    emit refreshed();
}

std::shared_ptr<TTCPServerConnection> TTCPConnectionListModel::Record(int row) const
{
    if (row < 0 || row >= Count()) {
        return nullptr;
    }
    return m_rows[static_cast<std::size_t>(row)];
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
    const TTCPServerConnection* record = index.isValid() ? Record(index.row()).get() : nullptr;
    if (record == nullptr) {
        return {};
    }
    const TDataAction action = record->Action();
    if (role == BoxColourRole) {
        if (index.column() == ColumnStatus) {
            return ConnectionStatusColour(record->Status());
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
        return LocaleDateTimeText(QDateTime::fromMSecsSinceEpoch(record->AcceptedAt()));
    case ColumnStatus:
        return ConnectionStatusText(record->Status());
    case ColumnHost:
        return record->Peer().Host;
    case ColumnPort:
        return QString::number(record->Peer().Port);
    case ColumnIpVersion:
        return IpVersionText(record->Peer().IPv6);
    case ColumnSent:
        return FormatByteSize(static_cast<qint64>(record->BytesSent()), 0, 2);
    case ColumnRead:
        return FormatByteSize(static_cast<qint64>(record->BytesRead()), 0, 2);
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
