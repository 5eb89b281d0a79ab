// The TCP server against real clients on 127.0.0.1 and ::1: what each read
// action sends back, byte for byte, and what the console and lists show.

#include "RecordingServerView.h"
#include "TestClient.h"
#include "WaitUntil.h"

#include "sockets/RequestList.h"
#include "sockets/TcpConnectionListModel.h"
#include "sockets/TcpServer.h"
#include "sockets/TcpServerConnection.h"

#include "platform/TcpSockets.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <algorithm>
#include <atomic>

#include <memory>
#include <thread>
#include <vector>

using namespace Larkspan;
using namespace SocketTest;

#if defined(__SANITIZE_THREAD__)
// The independent peers are started while the server's threads run; the
// child only executes the peer program, which ThreadSanitizer does not know.
extern "C" const char* __tsan_default_options()
{
    return "die_after_fork=0";
}
#endif

namespace {

QByteArray AllByteValues()
{
    QByteArray data;
    for (int i = 0; i < 256; ++i) {
        data.append(static_cast<char>(i));
    }
    return data;
}

class TFakeMapper final : public IMapperLink {
public:
    bool Connected() const override { return true; }
    QString Host() const override { return QStringLiteral("10.1.2.3"); }
    quint16 Port() const override { return 4444; }
    bool Send(const QByteArray& data, QString&) override
    {
        std::lock_guard lock(mutex);
        sent.append(data);
        return true;
    }
    std::mutex mutex;
    QByteArray sent;
};

class TcpServerTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        packets = std::make_unique<TRequestList>(TRequestList::TRowKind::WithHost);
        server = std::make_unique<TTCPServer>(view, *packets);
        server->SetTerminateWaitTime(3000);
    }
    void TearDown() override
    {
        server.reset();
        packets.reset();
    }

    QString Host() const { return QString::fromLatin1(GetParam()); }

    void StartWith(TDataAction action)
    {
        server->SetDefaultAction(action);
        ASSERT_TRUE(server->SetActive(true));
        ASSERT_NE(server->ListeningPort(), 0);
    }

    // Connects and waits until the server lists the connection as connected.
    std::shared_ptr<TTCPServerConnection> Connect(TTestClient& client)
    {
        const int before = server->Connections().Count();
        EXPECT_TRUE(client.Connect(Host(), server->ListeningPort()));
        EXPECT_TRUE(WaitUntil([&] {
            auto record = server->Connections().At(before);
            return record != nullptr && record->Status() == TConnectionStatus::Connected;
        }));
        return server->Connections().At(before);
    }

    // Sends and waits until the server has read it all.
    void SendAndWaitRead(TTestClient& client, TTCPServerConnection& record, const QByteArray& data)
    {
        const auto before = record.BytesRead();
        ASSERT_TRUE(client.Send(data));
        ASSERT_TRUE(WaitUntil([&] { return record.BytesRead() >= before + static_cast<std::uint64_t>(data.size()); }));
    }

    // What the client got back: it stops sending, so the server handles what
    // it has, sees the end and closes; everything it sent is in by then. The
    // test's thread keeps serving the workers' hand-offs meanwhile.
    QByteArray EverythingReceived(TTestClient& client, TTCPServerConnection&)
    {
        client.FinishSending();
        QByteArray data;
        bool closed = false;
        std::atomic<bool> done{false};
        std::thread reader([&] {
            data = client.ReceiveUntilClosed(closed, std::chrono::seconds(20));
            done = true;
        });
        WaitUntil([&] { return done.load(); }, 30000);
        reader.join();
        EXPECT_TRUE(closed);
        return data;
    }

    TRecordingServerView view;
    std::unique_ptr<TRequestList> packets;
    std::unique_ptr<TTCPServer> server;
};

INSTANTIATE_TEST_SUITE_P(Loopback, TcpServerTest, ::testing::Values("127.0.0.1", "::1"));

