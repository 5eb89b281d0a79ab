#pragma once

#include <Tamb/SystemThreads/UiFrameScheduler.h>

#include <QAbstractTableModel>

#include <memory>
#include <vector>

namespace Larkspan {

class TUDPServerConnection;

// The peer list of the UDP server: row i shows peer record i. The byte and
// action columns are read from the records when drawn; a change repaints the
// rows at most once per frame. User-interface thread only.
class TUDPConnectionListModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TUDPConnectionListModel)

public:
    enum TColumn : int {
        ColumnFirstRead = 0,
        ColumnHost,
        ColumnPort,
        ColumnIpVersion,
        ColumnLastRead,
        ColumnSent,
        ColumnRead,
        ColumnAction,
        ColumnCount
    };

    explicit TUDPConnectionListModel(QObject* parent = nullptr);
    ~TUDPConnectionListModel() override;

    void Append(std::shared_ptr<TUDPServerConnection> record);
    void Clear();
    // Repaints soon (at most once per frame) / now.
    void RequestRefresh();
    void Flush();
    int Count() const { return static_cast<int>(m_rows.size()); }
    std::shared_ptr<TUDPServerConnection> Record(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static int ColumnWidth(int column);

signals:
    void refreshed();

private:
    std::vector<std::shared_ptr<TUDPServerConnection>> m_rows;
    bool m_refreshRequested = false;
    Tamb::TUiFrameScheduler m_refresh;
};

} // namespace Larkspan
