// The UDP server against real senders on 127.0.0.1 and ::1: what each read
// action sends back, byte for byte, and what the console and lists show.

#include "Peers.h"
#include "RecordingView.h"
#include "WaitUntil.h"

#include "sockets/RequestList.h"
#include "sockets/UdpServer.h"
#include "sockets/UdpServerConnection.h"

#include "platform/SocketAddress.h"
#include "platform/UdpSockets.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <malloc.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace Larkspan;
using namespace SocketTest;

namespace {

class UdpServerTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        packets = std::make_unique<TRequestList>(TRequestList::TRowKind::WithHost);
        server = std::make_unique<TUDPServer>(view, *packets);
        server->SetIPv6(IPv6());
    }
    void TearDown() override
    {
        server.reset();
        packets.reset();
    }

    QString Host() const { return QString::fromLatin1(GetParam()); }
    bool IPv6() const { return Host().contains(u':'); }
    Platform::TIpFamily Family() const { return IPv6() ? Platform::TIpFamily::IPv6 : Platform::TIpFamily::IPv4; }

    void StartWith(TDataAction action)
    {
        server->SetDefaultAction(action);
        ASSERT_TRUE(server->SetActive(true));
        ASSERT_NE(server->ListeningPort(), 0);
    }

    std::unique_ptr<Platform::TUdpSocket> Sender()
    {
        QString error;
        auto socket = Platform::TUdpSocket::Open(Family(), error);
        EXPECT_TRUE(socket != nullptr && socket->Bind(0, error)) << error.toStdString();
        return socket;
    }

    void SendFrom(Platform::TUdpSocket& socket, const QByteArray& data)
    {
        QString error;
        ASSERT_EQ(socket.SendTo(data, Platform::TSocketPeer{Host(), server->ListeningPort(), Family()}, error), data.size())
            << error.toStdString();
    }

    // What comes back within a short time (nothing: empty and `got` false).
    QByteArray Answer(Platform::TUdpSocket& socket, bool& got, int timeoutMs = 2000)
    {
        QByteArray data;
        qint64 size = 0;
        QString error;
        got = false;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            server->HandlePending();
            Tamb::HandOff::ProcessPending();
            if (socket.Receive(data, 65535, 5, size, error) == Platform::TUdpSocket::TReceive::Datagram) {
                got = true;
                return data;
            }
        }
        return {};
    }

    // Waits until the server has read this many bytes in all.
    bool WaitRead(qint64 total)
    {
        return WaitUntil([&] {
            server->HandlePending();
            return server->Totals().Received() >= total;
        });
    }

    TRecordingUdpServerView view;
    std::unique_ptr<TRequestList> packets;
    std::unique_ptr<TUDPServer> server;
};

INSTANTIATE_TEST_SUITE_P(Loopback, UdpServerTest, ::testing::Values("127.0.0.1", "::1"));

TEST_P(UdpServerTest, StartsOnAChosenPortWithItsLinesAndStops)
{
    StartWith(TDataAction::Ignore);
    const auto lines = view.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, QStringLiteral("Starting server on port 0..."));
    EXPECT_EQ(lines[1].title, QStringLiteral("INFO"));
    EXPECT_EQ(lines[1].colour, 0xFF00BFFFu);
    EXPECT_EQ(lines[1].text, QStringLiteral("Binding server to port 0(%1)").arg(IPv6() ? "IPv6" : "IPv4"));
    EXPECT_EQ(view.statuses, QStringList({QStringLiteral("Settings UDP server to true"), QStringLiteral("Done!")}));
    EXPECT_FALSE(server->SetActive(false));
    EXPECT_EQ(view.Lines().back().text, QStringLiteral("Stopping server..."));
    EXPECT_EQ(server->ListeningPort(), 0);
}

TEST_P(UdpServerTest, PortInUseLeavesItOfflineWithTheBlackErrorLine)
{
    QString error;
    auto holder = Platform::TUdpSocket::Open(Family(), error);
    ASSERT_TRUE(holder->Bind(0, error));
    server->SetDefaultPort(holder->LocalPort());
    EXPECT_FALSE(server->SetActive(true));
    const auto errors = view.Titled(QStringLiteral("ERROR"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].colour, 0xFF000000u);
    EXPECT_TRUE(errors[0].text.contains(QStringLiteral("in use"))) << errors[0].text.toStdString();
    ASSERT_EQ(view.logs.size(), 1);
    EXPECT_TRUE(view.logs[0].startsWith(QStringLiteral("Could not start UDP server. Error: ")));
    EXPECT_EQ(view.logLevels[0], TLogLevel::Error);
    EXPECT_EQ(view.statuses.last(), QStringLiteral("Done!"));
}

