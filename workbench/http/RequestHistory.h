#pragma once

#include "http/RequestData.h"

#include <QAbstractTableModel>
#include <QList>

namespace Larkspan {

// The requests finished since the project was opened, as deep copies, oldest
// first in the store and newest on the top row of the list.
class TRequestHistory final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TRequestHistory)

public:
    enum TColumn : int { Status, Website, Time, Type, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // `AddHistoryEntry`: a copy of `request` on the top row. Without
    // `keepResponse` (a failed or cancelled request) the copy holds no
    // response body, so a partial body is gone once it is no longer shown.
    void AddHistoryEntry(const TRequestData& request, bool keepResponse = true);
    // The record shown on `row` (row 0 is the newest).
    const TRequestData& Record(int row) const;
    int Count() const { return static_cast<int>(m_records.size()); }
    // Releases every record.
    void Clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<TRequestData> m_records;
};

} // namespace Larkspan
