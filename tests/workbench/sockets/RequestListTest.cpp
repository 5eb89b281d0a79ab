/*
 * Drives a table model of packet records through its append calls and reads it back both as rows
 * and as records. Records are numbered from 0 in order of arrival and rows run the other way, so
 * row 0 shows the last record. Appends come from the test's own thread and from workers, and Flush
 * brings the waiting ones into the model before rows are checked. The small tests pin one rule
 * each with exact values, and the last sets four writers against a reading UI thread.
 */
#include "sockets/RequestList.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

using namespace Larkspan;

namespace {

QString Cell(const TRequestList& list, int row, int column)
{
    return list.data(list.index(row, column), Qt::DisplayRole).toString();
}

} // namespace

TEST(RequestList, TopRowShowsTheNewestRecord)
{
    TRequestList list(TRequestList::TRowKind::WithHost);
    // The return value is the record's index, given out before Flush has put any row in.
    EXPECT_EQ(list.Recieve(QByteArray("zero"), QStringLiteral("10.0.0.1"), 1000), 0);
    EXPECT_EQ(list.Sent(QByteArray("one!!"), QStringLiteral("10.0.0.2"), 2000), 1);
    EXPECT_EQ(list.MapperSent(QByteArray(), QStringLiteral("::1"), 3000), 2);
    list.Flush();

    ASSERT_EQ(list.rowCount(), 3);
    ASSERT_EQ(list.columnCount(), 5);
    // With three records, row r shows record 2 - r.
    EXPECT_EQ(list.RecordOfRow(0), 2);
    EXPECT_EQ(list.RecordOfRow(2), 0);
    // Top row: the zero-length mapper packet.
    EXPECT_EQ(Cell(list, 0, TRequestList::ColumnType), QStringLiteral("MAPPER OUT"));
    EXPECT_EQ(Cell(list, 0, TRequestList::ColumnSize), QStringLiteral("0 B"));
    EXPECT_EQ(Cell(list, 0, TRequestList::ColumnHost), QStringLiteral("::1"));
    EXPECT_EQ(Cell(list, 0, TRequestList::ColumnPort), QStringLiteral("3000"));
    EXPECT_EQ(Cell(list, 1, TRequestList::ColumnType), QStringLiteral("SEND"));
    EXPECT_EQ(Cell(list, 1, TRequestList::ColumnSize), QStringLiteral("5 B"));
    EXPECT_EQ(Cell(list, 2, TRequestList::ColumnType), QStringLiteral("RECIEVE"));
    EXPECT_EQ(Cell(list, 2, TRequestList::ColumnHost), QStringLiteral("10.0.0.1"));
    EXPECT_FALSE(Cell(list, 2, TRequestList::ColumnTime).isEmpty());
    // GetRequest takes a record index, not a row: 0 is the oldest record, shown in the bottom row.
    EXPECT_EQ(list.GetRequest(0).Data, QByteArray("zero"));
    EXPECT_EQ(list.GetRequest(2).Mode, TRequestMode::MapperOut);
    EXPECT_EQ(list.headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Port"));
}

TEST(RequestList, PlainRowsHaveThreeColumnsAndNoPeer)
{
    TRequestList list(TRequestList::TRowKind::Plain);
    list.Recieve(QByteArray(12, 'x'));
    list.Flush();
    EXPECT_EQ(list.columnCount(), 3);
    EXPECT_EQ(Cell(list, 0, TRequestList::ColumnSize), QStringLiteral("12 B"));
    EXPECT_TRUE(list.GetRequest(0).Host.isEmpty());
    EXPECT_EQ(list.GetRequest(0).Port, 0);
}

TEST(RequestList, PayloadsOfEverySizeComeBackIntact)
{
    TRequestList list(TRequestList::TRowKind::Plain);
    std::vector<QByteArray> sent;
    // The closing 5 puts a small payload right after the 1 MiB one.
    for (const int size : {0, 1, 63, 4096, 300 * 1024, 1 << 20, 5}) {
        QByteArray data(size, '\0');
        for (int i = 0; i < size; ++i) {
            // Each byte depends on its position and on the size. The step of 7 repeats only after
            // 256 bytes, so a payload that comes back shifted by less than that does not compare
            // equal.
            data[i] = static_cast<char>(i * 7 + size);
        }
        sent.push_back(data);
        list.Sent(data);
    }
    list.Flush();
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(list.GetRequest(static_cast<int>(i)).Data, sent[i]) << "record " << i;
    }
    // Seven records exist, so 99 is out of range and has to give an empty record.
    EXPECT_TRUE(list.GetRequest(99).Data.isEmpty());
}