struct TActionCase {
    TDataAction action;
    QByteArray sent;
    QByteArray expected; // empty: nothing comes back
    QString title;
    QString line;
    bool listed;
};

TEST_P(UdpServerTest, EveryReadActionAnswersByteForByte)
{
    QByteArray binary;
    for (int i = 0; i < 256; ++i) {
        binary.append(static_cast<char>(i));
    }
    const QByteArray defaultReply("\x01\x00\xff\r\n", 5);
    const std::vector<TActionCase> cases = {
        {TDataAction::Ignore, "hello", "", {}, {}, false},
        {TDataAction::Log, "caf\xc3\xa9", "", {}, {}, true},
        {TDataAction::Reply, "question", "abc", QStringLiteral("REPLY"), QStringLiteral("Replied to request in 1s, 500ms"), true},
        {TDataAction::ReplyMirror, binary, binary, {}, {}, true},
        {TDataAction::ReplyDefault, "x", defaultReply, QStringLiteral("REPLY"), QStringLiteral("Used default reply."), true},
        {TDataAction::RedirectMapper, "to mapper", "", {}, {}, true},
    };
    view.onAsk = [](const QByteArray&, const TPeer&) {
        return TReplyAnswer{TReplyResult::Reply, QStringLiteral("abc"), QStringLiteral("1s, 500ms")};
    };
    server->SetDefaultReply(defaultReply);
    StartWith(TDataAction::Ignore);
    for (const TActionCase& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.action));
        auto sender = Sender();
        view.ClearLines();
        packets->Flush();
        const int rowsBefore = packets->Count();
        const qint64 sentBefore = server->Totals().Sent();
        const qint64 readBefore = server->Totals().Received();
        server->SetDefaultAction(test.action);
        SendFrom(*sender, test.sent);
        bool got = false;
        const QByteArray answer = Answer(*sender, got, test.expected.isEmpty() ? 300 : 3000);
        ASSERT_TRUE(WaitRead(readBefore + test.sent.size()));
        EXPECT_EQ(got, !test.expected.isEmpty());
        EXPECT_EQ(answer, test.expected);
        EXPECT_EQ(server->Totals().Sent() - sentBefore, test.expected.size());

        const int index = server->Connections().GetUDPConnection(Host(), sender->LocalPort(), IPv6());
        ASSERT_GE(index, 0);
        const auto record = server->Connections().At(index);
        EXPECT_EQ(record->Action(), test.action);
        EXPECT_EQ(record->BytesRead(), static_cast<std::uint64_t>(test.sent.size()));
        EXPECT_EQ(record->BytesSent(), static_cast<std::uint64_t>(test.expected.size()));

        const auto reading = view.Titled(QStringLiteral("[ <- ] READING"));
        ASSERT_EQ(reading.size(), 1u);
        EXPECT_EQ(reading[0].colour, 0xFFFF8C00u);
        EXPECT_EQ(reading[0].text, QStringLiteral(" from \"%1\"(%2) on port %3")
                                       .arg(Host(), IPv6() ? "IPv6" : "IPv4")
                                       .arg(sender->LocalPort()));
        const auto replies = view.Titled(QStringLiteral("REPLY"));
        if (test.title.isEmpty()) {
            EXPECT_TRUE(replies.empty());
        } else {
            ASSERT_EQ(replies.size(), 1u);
            EXPECT_EQ(replies[0].text, test.line);
            EXPECT_EQ(replies[0].colour, 0xFF0000FFu);
        }
        if (test.action == TDataAction::Log) {
            ASSERT_FALSE(view.Lines().empty());
            EXPECT_EQ(view.Lines().back().text, QStringLiteral(">> BUFFER:\rcaf??"));
            EXPECT_TRUE(view.Lines().back().raw);
        }
        packets->Flush();
        const int rows = (test.listed ? 1 : 0) + (test.expected.isEmpty() ? 0 : 1);
        ASSERT_EQ(packets->Count() - rowsBefore, rows);
        if (test.listed) {
            const TServerRequest in = packets->GetRequest(rowsBefore);
            EXPECT_EQ(in.Mode, TRequestMode::Recieve);
            EXPECT_EQ(in.Data, test.sent);
            EXPECT_EQ(in.Host, Host());
            EXPECT_EQ(in.Port, sender->LocalPort());
        }
        if (!test.expected.isEmpty()) {
            const TServerRequest out = packets->GetRequest(packets->Count() - 1);
            EXPECT_EQ(out.Mode, TRequestMode::Send);
            EXPECT_EQ(out.Data, test.expected);
        }
    }
    EXPECT_EQ(server->Connections().Count(), static_cast<int>(cases.size()));
}

