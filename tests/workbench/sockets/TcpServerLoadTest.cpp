// The TCP server under heavy and hostile peers: memory that follows the
// packet budget, sends that never hold the window and record only what went,
// and every resource failure answered.

#include "RecordingServerView.h"
#include "TestClient.h"
#include "WaitUntil.h"

#include "sockets/PayloadPool.h"
#include "sockets/RequestList.h"
#include "sockets/TcpServer.h"
#include "sockets/TcpServerConnection.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>

#include <sys/resource.h>
#include <sys/socket.h>

#include <atomic>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

using namespace Larkspan;
using namespace SocketTest;

#if defined(__SANITIZE_THREAD__)
// Each test starts a real server on loopback through one fixture, puts it under one kind of strain
// and then compares three accounts of what happened: what the clients saw, what the request list
// and its payload pool hold, and what the recording view was told. Server, list and pool are built
// together in SetUp(); StartWith() must run before Connect(), which needs the listening port.
// Server work goes on in the background, so the tests poll with WaitUntil and flush the list
// before they read rows from it.
extern "C" const char* __tsan_default_options()
{
    // ThreadSanitizer asks this function for its options at startup. By default it ends a child
    // that starts threads after a fork from a threaded process; this turns that off.
    return "die_after_fork=0";
}
#endif

namespace {

// Counts by listing /proc/self/fd. Sockets appear there as links whose targets are not files on
// disk, and QDir::System is what makes QDir include such entries. Tests use the number as a
// baseline and compare later counts with it.
int OpenDescriptors()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size());
}

class TcpServerLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A budget of 8 MB, small enough that the 64 MB stream below has to spill to disk. The
        // fixture keeps its own share of the pool so that tests can read its counters next to the
        // list.
        pool = std::make_shared<TPayloadPool>(8LL << 20);
        packets = std::make_unique<TRequestList>(TRequestList::TRowKind::WithHost, pool);
        server = std::make_unique<TTCPServer>(view, *packets);
        server->SetTerminateWaitTime(3000);
        server->SetMaxConnections(1000);
    }
    void TearDown() override
    {
        // The server was given the list by reference, so it has to be gone before the list is.
        server.reset();
        packets.reset();
    }

    // The action is set before the server starts, so that connections are accepted with it already
    // in place.
    void StartWith(TDataAction action)
    {
        server->SetDefaultAction(action);
        ASSERT_TRUE(server->SetActive(true));
    }

    // Returns the server's record for this client. The record is looked up at the index equal to
    // the old count, so clients must be connected one after another. EXPECT is used because ASSERT
    // cannot leave a function that returns a value; callers check for null themselves.
    std::shared_ptr<TTCPServerConnection> Connect(TTestClient& client)
    {
        const int before = server->Connections().Count();
        EXPECT_TRUE(client.Connect(QStringLiteral("127.0.0.1"), server->ListeningPort()));
        EXPECT_TRUE(WaitUntil([&] {
            // The client's connect can succeed before the server has registered the connection, so
            // the record may still be null here.
            auto record = server->Connections().At(before);
            return record != nullptr && record->Status() == TConnectionStatus::Connected;
        }));
        return server->Connections().At(before);
    }

    // Puts the payloads of one direction together in list order. With a single connection that is
    // the byte stream itself, so its hash can be compared with what was sent. Each payload is
    // fetched through GetRequest(), which also covers those the pool has moved to disk.
    QByteArray Joined(TRequestMode mode)
    {
        QByteArray all;
        for (int i = 0; i < packets->Count(); ++i) {
            const TServerRequest request = packets->GetRequest(i);
            if (request.Mode == mode) {
                all += request.Data;
            }
        }
        return all;
    }

    TRecordingServerView view;
    std::shared_ptr<TPayloadPool> pool;
    std::unique_ptr<TRequestList> packets;
    std::unique_ptr<TTCPServer> server;
};