TEST(RequestList, AWaitingBatchEntersInOneModelChange)
{
    TRequestList list(TRequestList::TRowKind::Plain);
    list.Recieve(QByteArray("first"));
    // The first record enters before the signal is connected, so the counter sees the batch alone.
    list.Flush();
    int changes = 0;
    // New rows go in at the top: fifty records take rows 0 to 49 and push the old row down to 50.
    QObject::connect(&list, &QAbstractItemModel::rowsInserted, [&changes](const QModelIndex&, int first, int last) {
        ++changes;
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, 49);
    });
    std::thread worker([&list] {
        for (int i = 0; i < 50; ++i) {
            list.Recieve(QByteArray::number(i));
        }
    });
    worker.join();
    list.Flush();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list.rowCount(), 51);
    // "first" is record 0, so the worker's number i is record i + 1.
    EXPECT_EQ(list.GetRequest(50).Data, QByteArray("49"));
}

TEST(RequestList, ClearDropsRecordsOnTheirWayAndCountsAgainFromZero)
{
    TRequestList list(TRequestList::TRowKind::Plain);
    list.Recieve(QByteArray("a"));
    list.Flush();
    // "b" is appended but not flushed when Clear runs. If it survived, "c" would not get index 0.
    std::thread worker([&list] { list.Recieve(QByteArray("b")); });
    worker.join();
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(list.Recieve(QByteArray("c")), 0);
    list.Flush();
    EXPECT_EQ(list.GetRequest(0).Data, QByteArray("c"));
}

// Workers append while the UI thread reads: whenever the UI thread looks, the
// rows and the records agree, and every worker's records keep its order.
TEST(RequestList, ConcurrentAppendsAgreeWithTheRowsForAReaderOnTheUiThread)
{
    constexpr int Threads = 4;
    constexpr int PerThread = 5000;
    TRequestList list(TRequestList::TRowKind::WithHost);
    std::atomic<int> finished{0};
    int checks = 0;
    bool disagreed = false;
    const auto check = [&] {
        ++checks;
        const int rows = list.rowCount();
        // Records that workers have appended but that are not yet rows must not show in Count()
        // either.
        if (rows != list.Count()) {
            disagreed = true;
            return;
        }
        if (rows > 0) {
            // The top row's record exists and its cells read from it.
            const TServerRequest top = list.GetRequest(list.RecordOfRow(0));
            disagreed = disagreed || top.Data.size() != 8
                        || Cell(list, 0, TRequestList::ColumnSize) != QStringLiteral("8 B");
        }
    };
    QObject::connect(&list, &QAbstractItemModel::rowsInserted, check);

    // Sized before the first thread starts, so the outer vector never moves and each worker
    // touches its own element only.
    std::vector<std::vector<int>> indices(Threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t) {
        workers.emplace_back([&list, &finished, &indices, t] {
            for (int i = 0; i < PerThread; ++i) {
                QByteArray data(8, '\0');
                // Byte 0 holds the worker and bytes 4 to 7 its counter: record 5 of worker 2 has
                // data[0] = 2 and the int 5 at offset 4.
                data[0] = static_cast<char>(t);
                std::memcpy(data.data() + 4, &i, sizeof i);
                indices[t].push_back(list.Recieve(data, QStringLiteral("10.0.0.%1").arg(t), 1000));
            }
            finished.fetch_add(1);
        });
    }
    // The UI thread runs its event loop meanwhile, as the program does, so
    // batches arrive once per frame while the workers still append.
    QElapsedTimer waited;
    waited.start();
    while (finished.load() != Threads && waited.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        check();
    }
    const bool done = finished.load() == Threads;
    // Joined before the assertion, since leaving the test with a joinable std::thread would end
    // the program.
    for (std::thread& worker : workers) {
        worker.join();
    }
    ASSERT_TRUE(done);
    // Records appended after the last round of events still wait, and without this Count() could
    // stay below 20000.
    list.Flush();
    check();

    EXPECT_FALSE(disagreed);
    EXPECT_GT(checks, 1);
    ASSERT_EQ(list.Count(), Threads * PerThread);
    std::vector<int> next(Threads, 0);
    for (int record = 0; record < list.Count(); ++record) {
        const TServerRequest request = list.GetRequest(record);
        const int t = request.Data[0];
        int i = 0;
        std::memcpy(&i, request.Data.constData() + 4, sizeof i);
        // Workers may interleave freely, but the counters of one worker must come up as 0, 1, 2
        // and so on.
        ASSERT_EQ(i, next[t]) << "thread " << t;
        // The index handed to the worker at append time must be the record's final place.
        EXPECT_EQ(indices[t][i], record);
        EXPECT_EQ(request.Host, QStringLiteral("10.0.0.%1").arg(t));
        ++next[t];
    }
}