TEST_P(UdpServerTest, PeersAreAddressPortAndVersionAndNewOnesCanBeRefused)
{
    StartWith(TDataAction::ReplyMirror);
    auto first = Sender();
    auto second = Sender();
    SendFrom(*first, "a");
    SendFrom(*first, "bb");
    SendFrom(*second, "ccc");
    ASSERT_TRUE(WaitRead(6));
    ASSERT_EQ(server->Connections().Count(), 2);
    EXPECT_EQ(server->Connections().At(0)->PeerPort(), first->LocalPort());
    EXPECT_EQ(server->Connections().At(0)->BytesRead(), 3u);
    EXPECT_EQ(server->Connections().At(1)->BytesRead(), 3u);
    EXPECT_EQ(server->ConnectionList().rowCount(), 2);

    server->SetAcceptNewConnections(false);
    auto third = Sender();
    SendFrom(*third, "dddd");
    SendFrom(*first, "e");
    ASSERT_TRUE(WaitRead(7));
    // The listed peer is still answered; the new one only leaves its line.
    ASSERT_TRUE(WaitUntil([&] {
        server->HandlePending();
        return !view.Titled(QStringLiteral("DISCARDED CLIENT READ")).empty();
    }));
    EXPECT_EQ(server->Connections().Count(), 2);
    const auto discarded = view.Titled(QStringLiteral("DISCARDED CLIENT READ"));
    ASSERT_EQ(discarded.size(), 1u);
    EXPECT_EQ(discarded[0].colour, 0xFF9370DBu);
    EXPECT_EQ(discarded[0].text, QStringLiteral(" from \"%1\"(%2) on port %3. Reason: Disabled")
                                     .arg(Host(), IPv6() ? "IPv6" : "IPv4")
                                     .arg(third->LocalPort()));
    // The totals outlive a restart; the peers do not.
    const qint64 received = server->Totals().Received();
    server->SetActive(false);
    EXPECT_EQ(server->Connections().Count(), 2);
    server->SetActive(true);
    EXPECT_EQ(server->Connections().Count(), 0);
    EXPECT_EQ(server->Totals().Received(), received);
}