TEST_F(TcpServerLoadTest, MirroredStreamKeepsPayloadsWithinBudgetAndEveryByteReadable)
{
    StartWith(TDataAction::ReplyMirror);
    TTestClient client;
    auto record = Connect(client);
    ASSERT_NE(record, nullptr);

    // 64 MB of a pattern no two chunks share, against an 8 MB budget; the
    // echo is read as it comes so the peer never stalls.
    constexpr qint64 Total = 64LL << 20;
    QByteArray block(64 * 1024, Qt::Uninitialized);
    QCryptographicHash sentHash(QCryptographicHash::Sha256);
    // Written by the reader thread and polled by the test's thread, hence atomic.
    std::atomic<qint64> echoed{0};
    std::thread reader([&] {
        while (echoed < Total) {
            // Waits for one byte, then takes whatever else has arrived, so the reader neither
            // spins nor waits for a full block. An empty result after 20 s ends the thread, and
            // the wait for the whole total then fails.
            const QByteArray got = client.Receive(1, std::chrono::seconds(20));
            if (got.isEmpty()) {
                break;
            }
            echoed += got.size();
            echoed += client.ReceiveAvailable().size();
        }
    });
    qint64 maxInMemory = 0;
    for (qint64 sent = 0, n = 0; sent < Total; sent += block.size(), ++n) {
        for (int i = 0; i < block.size(); i += 8) {
            // Every 8 bytes hold their own offset in the stream: block 2 at i = 8 gets 2 * 65536 +
            // 8 = 131080. A lost, repeated or swapped piece therefore changes the hash.
            const qint64 value = n * block.size() + i;
            memcpy(block.data() + i, &value, 8);
        }
        sentHash.addData(block);
        ASSERT_TRUE(client.Send(block));
        // Sampled while the stream runs, as a check at the end alone would miss a peak in between.
        maxInMemory = std::max(maxInMemory, pool->InMemory());
        packets->Flush();
    }
    ASSERT_TRUE(WaitUntil([&] { return echoed.load() >= Total; }, 60000));
    reader.join();
    // The client can hold the last byte before the server has counted it, so the counter is waited
    // for as well.
    ASSERT_TRUE(WaitUntil([&] {
        packets->Flush();
        return record->BytesSent() == static_cast<std::uint64_t>(Total);
    }));
    packets->Flush();

    // One chunk of slack: the one being filled when the budget is checked.
    EXPECT_LE(maxInMemory, pool->Budget() + (1 << 20));
    EXPECT_LE(pool->InMemory(), pool->Budget() + (1 << 20));
    // Each byte is recorded twice, once received and once sent back, which makes 128 MB. At most 8
    // MB plus 1 MB of slack may stay in memory, so at least 119 MB must be on disk.
    EXPECT_GE(pool->OnDisk(), 2 * Total - pool->Budget() - (1 << 20));
    const QByteArray received = Joined(TRequestMode::Recieve);
    const QByteArray sentBack = Joined(TRequestMode::Send);
    EXPECT_EQ(received.size(), Total);
    EXPECT_EQ(QCryptographicHash::hash(received, QCryptographicHash::Sha256), sentHash.result());
    EXPECT_EQ(QCryptographicHash::hash(sentBack, QCryptographicHash::Sha256), sentHash.result());

    // Clearing gives memory and scratch space back.
    packets->Clear();
    EXPECT_EQ(pool->OnDisk(), 0);
    EXPECT_LE(pool->InMemory(), 1 << 20);
}

TEST_F(TcpServerLoadTest, SendToAllStalledPeersReturnsAtOnceAndRecordsOnlyWhatWent)
{
    // The terminate wait time also bounds how long a send may make no progress, as the 300 ms in
    // the error line below shows. A short one keeps the test quick.
    server->SetTerminateWaitTime(300);
    StartWith(TDataAction::Ignore);
    constexpr int Peers = 10;
    std::vector<std::unique_ptr<TTestClient>> clients;
    std::vector<std::shared_ptr<TTCPServerConnection>> records;
    for (int i = 0; i < Peers; ++i) {
        clients.push_back(std::make_unique<TTestClient>());
        records.push_back(Connect(*clients.back()));
        ASSERT_NE(records.back(), nullptr);
    }
    // Far more than the peers' windows take: none of them reads.
    const QByteArray data(32 << 20, 'x');
    // The result counts the connections the data was handed to, not finished sends: no peer has
    // read anything, yet all 10 are counted.
    EXPECT_EQ(server->SendToAll(data), Peers);

    ASSERT_TRUE(WaitUntil([&] {
        packets->Flush();
        return view.Titled(QStringLiteral("ERROR")).size() == Peers;
    }));
    for (const auto& line : view.Titled(QStringLiteral("ERROR"))) {
        EXPECT_TRUE(line.text.contains(QStringLiteral("took nothing for 300 ms"))) << line.text.toStdString();
        // The line must end with the size asked for, here 32 << 20 = 33554432 bytes, whatever part
        // of it went out.
        EXPECT_TRUE(line.text.endsWith(QStringLiteral(" of %1 bytes sent.").arg(data.size()))) << line.text.toStdString();
    }
    // The totals are compared only once all connections have ended, when no worker can add to them
    // any more.
    ASSERT_TRUE(WaitUntil([&] {
        for (const auto& record : records) {
            if (record->Status() != TConnectionStatus::Disconnected) {
                return false;
            }
        }
        return true;
    }));
    packets->Flush();
    // What is recorded is what the system took, less than what was asked.
    qint64 rows = 0;
    for (int i = 0; i < packets->Count(); ++i) {
        // The peers send nothing, so every row is a sent one and the sizes add up to what went
        // out.
        rows += packets->GetRequest(i).Data.size();
    }
    qint64 counted = 0;
    for (const auto& record : records) {
        counted += static_cast<qint64>(record->BytesSent());
        // Strictly less: a full count would mean the request was recorded rather than what the
        // system took.
        EXPECT_LT(record->BytesSent(), static_cast<std::uint64_t>(data.size()));
    }
    // The rows, the counters of the connections and the server's total must all tell the same
    // number.
    EXPECT_EQ(rows, counted);
    EXPECT_EQ(server->Totals().Sent(), counted);
    EXPECT_EQ(packets->Count(), Peers); // each took a part before it stalled
}

