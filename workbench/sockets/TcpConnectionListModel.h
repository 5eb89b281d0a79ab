#pragma once

#include <Tamb/SystemThreads/UiBatch.h>
#include <Tamb/SystemThreads/UiFrameScheduler.h>

#include "sockets/DataAction.h"
#include "sockets/ReadAction.h"

#include <QAbstractTableModel>

#include <atomic>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace Larkspan {

class TTCPServerConnection;

// The connection list of the TCP server: row i shows connection record i.
//
// Records arrive from the listener threads without waiting and enter the rows
// at most once per frame; status, action and byte counts are read from the
// records whenever a row is drawn, and a change asked for from any thread
// repaints the rows at most once per frame. Rows of ended connections older
// than the newest `KeptRecords` rows keep only what they show, so the records
// and their sockets can go while the rows stay until "Clear".
class TTCPConnectionListModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TTCPConnectionListModel)

public:
    enum TColumn : int {
        ColumnDate = 0,
        ColumnStatus,
        ColumnHost,
        ColumnPort,
        ColumnIpVersion,
        ColumnSent,
        ColumnRead,
        ColumnAction,
        ColumnCount
    };
    // Drawn cells: the box colour and its text colour (0xAARRGGBB), nothing
    // where the cell has no box.
    static constexpr int BoxColourRole = Qt::UserRole + 1;
    static constexpr int BoxTextColourRole = Qt::UserRole + 2;

    static constexpr std::size_t KeptRecords = 4096;

    // Create on the user-interface thread.
    explicit TTCPConnectionListModel(QObject* parent = nullptr);
    ~TTCPConnectionListModel() override;

    // Any thread.
    void Append(std::shared_ptr<TTCPServerConnection> record);
    void RequestRefresh();

    // User-interface thread.
    int Count() const { return static_cast<int>(m_rows.size()); }
    // The record of the row; none once the row has been reduced to its text.
    std::shared_ptr<TTCPServerConnection> Record(int row) const;
    void Clear();
    // Takes in the records on their way and repaints now.
    void Flush();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Column widths in pixels (0: fills the rest).
    static int ColumnWidth(int column);

signals:
    // The rows were repainted (the byte counts may have changed).
    void refreshed();

private:
    // What a row shows.
    struct TRowValues {
        qint64 AcceptedAt = 0;
        TPeer Peer;
        TConnectionStatus Status = TConnectionStatus::Disconnected;
        TDataAction Action = TDataAction::Ignore;
        std::uint64_t Sent = 0;
        std::uint64_t Read = 0;
    };
    using TRow = std::variant<std::shared_ptr<TTCPServerConnection>, TRowValues>;

    void Insert(std::vector<std::shared_ptr<TTCPServerConnection>>&& records);
    void Refresh();
    std::optional<TRowValues> ValuesAt(int row) const;
    // Reduces the rows of ended connections beyond the newest `KeptRecords`.
    void ReduceOldRows();
    bool Reduce(std::size_t row);

    std::vector<TRow> m_rows;
    std::size_t m_reducedUpTo = 0;    // rows before it are reduced or in m_oldLive
    std::vector<std::size_t> m_oldLive; // old rows whose connection was still up
    Tamb::TUiBatch<std::shared_ptr<TTCPServerConnection>> m_batch;
    std::atomic<bool> m_refreshRequested{false};
    Tamb::TUiFrameScheduler m_refresh;
};

} // namespace Larkspan
