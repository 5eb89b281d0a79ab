/*
 * Stores finished requests and shows them as a four-column table. Records are appended at the end
 * of the list, and Record turns the order round, so data() gives the newest on top.
 */
#include "http/RequestHistory.h"

namespace Larkspan {

void TRequestHistory::AddHistoryEntry(const TRequestData& request, bool keepResponse)
{
    // Announces row 0 although the record is appended, because Record maps the last element to
    // that row.
    beginInsertRows({}, 0, 0);
    TRequestData copy;
    CopyRequestData(copy, request);
    // Only the copy loses its body; the caller's request keeps its own.
    if (!keepResponse) {
        copy.Response = {};
    }
    m_records.append(std::move(copy));
    endInsertRows();
}

const TRequestData& TRequestHistory::Record(int row) const
{
    // With three records, row 0 reads element 2 and row 2 element 0. The row is not checked here,
    // so callers must keep it below Count().
    return m_records[m_records.size() - 1 - row];
}

void TRequestHistory::Clear()
{
    beginResetModel();
    for (TRequestData& record : m_records) {
        ReleaseRequestData(record);
    }
    m_records.clear();
    endResetModel();
}

int TRequestHistory::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells in a flat table have no children.
    return parent.isValid() ? 0 : Count();
}

int TRequestHistory::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TRequestHistory::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    const TRequestData& record = Record(index.row());
    switch (index.column()) {
    case Status:
        return record.Status;
    case Website:
        return record.URL;
    case Time:
        return QStringLiteral("%1ms").arg(record.Time);
    case Type:
        return WorkTypeToText(record.Work);
    default:
        return {};
    }
}

QVariant TRequestHistory::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
    case Status:
        return QStringLiteral("Status");
    case Website:
        return QStringLiteral("Website");
    case Time:
        return QStringLiteral("Time");
    case Type:
        return QStringLiteral("Type");
    default:
        return {};
    }
}

} // namespace Larkspan