TEST_F(TcpServerLoadTest, ConnectionWithoutAThreadGivesItsDescriptorBack)
{
    std::atomic<int> refusedThreads{0};
    // Stands in for std::thread failing at the system's thread limit, and throws the same error
    // the standard constructor does. The function it is given never runs, so no worker exists to
    // close the socket.
    server->SetThreadFactory([&](std::function<void()>) -> std::thread {
        ++refusedThreads;
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    StartWith(TDataAction::ReplyMirror);
    // Taken after the start, so that the listening sockets are part of the baseline.
    const int before = OpenDescriptors();
    constexpr int Clients = 20;
    for (int i = 0; i < Clients; ++i) {
        TTestClient client;
        ASSERT_TRUE(client.Connect(QStringLiteral("127.0.0.1"), server->ListeningPort()));
        bool closed = false;
        // Without a worker the accepting side has to close the connection itself, and the client
        // must see that instead of waiting for an answer.
        client.ReceiveUntilClosed(closed, std::chrono::seconds(10));
        EXPECT_TRUE(closed);
    }
    ASSERT_TRUE(WaitUntil([&] { return view.Titled(QStringLiteral("DISCONNECTED")).size() == Clients; }));
    // Exactly one attempt for each client: a failed thread is not tried again.
    EXPECT_EQ(refusedThreads.load(), Clients);
    // The clients live in this process too, but each has left its scope by now, so a surplus would
    // be a socket the server kept.
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(server->LiveConnections(), 0);
}

TEST_F(TcpServerLoadTest, AtTheDescriptorLimitNewcomersAreRefusedOnceAndServiceComesBack)
{
    StartWith(TDataAction::ReplyMirror);
    // Clients come from another process, so only the server meets the limit.
    QProcess clients;
    // The script waits for a line on its input before it connects and for another before it exits,
    // which lets the test choose both moments. It keeps all 300 sockets in a list so that none is
    // closed early, and sorts each attempt into served, refused or hung for 10 s.
    clients.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-c"), QStringLiteral(R"(
import socket, sys
port = int(sys.argv[1]); sys.stdin.readline()
served = refused = hung = 0; socks = []
for i in range(300):
    s = socket.socket(); s.settimeout(10)
    try:
        s.connect(('127.0.0.1', port)); s.sendall(b'x')
        got = s.recv(1)
        if got == b'x': served += 1
        else: refused += 1
    except (ConnectionResetError, BrokenPipeError, ConnectionRefusedError): refused += 1
    except socket.timeout: hung += 1
    socks.append(s)
print(served, refused, hung, flush=True)
sys.stdin.readline()
)"),
                   QString::number(server->ListeningPort())});
    // The child has to run before the limit drops: it inherits the limits of its parent, and
    // starting it takes descriptors as well.
    ASSERT_TRUE(clients.waitForStarted());

    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &original), 0);
    rlimit lowered = original;
    // Leaves room for roughly 100 more descriptors while 300 clients come, so some must be served
    // and some refused. Only the soft limit changes, which a process may raise again up to the
    // hard one.
    lowered.rlim_cur = static_cast<rlim_t>(OpenDescriptors() + 100);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    clients.write("go\n");
    QByteArray result;
    WaitUntil([&] {
        clients.waitForReadyRead(10);
        // The line may come in pieces, so they are collected until its line break is there.
        result += clients.readAllStandardOutput();
        return result.contains('\n');
    }, 120000);
    // The script prints served, refused and hung in this order, for example "90 210 0".
    const QList<QByteArray> counts = result.trimmed().split(' ');
    ASSERT_EQ(counts.size(), 3) << result.toStdString();
    EXPECT_GT(counts[0].toInt(), 0);
    EXPECT_GT(counts[1].toInt(), 0);
    EXPECT_EQ(counts[2].toInt(), 0) << "clients left hanging";
    ASSERT_TRUE(WaitUntil([&] { return view.logs.size() >= 1; }));
    // Many clients were refused, but the shortage is reported a single time and does not flood the
    // log.
    EXPECT_EQ(view.logs.size(), 1);
    EXPECT_TRUE(view.logs.value(0).contains(QStringLiteral("Out of resources")));

    // Once the clients go, the server serves again.
    clients.write("done\n");
    ASSERT_TRUE(clients.waitForFinished(10000));
    // The descriptors are free again only after the server has let go of the old connections, so
    // the new client waits for that.
    ASSERT_TRUE(WaitUntil([&] { return server->LiveConnections() == 0; }));
    TTestClient later;
    ASSERT_TRUE(later.Connect(QStringLiteral("127.0.0.1"), server->ListeningPort()));
    ASSERT_TRUE(later.Send("again"));
    EXPECT_EQ(later.Receive(5), QByteArray("again"));
    // The limit belongs to the whole process, so later tests would inherit the lowered one.
    setrlimit(RLIMIT_NOFILE, &original);
}