// A sender as light as can be: one descriptor each, so 10,000 fit.
class TPlainSender {
public:
    explicit TPlainSender(const QString& host, quint16 port)
    {
        QString error;
        m_to = Platform::ResolveAddresses(host, port, std::nullopt, error).front();
        m_descriptor = ::socket(m_to.Storage.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    }
    ~TPlainSender() { ::close(m_descriptor); }
    TPlainSender(const TPlainSender&) = delete;
    TPlainSender& operator=(const TPlainSender&) = delete;

    bool Send(const QByteArray& data) const
    {
        return ::sendto(m_descriptor, data.constData(), static_cast<size_t>(data.size()), 0, m_to.Raw(), m_to.Length)
               == data.size();
    }
    quint16 LocalPort() const
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        ::getsockname(m_descriptor, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                                   : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    }

private:
    Platform::TSocketAddress m_to;
    int m_descriptor = -1;
};

TEST_P(UdpServerTest, TenThousandSendersAreEachListedOnceAndFoundAgain)
{
    constexpr int Senders = 10000;
    // Every sender stays open, so no two share a port.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max < Senders + 200) {
        GTEST_SKIP() << "needs " << Senders + 200 << " descriptors; the hard limit here is " << limit.rlim_max;
    }
    const rlimit before = limit;
    limit.rlim_cur = limit.rlim_max;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    StartWith(TDataAction::ReplyMirror);
    std::vector<std::unique_ptr<TPlainSender>> senders;
    for (int i = 0; i < Senders; ++i) {
        senders.push_back(std::make_unique<TPlainSender>(Host(), server->ListeningPort()));
        ASSERT_TRUE(senders.back()->Send("x"));
        if (i % 200 == 199) {
            ASSERT_TRUE(WaitRead(i + 1)); // within the socket's receive buffer
        }
    }
    ASSERT_TRUE(WaitRead(Senders));
    ASSERT_EQ(server->Connections().Count(), Senders);
    // Every 1,000th sends again: found as the peer it was, not listed twice.
    for (int i = 0; i < Senders; i += 1000) {
        const TPlainSender& sender = *senders[static_cast<std::size_t>(i)];
        ASSERT_TRUE(sender.Send("again"));
        ASSERT_TRUE(WaitUntil([&] {
            server->HandlePending();
            Tamb::HandOff::ProcessPending();
            return server->Connections().At(i)->BytesRead() == 6u;
        }));
        EXPECT_EQ(server->Connections().At(i)->PeerPort(), sender.LocalPort());
    }
    EXPECT_EQ(server->Connections().Count(), Senders);
    server->ConnectionList().Flush();
    EXPECT_EQ(server->ConnectionList().rowCount(), Senders);
    senders.clear();
    setrlimit(RLIMIT_NOFILE, &before);
}

TEST_P(UdpServerTest, MirroredDatagramsGoBackWithoutWaitingForTheWindow)
{
    StartWith(TDataAction::ReplyMirror);
    auto sender = Sender();
    // Nothing here turns the event loop: the echo comes from the reading thread.
    SendFrom(*sender, "ping");
    QByteArray echo;
    qint64 size = 0;
    QString error;
    ASSERT_EQ(sender->Receive(echo, 65535, 5000, size, error), Platform::TUdpSocket::TReceive::Datagram);
    EXPECT_EQ(echo, QByteArray("ping"));
    // The window records it in turn: the packet, then the echo, as before.
    ASSERT_TRUE(WaitRead(4));
    packets->Flush();
    ASSERT_EQ(packets->Count(), 2);
    EXPECT_EQ(packets->GetRequest(0).Mode, TRequestMode::Recieve);
    EXPECT_EQ(packets->GetRequest(1).Mode, TRequestMode::Send);
    EXPECT_EQ(packets->GetRequest(1).Data, QByteArray("ping"));
    EXPECT_EQ(server->Connections().At(0)->BytesSent(), 4u);
    // A peer whose action is no longer the mirror gets nothing back.
    server->Connections().At(0)->SetAction(TDataAction::Log);
    SendFrom(*sender, "quiet");
    ASSERT_TRUE(WaitRead(9));
    EXPECT_EQ(sender->Receive(echo, 65535, 200, size, error), Platform::TUdpSocket::TReceive::TimedOut);
    EXPECT_EQ(server->Connections().At(0)->BytesSent(), 4u);
}