TEST_P(TcpServerTest, PortZeroListensOnAChosenPortOnBothFamilies)
{
    StartWith(TDataAction::Ignore);
    ASSERT_FALSE(view.Lines().empty());
    EXPECT_EQ(view.Lines().front().text, QStringLiteral("Starting server on port 0..."));
    EXPECT_TRUE(view.Lines().front().title.isEmpty());
    EXPECT_EQ(view.statuses, QStringList({QStringLiteral("Settings TCP server to true"), QStringLiteral("Done!")}));
    EXPECT_TRUE(server->ListensOnIPv6());

    TTestClient client;
    auto record = Connect(client);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Peer().Host, Host());
    EXPECT_EQ(record->Peer().Port, client.LocalPort());
    EXPECT_EQ(record->Peer().IPv6, Host().contains(u':'));
    const QString peer = QStringLiteral(" from \"%1\"(%2) on port %3")
                             .arg(Host(), Host().contains(u':') ? QStringLiteral("IPv6") : QStringLiteral("IPv4"))
                             .arg(client.LocalPort());
    ASSERT_EQ(view.Titled(QStringLiteral("INCOMING CONNECTION")).size(), 1u);
    EXPECT_EQ(view.Titled(QStringLiteral("INCOMING CONNECTION"))[0].text, peer);
    EXPECT_EQ(view.Titled(QStringLiteral("INCOMING CONNECTION"))[0].colour, 0xFF00FF00u);
    ASSERT_EQ(view.Titled(QStringLiteral("CONNECTION ESTABLISHED")).size(), 1u);
    EXPECT_EQ(view.Titled(QStringLiteral("CONNECTION ESTABLISHED"))[0].colour, 0xFF00BFFFu);

    client.Close();
    ASSERT_TRUE(WaitUntil([&] { return record->Status() == TConnectionStatus::Disconnected; }));
    ASSERT_EQ(view.Titled(QStringLiteral("DISCONNECTED")).size(), 1u);
    EXPECT_EQ(view.Titled(QStringLiteral("DISCONNECTED"))[0].text, peer);
    EXPECT_EQ(view.Titled(QStringLiteral("DISCONNECTED"))[0].colour, 0xFFFF0000u);
}

// One row per action: what is typed or stored, what the client must receive,
// and the console line it leaves.
struct TActionCase {
    TDataAction action;
    QByteArray sent;
    QByteArray expected;
    QString title;
    QString line;
    bool listed; // a packet row for what came in
};

