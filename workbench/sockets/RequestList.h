#pragma once

#include "sockets/PacketStore.h"
#include "sockets/ServerRequest.h"

#include <Tamb/SystemThreads/UiBatch.h>
#include <Tamb/SystemThreads/UiPacer.h>

#include <QAbstractTableModel>

#include <atomic>
#include <memory>
#include <mutex>

namespace Larkspan {

// The packet list of one socket tool: the records in arrival order (record 0
// the oldest) and the rows that show them newest first (row r shows record
// Count - 1 - r).
//
// Workers append without waiting: the bytes go into the payload pool at once
// (so memory follows its budget however fast packets come), the records travel
// to the user-interface thread in batches, and each batch enters the store and
// the rows in one model change. A reader on the user-interface thread
// therefore always finds one row per record and nothing half-appended.
class TRequestList final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TRequestList)

public:
    enum class TRowKind { Plain, WithHost };
    // Rows put in place in one step at most; a flood takes several frames.
    static constexpr std::size_t RowsPerStep = 16384;
    enum TColumn : int { ColumnType = 0, ColumnTime = 1, ColumnSize = 2, ColumnHost = 3, ColumnPort = 4 };
    // The mode of a row's record, for the drawn "Type" cell.
    static constexpr int ModeRole = Qt::UserRole + 1;

    // Create on the user-interface thread. Lists of one program share one
    // pool; without one the list keeps a pool of its own.
    explicit TRequestList(TRowKind kind, std::shared_ptr<TPayloadPool> pool = {}, QObject* parent = nullptr);
    ~TRequestList() override;

    TRowKind RowKind() const { return m_kind; }

    // Any thread. Each returns the index the record gets.
    int Recieve(const QByteArray& data);
    int Sent(const QByteArray& data);
    int Recieve(const QByteArray& data, const QString& host, quint16 port);
    int Sent(const QByteArray& data, const QString& host, quint16 port);
    int MapperRecieve(const QByteArray& data, const QString& host, quint16 port);
    int MapperSent(const QByteArray& data, const QString& host, quint16 port);
    int Append(TServerRequest request);

    // Any thread: records in the list (those still on their way not counted).
    int Count() const { return m_count.load(std::memory_order_acquire); }

    // User-interface thread.
    TServerRequest GetRequest(int index) const;
    int RecordOfRow(int row) const { return Count() - 1 - row; }
    // Empties the list, records still on their way included.
    void Clear();
    // Takes in what workers have appended so far (the list does so by itself
    // once per frame).
    void Flush();
    // Repaints every row.
    void UpdateList();

    // The box colour of a mode's "Type" cell, as 0xAARRGGBB.
    static quint32 ModeColour(TRequestMode mode);
    QString SizeText(int record) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    TPayloadPool& Pool() const { return *m_pool; }

private:
    // A record on its way: its bytes are already in the pool.
    struct TPending {
        TServerRequest Request;
        TPayloadPool::TRef Payload;
    };

    void Insert(const TPending* begin, const TPending* end);
    QString TimeText(qint64 time) const;

    TRowKind m_kind;
    std::shared_ptr<TPayloadPool> m_pool;
    int m_owner;
    TPacketStore m_store;
    std::atomic<int> m_count{0};
    // Hands out record indices in the order the batch keeps.
    std::mutex m_appendMutex;
    int m_appended = 0;
    Tamb::TUiPacer<TPending> m_pacer;
    Tamb::TUiBatch<TPending> m_batch;
    // Rows of one burst share their second.
    mutable qint64 m_lastSecond = -1;
    mutable QString m_lastTimeText;
};

} // namespace Larkspan
