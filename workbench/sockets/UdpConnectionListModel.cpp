#include "sockets/UdpConnectionListModel.h"

#include "shell/DateTimeText.h"
#include "sockets/ByteSize.h"
#include "sockets/TcpConnectionListModel.h"
#include "sockets/UdpServerConnection.h"

#include <QDateTime>

namespace Larkspan {

TUDPConnectionListModel::TUDPConnectionListModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_refresh([this] { Flush(); })
{
}

TUDPConnectionListModel::~TUDPConnectionListModel() = default;

void TUDPConnectionListModel::Append(std::shared_ptr<TUDPServerConnection> record)
{
    const int row = Count();
    beginInsertRows({}, row, row);
    m_rows.push_back(std::move(record));
    endInsertRows();
    RequestRefresh();
}

void TUDPConnectionListModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
    emit refreshed();
}

void TUDPConnectionListModel::RequestRefresh()
{
    if (!std::exchange(m_refreshRequested, true)) {
        m_refresh.Request();
    }
}

void TUDPConnectionListModel::Flush()
{
    m_refreshRequested = false;
    if (!m_rows.empty()) {
        emit dataChanged(index(0, ColumnSent), index(Count() - 1, ColumnAction));
    }
    emit refreshed();
}

std::shared_ptr<TUDPServerConnection> TUDPConnectionListModel::Record(int row) const
{
    return row >= 0 && row < Count() ? m_rows[static_cast<std::size_t>(row)] : nullptr;
}

int TUDPConnectionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Count();
}

int TUDPConnectionListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TUDPConnectionListModel::data(const QModelIndex& index, int role) const
{
    const TUDPServerConnection* record = index.isValid() ? Record(index.row()).get() : nullptr;
    if (record == nullptr) {
        return {};
    }
    // The "Action" cell is drawn with the same roles as the TCP server's.
    if (index.column() == ColumnAction && role == TTCPConnectionListModel::BoxColourRole) {
        const std::optional<quint32> colour = DataActionCellColour(record->Action());
        return colour ? QVariant(*colour) : QVariant();
    }
    if (index.column() == ColumnAction && role == TTCPConnectionListModel::BoxTextColourRole) {
        return DataActionTextColour(record->Action());
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
    case ColumnFirstRead:
    case ColumnLastRead:
        return LocaleDateTimeText(QDateTime::fromMSecsSinceEpoch(record->FirstRead()));
    case ColumnHost:
        return record->PeerIP();
    case ColumnPort:
        return QString::number(record->PeerPort());
    case ColumnIpVersion:
        return IpVersionText(record->IPv6());
    case ColumnSent:
        return FormatByteSize(static_cast<qint64>(record->BytesSent()), 0, 2);
    case ColumnRead:
        return FormatByteSize(static_cast<qint64>(record->BytesRead()), 0, 2);
    case ColumnAction:
        return DataActionCellText(record->Action());
    default:
        return {};
    }
}

QVariant TUDPConnectionListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount) {
        return {};
    }
    static const char* const captions[] = {"First read", "Server name", "Port",       "IP Ver",
                                           "Last read",  "Bytes sent",  "Bytes read", "Action"};
    return QString::fromLatin1(captions[section]);
}

int TUDPConnectionListModel::ColumnWidth(int column)
{
    static const int widths[] = {100, 0, 50, 45, 100, 75, 75, 60};
    return column >= 0 && column < ColumnCount ? widths[column] : 0;
}

} // namespace Larkspan