TEST_F(TcpServerLoadTest, IdleConnectionsAreClosedWhenAskedTo)
{
    // One second, set before the start. The client below never sends, so the server has to end the
    // connection by itself.
    server->SetIdleTimeout(1);
    StartWith(TDataAction::ReplyMirror);
    TTestClient client;
    auto record = Connect(client);
    ASSERT_NE(record, nullptr);
    bool closed = false;
    client.ReceiveUntilClosed(closed, std::chrono::seconds(10));
    EXPECT_TRUE(closed);
    ASSERT_TRUE(WaitUntil([&] { return view.Titled(QStringLiteral("IDLE")).size() == 1; }));
    EXPECT_TRUE(view.Titled(QStringLiteral("IDLE"))[0].text.endsWith(QStringLiteral("sent nothing for 1 s; closing.")));
}

} // namespace

// Rows and records have separate lifetimes: the model keeps a row for every connection since the
// start, while the server drops the records of old ended ones. The test pushes enough short
// connections past one that stays open to show both.
TEST_F(TcpServerLoadTest, RecordsOfOldEndedConnectionsGoWhileTheirRowsStay)
{
    StartWith(TDataAction::Ignore);
    // Enough short connections for the server to let go of the oldest.
    constexpr int Cycles = 2 * static_cast<int>(TTCPConnectionListModel::KeptRecords) + 500;
    TTCPConnectionListModel& rows = server->ConnectionList();
    // Counts ended connections by their console lines, since their records may be gone already.
    const auto ended = [&] { return static_cast<int>(view.Titled(QStringLiteral("DISCONNECTED")).size()); };
    TTestClient longLived;
    ASSERT_NE(Connect(longLived), nullptr); // row 0 stays up throughout
    for (int i = 0; i < Cycles; ++i) {
        TTestClient client;
        ASSERT_TRUE(client.Connect(QStringLiteral("127.0.0.1"), server->ListeningPort()));
        // One at a time: a burst would overflow the listen queue.
        ASSERT_TRUE(WaitUntil([&] {
            rows.Flush();
            // The long-lived client has row 0, so after client i there are i + 2 rows: 2 for i =
            // 0.
            return rows.Count() == i + 2;
        }));
        client.Close();
    }
    ASSERT_TRUE(WaitUntil([&] { return ended() == Cycles; }, 30000));
    rows.Flush();
    // Rows run from 0 to Cycles, so the newest short connection is at index Cycles.
    ASSERT_EQ(rows.Count(), Cycles + 1);
    // The server holds the live one and recent ones only.
    EXPECT_LT(server->Connections().Count(), Cycles);
    // Index 0 still means the same connection in both lists, because the live record is not
    // dropped although it is the oldest.
    EXPECT_EQ(server->Connections().At(0), rows.Record(0));
    // Old ended rows keep what they show without their record...
    EXPECT_EQ(rows.Record(1), nullptr);
    EXPECT_EQ(rows.data(rows.index(1, TTCPConnectionListModel::ColumnHost), Qt::DisplayRole).toString(),
              QStringLiteral("127.0.0.1"));
    // Row 1 has lost its record and the last row still has one, yet both must show the same
    // status.
    EXPECT_EQ(rows.data(rows.index(1, TTCPConnectionListModel::ColumnStatus), Qt::DisplayRole),
              rows.data(rows.index(Cycles, TTCPConnectionListModel::ColumnStatus), Qt::DisplayRole));
    // ...the live one and the recent ones keep theirs, and "Send to all" still reaches the live one.
    ASSERT_NE(rows.Record(0), nullptr);
    EXPECT_NE(rows.Record(Cycles), nullptr);
    // Ended connections do not count, so only the long-lived client is reached.
    EXPECT_EQ(server->SendToAll("still here"), 1);
    EXPECT_EQ(longLived.Receive(10), QByteArray("still here"));
    // Clearing the server's connections empties the model too, including rows without a record.
    server->Connections().ClearTCPConnections();
    EXPECT_EQ(rows.Count(), 0);
}