TEST_P(UdpServerTest, DatagramsReadAheadHoldTheirOwnBytesNotTheBuffer)
{
    // The read-ahead budget counts datagram bytes; each must hold no more,
    // whatever "Buffer size:" is.
    server->SetBufferSize(65535);
    StartWith(TDataAction::Log);
    auto sender = Sender();
    constexpr int Count = 1000;
    const std::size_t before = mallinfo2().uordblks;
    for (int i = 0; i < Count; ++i) {
        SendFrom(*sender, "tiny");
    }
    // The window's thread stays still meanwhile: nothing takes them from the queue.
    for (int waited = 0; server->WaitingDatagrams() < Count && waited < 10000; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(server->WaitingDatagrams(), static_cast<std::size_t>(Count));
    const std::size_t grown = mallinfo2().uordblks - std::min(before, mallinfo2().uordblks);
    EXPECT_LT(grown, 8u * 1024 * 1024) << "1,000 datagrams of 4 bytes took " << grown << " bytes";
    ASSERT_TRUE(WaitRead(4 * Count));
}

TEST_P(UdpServerTest, ADatagramLongerThanTheBufferIsReportedNotRecorded)
{
    server->SetBufferSize(100);
    StartWith(TDataAction::ReplyMirror);
    auto sender = Sender();
    SendFrom(*sender, QByteArray(101, 'x'));
    SendFrom(*sender, QByteArray(100, 'y'));
    ASSERT_TRUE(WaitRead(100));
    bool got = false;
    EXPECT_EQ(Answer(*sender, got), QByteArray(100, 'y'));
    const auto errors = view.Titled(QStringLiteral("ERROR"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].colour, 0xFFDAA520u);
    EXPECT_TRUE(errors[0].text.startsWith(QStringLiteral("An error occured for the UDP server. Error: A datagram of 101 bytes")))
        << errors[0].text.toStdString();
    EXPECT_TRUE(errors[0].text.contains(QStringLiteral("buffer size of 100 bytes")));
    EXPECT_EQ(view.logs.size(), 1);
    EXPECT_EQ(server->Totals().Received(), 100);
    packets->Flush();
    EXPECT_EQ(packets->Count(), 2); // the whole datagram in, its mirror out
}

// Independent senders: python with the largest datagrams the family carries
// and several source ports, ncat with a line.
TEST_P(UdpServerTest, RealSendersGetExactMirrors)
{
    server->SetBufferSize(65535);
    StartWith(TDataAction::ReplyMirror);
    const int largest = IPv6() ? 65527 : 65507;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(LARKSPAN_PEERS_DIR "/udp-sender.py"), Host(), QString::number(server->ListeningPort()),
                  QString::number(largest), QStringLiteral("2"), QStringLiteral("3")});
    ASSERT_TRUE(python.waitForStarted());
    ASSERT_TRUE(WaitUntil([&] {
        server->HandlePending();
        return python.state() == QProcess::NotRunning;
    }, 30000));
    const QString output = QString::fromLatin1(python.readAllStandardOutput());
    EXPECT_EQ(output.count(QStringLiteral("%1 True").arg(largest)), 6) << output.toStdString();
    EXPECT_EQ(server->Connections().Count(), 3);

    QProcess ncat;
    ncat.start(QStringLiteral("/usr/bin/ncat"), {QStringLiteral("-u"), IPv6() ? QStringLiteral("-6") : QStringLiteral("-4"),
                                                 QStringLiteral("--send-only"), Host(),
                                                 QString::number(server->ListeningPort())});
    ASSERT_TRUE(ncat.waitForStarted());
    ncat.write("from ncat\n");
    ncat.closeWriteChannel();
    ASSERT_TRUE(WaitRead(6LL * largest + 10));
    ncat.waitForFinished(5000);
    EXPECT_EQ(server->Connections().Count(), 4);
    EXPECT_EQ(server->Connections().At(3)->BytesRead(), 10u);
}

TEST_P(UdpServerTest, SendToAllReachesEveryPeerAndOfflineSendsFail)
{
    StartWith(TDataAction::Ignore);
    auto first = Sender();
    auto second = Sender();
    SendFrom(*first, "1");
    SendFrom(*second, "2");
    ASSERT_TRUE(WaitRead(2));
    QString error;
    EXPECT_EQ(server->SendToAll("to all", error), 2);
    EXPECT_TRUE(error.isEmpty());
    bool got = false;
    EXPECT_EQ(Answer(*first, got), QByteArray("to all"));
    EXPECT_EQ(Answer(*second, got), QByteArray("to all"));
    EXPECT_EQ(server->Connections().At(1)->BytesSent(), 6u);
    // Too long for the family: nothing sent, nothing recorded.
    packets->Flush();
    const int rows = packets->Count();
    EXPECT_FALSE(server->SendTo(0, QByteArray(IPv6() ? 65528 : 65508, 'z'), error));
    EXPECT_TRUE(error.contains(QStringLiteral("longer"))) << error.toStdString();
    server->SetActive(false);
    error.clear();
    EXPECT_EQ(server->SendToAll("late", error), 0);
    EXPECT_EQ(error, QStringLiteral("The UDP server is not running."));
    packets->Flush();
    EXPECT_EQ(packets->Count(), rows);
    EXPECT_EQ(server->Totals().Sent(), 12);
}

} // namespace