TEST_P(TcpServerTest, EveryReadActionAnswersByteForByte)
{
    const QByteArray binary = AllByteValues();
    const std::vector<TActionCase> cases = {
        {TDataAction::Ignore, "hello", "", {}, {}, false},
        {TDataAction::Log, "caf\xc3\xa9\x01", "", {}, {}, true},
        {TDataAction::Reply, "question", "abc", QStringLiteral("REPLY"), QStringLiteral("Replied to request in 1s, 500ms."), true},
        {TDataAction::ReplyMirror, binary, binary, QStringLiteral("REPLY"), QStringLiteral("Replied with mirror of 256B."), true},
        {TDataAction::ReplyDefault, "x", QByteArray("\x01\x00\xff\r\n", 5), QStringLiteral("REPLY"), QStringLiteral("Used default reply."), true},
        {TDataAction::RedirectMapper, "to mapper", "", QStringLiteral("REDIRECT"), QStringLiteral("Could not redirect to mapper. Mapper is offline."), true},
        {TDataAction::ReplyAwait, "next", "prepared", {}, {}, true},
    };
    view.onAsk = [](const QByteArray&, const TPeer&) {
        return TReplyAnswer{TReplyResult::Reply, QStringLiteral("abc"), QStringLiteral("1s, 500ms")};
    };
    view.awaitReply = "prepared";
    server->SetDefaultReply(QByteArray("\x01\x00\xff\r\n", 5));
    StartWith(TDataAction::Ignore);

    for (const TActionCase& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.action));
        const auto linesBefore = view.Lines().size();
        packets->Flush();
        const int packetsBefore = packets->Count();
        const qint64 sentBefore = server->Totals().Sent();
        TTestClient client;
        auto record = Connect(client);
        ASSERT_NE(record, nullptr);
        record->SetAction(test.action);
        SendAndWaitRead(client, *record, test.sent);
        EXPECT_EQ(EverythingReceived(client, *record), test.expected);
        ASSERT_TRUE(WaitUntil([&] { return record->Status() == TConnectionStatus::Disconnected; }));

        std::vector<TRecordingServerView::TLine> lines = view.Lines();
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(linesBefore));
        auto reading = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.title == QStringLiteral("[ <- ] READING"); });
        ASSERT_NE(reading, lines.end());
        EXPECT_EQ(reading->colour, 0xFFFF8C00u);
        const auto answer = std::find_if(lines.begin(), lines.end(), [&](const auto& l) {
            return l.title == QStringLiteral("REPLY") || l.title == QStringLiteral("REDIRECT");
        });
        if (test.title.isEmpty()) {
            EXPECT_EQ(answer, lines.end());
        } else {
            ASSERT_NE(answer, lines.end());
            EXPECT_EQ(answer->title, test.title);
            EXPECT_EQ(answer->colour, 0xFF0000FFu);
            EXPECT_EQ(answer->text, test.line);
        }
        EXPECT_EQ(record->BytesRead(), static_cast<std::uint64_t>(test.sent.size()));
        EXPECT_EQ(record->BytesSent(), static_cast<std::uint64_t>(test.expected.size()));
        EXPECT_EQ(server->Totals().Sent() - sentBefore, test.expected.size());

        packets->Flush();
        const int added = packets->Count() - packetsBefore;
        EXPECT_EQ(added, (test.listed ? 1 : 0) + (test.expected.isEmpty() ? 0 : 1));
        if (test.listed) {
            const TServerRequest in = packets->GetRequest(packetsBefore);
            EXPECT_EQ(in.Mode, TRequestMode::Recieve);
            EXPECT_EQ(in.Data, test.sent);
            EXPECT_EQ(in.Host, Host());
            EXPECT_EQ(in.Port, client.LocalPort());
        }
        if (!test.expected.isEmpty()) {
            const TServerRequest out = packets->GetRequest(packets->Count() - 1);
            EXPECT_EQ(out.Mode, TRequestMode::Send);
            EXPECT_EQ(out.Data, test.expected);
        }
    }
    EXPECT_EQ(view.asked, 1);
    EXPECT_EQ(view.awaitClosed, 1);
    // Log: the packet as text, bytes above 127 as "?".
    ASSERT_EQ(view.Raw().size(), 1u);
    EXPECT_EQ(view.Raw()[0].text, QStringLiteral(">> BUFFER:\rcaf??\x01"));
    EXPECT_EQ(server->Totals().Received(), 5 + 6 + 8 + 256 + 1 + 9 + 4);
}

struct TNoReplyCase {
    TReplyResult result;
    QString typed;
    bool replyLine;
};

TEST_P(TcpServerTest, ReplyThatSendsNothing)
{
    const std::vector<TNoReplyCase> cases = {
        {TReplyResult::Reply, QString(), true},
        {TReplyResult::DoNotReply, QStringLiteral("typed"), false},
        {TReplyResult::Close, QStringLiteral("typed"), false},
    };
    StartWith(TDataAction::Reply);
    for (const TNoReplyCase& test : cases) {
        const auto before = view.Titled(QStringLiteral("REPLY")).size();
        view.onAsk = [&](const QByteArray& data, const TPeer& peer) {
            EXPECT_EQ(data, QByteArray("ping"));
            EXPECT_EQ(peer.Host, Host());
            return TReplyAnswer{test.result, test.typed, QStringLiteral("0s, 2ms")};
        };
        TTestClient client;
        auto record = Connect(client);
        SendAndWaitRead(client, *record, "ping");
        EXPECT_TRUE(EverythingReceived(client, *record).isEmpty());
        EXPECT_EQ(view.Titled(QStringLiteral("REPLY")).size(), before + (test.replyLine ? 1 : 0));
    }
    EXPECT_EQ(view.asked, 3);
}

TEST_P(TcpServerTest, RedirectToAConnectedMapperCountsThePacketAsSent)
{
    TFakeMapper mapper;
    server->SetMapper(&mapper);
    StartWith(TDataAction::RedirectMapper);
    TTestClient client;
    auto record = Connect(client);
    SendAndWaitRead(client, *record, "payload");
    EXPECT_TRUE(EverythingReceived(client, *record).isEmpty());
    {
        std::lock_guard lock(mapper.mutex);
        EXPECT_EQ(mapper.sent, QByteArray("payload"));
    }
    ASSERT_EQ(view.Titled(QStringLiteral("REDIRECT")).size(), 1u);
    EXPECT_EQ(view.Titled(QStringLiteral("REDIRECT"))[0].text, QStringLiteral("Redirected packet to mapper."));
    EXPECT_EQ(record->BytesSent(), 7u);
    EXPECT_EQ(server->Totals().Sent(), 7);
    packets->Flush();
    ASSERT_EQ(packets->Count(), 2);
    EXPECT_EQ(packets->GetRequest(1).Mode, TRequestMode::MapperOut);
    EXPECT_EQ(packets->GetRequest(1).Host, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(packets->GetRequest(1).Port, 4444);
}

TEST_P(TcpServerTest, RefusedConnectionLeavesOnlyItsLine)
{
    server->SetAcceptNewConnections(false);
    StartWith(TDataAction::ReplyMirror);
    TTestClient client;
    ASSERT_TRUE(client.Connect(Host(), server->ListeningPort()));
    bool closed = false;
    EXPECT_TRUE(client.ReceiveUntilClosed(closed).isEmpty());
    EXPECT_TRUE(closed);
    ASSERT_TRUE(WaitUntil([&] { return !view.Titled(QStringLiteral("REFUSED TO BIND CONNECTION")).empty(); }));
    const auto line = view.Titled(QStringLiteral("REFUSED TO BIND CONNECTION"))[0];
    EXPECT_EQ(line.colour, 0xFF9370DBu);
    EXPECT_EQ(line.text, QStringLiteral(" from \"%1\"(%2) on port %3. Reason: Disabled")
                             .arg(Host(), Host().contains(u':') ? QStringLiteral("IPv6") : QStringLiteral("IPv4"))
                             .arg(client.LocalPort()));
    server->ConnectionList().Flush();
    EXPECT_EQ(server->Connections().Count(), 0);
    EXPECT_EQ(server->ConnectionList().Count(), 0);
    EXPECT_TRUE(view.Titled(QStringLiteral("INCOMING CONNECTION")).empty());
}

TEST_P(TcpServerTest, AFloodBeyondTheMaximumIsClosedAtOnceAndChangesNothing)
{
    server->SetMaxConnections(3);
    StartWith(TDataAction::ReplyMirror);
    std::vector<std::unique_ptr<TTestClient>> kept;
    for (int i = 0; i < 3; ++i) {
        kept.push_back(std::make_unique<TTestClient>());
        ASSERT_NE(Connect(*kept.back()), nullptr);
    }
    const auto linesBefore = view.Lines().size();
    constexpr int Flood = 200;
    for (int i = 0; i < Flood; ++i) {
        TTestClient extra;
        ASSERT_TRUE(extra.Connect(Host(), server->ListeningPort()));
        extra.Send("x");
        bool closed = false;
        EXPECT_TRUE(extra.ReceiveUntilClosed(closed).isEmpty());
        ASSERT_TRUE(closed);
    }
    EXPECT_EQ(view.Lines().size(), linesBefore);
    EXPECT_EQ(server->Connections().Count(), 3);
    // The kept ones still work.
    for (auto& client : kept) {
        ASSERT_TRUE(client->Send("echo"));
        EXPECT_EQ(client->Receive(4), QByteArray("echo"));
    }
    // A slot freed by a disconnect is taken again.
    auto first = server->Connections().At(0);
    kept[0]->Close();
    ASSERT_TRUE(WaitUntil([&] { return server->LiveConnections() == 2; }));
    TTestClient again;
    ASSERT_NE(Connect(again), nullptr);
    EXPECT_EQ(server->Connections().Count(), 4);
}

TEST_P(TcpServerTest, PortInUseKeepsTheServerOfflineWithItsLineAndLogEntry)
{
    TPortHolder holder(Host().contains(u':'));
    server->SetDefaultPort(holder.Port());
    EXPECT_FALSE(server->SetActive(true));
    EXPECT_FALSE(server->Active());
    EXPECT_EQ(server->ListeningPort(), 0);
    const auto lines = view.Titled(QStringLiteral("SERVER"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].colour, 0xFFDAA520u);
    EXPECT_TRUE(lines[0].text.startsWith(QStringLiteral("Could not start server\". E: \"")));
    EXPECT_TRUE(lines[0].text.contains(QStringLiteral("in use"))) << lines[0].text.toStdString();
    ASSERT_EQ(view.logs.size(), 1);
    EXPECT_TRUE(view.logs[0].startsWith(QStringLiteral("Could not start TCP server. Error: ")));
    EXPECT_EQ(view.logLevels[0], TLogLevel::Error);
    EXPECT_EQ(view.statuses.last(), QStringLiteral("Done!"));
    EXPECT_EQ(view.Lines().front().text, QStringLiteral("Starting server on port %1...").arg(holder.Port()));
}

TEST_P(TcpServerTest, PeerThatLeavesWhileItsReplyDialogIsOpenWhileOthersGoOn)
{
    StartWith(TDataAction::Reply);
    TTestClient asking;
    auto askingRecord = Connect(asking);
    TTestClient other;
    auto otherRecord = Connect(other);
    otherRecord->SetAction(TDataAction::ReplyMirror);
    QByteArray otherEcho;
    view.onAsk = [&](const QByteArray&, const TPeer&) {
        // While this dialog is open: the asking peer leaves, the other
        // connection is answered.
        asking.Close();
        EXPECT_TRUE(other.Send("still here"));
        otherEcho = other.Receive(10);
        return TReplyAnswer{TReplyResult::Reply, QStringLiteral("too late"), QStringLiteral("0s, 40ms")};
    };
    ASSERT_TRUE(asking.Send("question"));
    ASSERT_TRUE(WaitUntil([&] { return askingRecord->Status() == TConnectionStatus::Disconnected; }));
    EXPECT_EQ(otherEcho, QByteArray("still here"));
    EXPECT_EQ(otherRecord->Status(), TConnectionStatus::Connected);
    // The reply was attempted, and the connection ended with its line.
    const auto replies = view.Titled(QStringLiteral("REPLY"));
    EXPECT_EQ(std::count_if(replies.begin(), replies.end(),
                            [](const auto& line) { return line.text == QStringLiteral("Replied to request in 0s, 40ms."); }),
              1);
    EXPECT_EQ(view.Titled(QStringLiteral("DISCONNECTED")).size(), 1u);
}

TEST_P(TcpServerTest, StopRunsAWaitingWorkersHandOffWithoutOpeningItsDialog)
{
    StartWith(TDataAction::Reply);
    TTestClient client;
    auto record = Connect(client);
    ASSERT_TRUE(client.Send("question"));
    // The worker reaches its hand-off and waits there: nobody runs it.
    while (view.Titled(QStringLiteral("[ <- ] READING")).empty()) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(server->SetActive(false) == false);
    EXPECT_EQ(view.asked, 0);
    EXPECT_EQ(server->LiveConnections(), 0);
    EXPECT_EQ(record->Status(), TConnectionStatus::Disconnected);
    EXPECT_TRUE(view.Titled(QStringLiteral("SERVER")).empty());
    EXPECT_EQ(view.statuses.mid(2), QStringList({QStringLiteral("Settings TCP server to false"), QStringLiteral("Done!")}));
}

TEST_P(TcpServerTest, StopFromInsideAReplyDialogGivesUpAfterTheTerminateWaitTime)
{
    server->SetTerminateWaitTime(200);
    StartWith(TDataAction::Reply);
    TTestClient client;
    auto record = Connect(client);
    bool stoppedInside = true;
    view.onAsk = [&](const QByteArray&, const TPeer&) {
        // The worker that asked waits for this very call: stopping cannot
        // wait for it, and must not wait forever.
        stoppedInside = server->SetActive(false);
        return TReplyAnswer{TReplyResult::Reply, QStringLiteral("never sent"), {}};
    };
    ASSERT_TRUE(client.Send("question"));
    ASSERT_TRUE(WaitUntil([&] { return view.asked == 1; }));
    EXPECT_FALSE(stoppedInside);
    const auto failed = view.Titled(QStringLiteral("SERVER"));
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_TRUE(failed[0].text.contains(QStringLiteral("200 ms")));
    // Once the dialog is gone the worker ends by itself.
    ASSERT_TRUE(WaitUntil([&] { return server->LiveConnections() == 0; }));
    bool closed = false;
    EXPECT_TRUE(client.ReceiveUntilClosed(closed).isEmpty());
    EXPECT_TRUE(closed);
    EXPECT_EQ(record->Status(), TConnectionStatus::Disconnected);
}

TEST_P(TcpServerTest, EverythingWaitingIsOnePacket)
{
    StartWith(TDataAction::Reply);
    TTestClient client;
    auto record = Connect(client);
    view.onAsk = [&](const QByteArray&, const TPeer&) {
        // While the worker waits here, two sends pile up on its socket.
        record->SetAction(TDataAction::Log);
        EXPECT_TRUE(client.Send("two "));
        EXPECT_TRUE(client.Send("sends"));
        const bool piled = WaitUntil([&] { return record->Context()->BytesWaiting() == 9; });
        EXPECT_TRUE(piled);
        return TReplyAnswer{};
    };
    ASSERT_TRUE(client.Send("first"));
    ASSERT_TRUE(WaitUntil([&] { return record->BytesRead() == 14; }));
    EXPECT_TRUE(EverythingReceived(client, *record).isEmpty());
    packets->Flush();
    ASSERT_EQ(packets->Count(), 2);
    EXPECT_EQ(packets->GetRequest(0).Data, QByteArray("first"));
    EXPECT_EQ(packets->GetRequest(1).Data, QByteArray("two sends"));
    ASSERT_EQ(view.Raw().size(), 1u);
    EXPECT_EQ(view.Raw()[0].text, QStringLiteral(">> BUFFER:\rtwo sends"));
    EXPECT_EQ(view.Titled(QStringLiteral("[ <- ] READING")).size(), 2u);
}

TEST_P(TcpServerTest, TenMegabytesAtOnceAreReadAsTheyWaitAndEchoedExactly)
{
    StartWith(TDataAction::ReplyMirror);
    TTestClient client;
    auto record = Connect(client);
    QByteArray big(10 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < big.size(); ++i) {
        big[i] = static_cast<char>((i * 131) >> 3);
    }
    QByteArray echoed;
    std::thread reader([&] { echoed = client.Receive(big.size(), std::chrono::seconds(60)); });
    ASSERT_TRUE(client.Send(big));
    // The worker hands nothing to this thread for a mirror; the packets go
    // to the list as they are read.
    reader.join();
    EXPECT_EQ(echoed.size(), big.size());
    EXPECT_TRUE(echoed == big);
    EXPECT_EQ(record->BytesRead(), static_cast<std::uint64_t>(big.size()));
    packets->Flush();
    QByteArray received;
    for (int i = 0; i < packets->Count(); ++i) {
        if (packets->GetRequest(i).Mode == TRequestMode::Recieve) {
            received += packets->GetRequest(i).Data;
        }
    }
    EXPECT_TRUE(received == big);
}

TEST_P(TcpServerTest, SendToOneAndToAllWritesToConnectedOnes)
{
    StartWith(TDataAction::Ignore);
    TTestClient a;
    TTestClient b;
    TTestClient gone;
    auto recordA = Connect(a);
    auto recordB = Connect(b);
    auto recordGone = Connect(gone);
    gone.Close();
    ASSERT_TRUE(WaitUntil([&] { return recordGone->Status() == TConnectionStatus::Disconnected; }));

    EXPECT_TRUE(server->SendTo(*recordA, "one\r\n"));
    EXPECT_EQ(a.Receive(5), QByteArray("one\r\n"));
    EXPECT_FALSE(server->SendTo(*recordGone, "x"));
    EXPECT_EQ(server->SendToAll("all"), 2);
    EXPECT_EQ(a.Receive(3), QByteArray("all"));
    EXPECT_EQ(b.Receive(3), QByteArray("all"));
    // The workers record a send once the system has taken it.
    ASSERT_TRUE(WaitUntil([&] { return server->Totals().Sent() == 11; }));
    EXPECT_EQ(recordA->BytesSent(), 8u);
    EXPECT_EQ(recordGone->BytesSent(), 0u);
    ASSERT_TRUE(WaitUntil([&] {
        packets->Flush();
        return packets->Count() == 3;
    }));
}

TEST_P(TcpServerTest, ManyClientsAtOnceEachGetTheirOwnEchoesInOrder)
{
    server->SetMaxConnections(100);
    StartWith(TDataAction::ReplyMirror);
    constexpr int Clients = 16;
    constexpr int Messages = 40;
    std::vector<std::unique_ptr<TTestClient>> clients;
    for (int i = 0; i < Clients; ++i) {
        clients.push_back(std::make_unique<TTestClient>());
        ASSERT_TRUE(clients.back()->Connect(Host(), server->ListeningPort()));
    }
    std::vector<QByteArray> expected(Clients);
    std::vector<QByteArray> got(Clients);
    std::vector<std::thread> threads;
    for (int i = 0; i < Clients; ++i) {
        threads.emplace_back([&, i] {
            for (int m = 0; m < Messages; ++m) {
                const QByteArray message = QByteArray::number(i) + ':' + QByteArray::number(m) + ';';
                expected[i] += message;
                clients[i]->Send(message);
            }
            got[i] = clients[i]->Receive(expected[i].size(), std::chrono::seconds(30));
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int i = 0; i < Clients; ++i) {
        EXPECT_EQ(got[i], expected[i]);
    }
    EXPECT_TRUE(server->SetActive(false) == false);
    EXPECT_EQ(server->LiveConnections(), 0);
}

// Independent peers: ncat over IPv4 and socat over IPv6 send a line and
// print what comes back once the server closes the connection.
TEST(TcpServerPeers, NcatAndSocatGetTheirMirrorAndDefaultReply)
{
    TRecordingServerView view;
    TRequestList packets(TRequestList::TRowKind::WithHost);
    TTCPServer server(view, packets);
    server.SetDefaultAction(TDataAction::ReplyMirror);
    ASSERT_TRUE(server.SetActive(true));
    const QString port = QString::number(server.ListeningPort());

    struct TPeerCase {
        QString program;
        QStringList arguments;
    };
    const std::vector<TPeerCase> peers = {
        {QStringLiteral("/usr/bin/ncat"), {QStringLiteral("127.0.0.1"), port}},
        {QStringLiteral("/usr/bin/socat"), {QStringLiteral("-"), QStringLiteral("TCP6:[::1]:") + port}},
    };
    for (const TPeerCase& peer : peers) {
        SCOPED_TRACE(peer.program.toStdString());
        const int before = server.Connections().Count();
        QProcess process;
        process.start(peer.program, peer.arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
        ASSERT_TRUE(WaitUntil([&] { return server.Connections().Count() == before + 1; }));
        auto record = server.Connections().At(before);
        process.write("mirror me\n");
        ASSERT_TRUE(WaitUntil([&] { return record->BytesSent() == 10; }));
        server.SetDefaultReply("default\r\n");
        record->SetAction(TDataAction::ReplyDefault);
        process.write("now the default\n");
        ASSERT_TRUE(WaitUntil([&] { return record->BytesSent() == 19; }));
        // End of input: the peer stops sending, the server closes, the peer ends.
        process.closeWriteChannel();
        ASSERT_TRUE(WaitUntil([&] { return process.state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(process.readAllStandardOutput(), QByteArray("mirror me\ndefault\r\n"));
    }
}

} // namespace
