// The TCP and UDP clients against socat, python and plain sockets on
// 127.0.0.1 and ::1: what they send and record, byte for byte, their console
// lines, and how they fail.

#include "Peers.h"
#include "RecordingView.h"
#include "WaitUntil.h"

#include "sockets/RequestList.h"
#include "sockets/TcpClient.h"
#include "sockets/UdpClient.h"

#include "platform/UdpSockets.h"

#include <gtest/gtest.h>

#include <QTemporaryFile>

#include <csignal>

#include <memory>

using namespace Larkspan;
using namespace SocketTest;

namespace {

// Bytes of the records of one mode, in order.
QByteArray Recorded(TRequestList& packets, TRequestMode mode)
{
    // Records that a client appends from its own threads wait until a flush, so without this the
    // list would look shorter than it is.
    packets.Flush();
    // Payloads are joined because TCP does not keep the borders of sends: two echoes may come back
    // in one record or one echo in two, and the joined bytes are the same either way.
    QByteArray all;
    for (int i = 0; i < packets.Count(); ++i) {
        const TServerRequest request = packets.GetRequest(i);
        if (request.Mode == mode) {
            all += request.Data;
        }
    }
    return all;
}

class ClientTest : public ::testing::TestWithParam<const char*> {
protected:
    QString Host() const { return QString::fromLatin1(GetParam()); }
    bool IPv6() const { return Host().contains(u':'); }
    QString SocatAddress(const char* kind, quint16 port) const
    {
        // For TCP on ::1 and port 5000 this gives "TCP6-LISTEN:5000,bind=[::1],reuseaddr,fork".
        // The brackets keep the colons of the address from being read as socat's own separators,
        // and fork lets one socat serve several connections in turn.
        return QStringLiteral("%1%2-LISTEN:%3,bind=%4,reuseaddr,fork")
            .arg(QString::fromLatin1(kind), IPv6() ? QStringLiteral("6") : QStringLiteral("4"))
            .arg(port)
            .arg(IPv6() ? QStringLiteral("[::1]") : Host());
    }
    bool WaitRecorded(TRequestList& packets, TRequestMode mode, qsizetype bytes, int timeoutMs = 10000)
    {
        // Waits for at least this many bytes, so surplus bytes do not fail here. The exact
        // comparison after the wait has to catch them.
        return WaitUntil([&] { return Recorded(packets, mode).size() >= bytes; }, timeoutMs);
    }

    TRecordingClientView view;
    TRequestList packets{TRequestList::TRowKind::Plain};
};

using TcpClientTest = ClientTest;
using UdpClientTest = ClientTest;
// Both suite names are aliases of one fixture, but each needs its own instantiation to get
// parameters.
INSTANTIATE_TEST_SUITE_P(Loopback, TcpClientTest, ::testing::Values("127.0.0.1", "::1"));
INSTANTIATE_TEST_SUITE_P(Loopback, UdpClientTest, ::testing::Values("127.0.0.1", "::1"));

TEST_P(TcpClientTest, EchoIsRecordedOnceWithTheLines)
{
    const quint16 port = FreePort(IPv6(), false);
    TPeerProcess echo(QStringLiteral("/usr/bin/socat"), {SocatAddress("TCP", port), QStringLiteral("PIPE")});
    // socat needs a moment to start, and a connect before it listens would be refused.
    ASSERT_TRUE(TPeerProcess::WaitListening(Host(), port));
    TTCPClient client(view, packets);
    client.SetHost(Host());
    client.SetPort(port);
    ASSERT_TRUE(client.SetConnected(true));
    EXPECT_TRUE(client.ReaderRunning());
    // The lines and statuses are read without a wait, so they have to be there when SetConnected
    // returns.
    const auto lines = view.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, QStringLiteral("Connecting to server..."));
    EXPECT_EQ(lines[1].title, QStringLiteral("CONNECTED"));
    EXPECT_EQ(lines[1].colour, 0xFF32CD32u);
    EXPECT_EQ(lines[1].text, QStringLiteral("to server successfully."));
    EXPECT_EQ(view.statuses, QStringList({QStringLiteral("Connecting..."), QStringLiteral("Done!")}));

    // Many sends back to back: every echoed byte exactly once, whether the
    // reader or the send path took it.
    QByteArray expected;
    QString error;
    // Pieces run from "0\r\n" to "199\r\n", 3 to 5 bytes long: 10 * 3 + 90 * 4 + 100 * 5 = 890
    // bytes in all. Their differing numbers make a lost, doubled or swapped piece visible.
    for (int i = 0; i < 200; ++i) {
        const QByteArray piece = QByteArray::number(i) + "\r\n";
        expected += piece;
        ASSERT_TRUE(client.Send(piece, error));
    }
    ASSERT_TRUE(WaitRecorded(packets, TRequestMode::Recieve, expected.size()));
    EXPECT_EQ(Recorded(packets, TRequestMode::Send), expected);
    EXPECT_EQ(Recorded(packets, TRequestMode::Recieve), expected);
    // Echoes taken by the send path leave no "READ DATA" line, so that line is
    // checked where only the reader reads.

    EXPECT_FALSE(client.SetConnected(false));
    // SetConnected returns the state after the call, so false above means that the disconnect
    // worked. The reader must have ended by the time it returns.
    EXPECT_FALSE(client.ReaderRunning());
    const auto closed = view.Titled(QStringLiteral("DISCONNECTED"));
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].colour, 0xFFFF0000u);
    EXPECT_EQ(closed[0].text, QStringLiteral("from server."));
    EXPECT_FALSE(client.Send("late", error));
    EXPECT_EQ(error, QStringLiteral("Not connected"));
}

TEST_P(TcpClientTest, APeerThatGoesLeavesItsBytesThenTheLineAndReconnectingWorks)
{
    QTemporaryFile source;
    ASSERT_TRUE(source.open());
    QByteArray content;
    for (int i = 0; i < 300000; ++i) {
        // 253 shares no factor with the usual buffer sizes, so blocks differ from each other: the
        // byte at 4096 is 48, not 0 again, and a lost or repeated block of that size changes the
        // content.
        content.append(static_cast<char>(i % 253));
    }
    source.write(content);
    // socat opens the file by its name, so the bytes must have left this process's buffer first.
    source.flush();
    const quint16 port = FreePort(IPv6(), false);
    // With -U socat only copies from the file to the connection and closes at the end of the file.
    // Because of fork each connection gets the file from its start, which the second connect below
    // relies on.
    TPeerProcess peer(QStringLiteral("/usr/bin/socat"),
                      {QStringLiteral("-U"), SocatAddress("TCP", port), QStringLiteral("OPEN:") + source.fileName()});
    ASSERT_TRUE(TPeerProcess::WaitListening(Host(), port));
    TTCPClient client(view, packets);
    client.SetHost(Host());
    client.SetPort(port);
    // This peer may be done before the call returns, so the lines, not the
    // returned state, tell that it connected.
    client.SetConnected(true);
    ASSERT_EQ(view.Titled(QStringLiteral("CONNECTED")).size(), 1u);
    // The line comes after the last bytes, so once it is there the records are complete and can be
    // compared without another wait.
    ASSERT_TRUE(WaitUntil([&] { return !view.Titled(QStringLiteral("DISCONNECTED")).empty(); }));
    const QByteArray got = Recorded(packets, TRequestMode::Recieve);
    // Compared inside EXPECT_TRUE so that a mismatch prints the size and not 300000 bytes.
    EXPECT_TRUE(got == content) << got.size();
    EXPECT_EQ(view.Lines().back().title, QStringLiteral("DISCONNECTED"));
    ASSERT_FALSE(view.Titled(QStringLiteral("READ DATA")).empty());
    EXPECT_EQ(view.Titled(QStringLiteral("READ DATA"))[0].colour, 0xFFFFA500u);
    EXPECT_EQ(view.Titled(QStringLiteral("READ DATA"))[0].text, QStringLiteral("from server."));
    QString error;
    EXPECT_FALSE(client.Send("x", error));
    EXPECT_EQ(error, QStringLiteral("Not connected"));
    // Connect again to the same peer.
    client.SetConnected(true);
    // Neither the view nor the packet list was cleared, so the counts go on: two CONNECTED lines,
    // and 600000 bytes for the two runs.
    ASSERT_EQ(view.Titled(QStringLiteral("CONNECTED")).size(), 2u);
    ASSERT_TRUE(WaitRecorded(packets, TRequestMode::Recieve, 2 * content.size()));
    peer.Kill();
}

TEST_P(TcpClientTest, WithReadingOffDataIsDropped)
{
    const quint16 port = FreePort(IPv6(), false);
    TPeerProcess echo(QStringLiteral("/usr/bin/socat"), {SocatAddress("TCP", port), QStringLiteral("PIPE")});
    ASSERT_TRUE(TPeerProcess::WaitListening(Host(), port));
    TTCPClient client(view, packets);
    client.SetHost(Host());
    client.SetPort(port);
    // Switched off before connecting, so that no echo can meet a reader that is still allowed to
    // read.
    client.SetCheckReceive(false);
    ASSERT_TRUE(client.SetConnected(true));
    QString error;
    ASSERT_TRUE(client.Send("dropped", error));
    // 7 is the length of "dropped".
    ASSERT_TRUE(WaitRecorded(packets, TRequestMode::Send, 7));
    // The condition never holds, so this is a pause of 300 ms that gives an echo time to arrive
    // before its absence is checked.
    WaitUntil([] { return false; }, 300);
    EXPECT_TRUE(view.Titled(QStringLiteral("READ DATA")).empty());
}

TEST_P(TcpClientTest, APeerThatStopsReadingDuringALargeSendCanStillBeLeft)
{
    const quint16 port = FreePort(IPv6(), false);
    // One connection only (no fork), so the process to stop is the one serving it.
    TPeerProcess sink(QStringLiteral("/usr/bin/socat"),
                      {QStringLiteral("-u"), SocatAddress("TCP", port).remove(QStringLiteral(",fork")),
                       QStringLiteral("OPEN:/dev/null")});
    TTCPClient client(view, packets);
    client.SetHost(Host());
    client.SetPort(port);
    // The client itself tries until socat listens. Without fork socat accepts a single connection,
    // and this has to be the one that gets it.
    ASSERT_TRUE(WaitUntil([&] { return client.SetConnected(true); }));
    view.ClearLines(); // of the tries before socat listened
    // A stopped process keeps its connection open but reads nothing, so the socket buffers fill up
    // and the write blocks.
    ASSERT_EQ(::kill(static_cast<pid_t>(sink.Process().processId()), SIGSTOP), 0);
    constexpr qsizetype Size = 100 * 1024 * 1024;
    QString error;
    // 100 MiB is far more than the socket buffers take, yet Send returns true: it queues the data
    // and does not wait for the write.
    ASSERT_TRUE(client.Send(QByteArray(Size, 's'), error));
    // The sender is stuck in the write; this thread is not.
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(client.QueuedSends(), 1);
    // This has to break the blocked write off. If it waited for the write to finish, the test
    // would hang here, as the peer stays stopped.
    EXPECT_FALSE(client.SetConnected(false));
    EXPECT_EQ(view.Titled(QStringLiteral("DISCONNECTED")).size(), 1u);
    // Only what the system took is recorded, and the rest is said.
    const qsizetype sent = Recorded(packets, TRequestMode::Send).size();
    EXPECT_LT(sent, Size);
    const auto errors = view.Titled(QStringLiteral("ERROR"));
    ASSERT_EQ(errors.size(), 1u);
    // The error ends with both counts, for example ". 2500000 of 104857600 bytes sent.", and the
    // first must equal the bytes on record.
    EXPECT_TRUE(errors[0].text.endsWith(QStringLiteral(". %1 of %2 bytes sent.").arg(sent).arg(Size)))
        << errors[0].text.toStdString();
    ::kill(static_cast<pid_t>(sink.Process().processId()), SIGCONT);
}

struct TConnectFailure {
    const char* name;
    int timeoutMs;
};

TEST_P(TcpClientTest, FailedConnectsSayWhyAndStillStartTheReader)
{
    TPeerProcess backlog(QStringLiteral("/usr/bin/python3"), {QStringLiteral(LARKSPAN_PEERS_DIR "/full-backlog.py"), Host()});
    // The script prints its port as its first line, so there is nothing to read until it has set
    // itself up.
    ASSERT_TRUE(backlog.Process().waitForReadyRead(10000));
    const quint16 fullPort = backlog.Process().readLine().trimmed().toUShort();
    // Nothing listens on a port that was just found free, so connecting to it is refused.
    const quint16 closedPort = FreePort(IPv6(), false);
    // One way for a connect to fail, with a piece of the error text it must give. Only the peer
    // with the full backlog has a time limit, 300 ms, since it does not answer; the other two fail
    // by themselves with 0.
    struct TCase {
        QString host;
        quint16 port;
        int timeoutMs;
        QString contains;
    };
    const std::vector<TCase> cases = {
        {Host(), closedPort, 0, QStringLiteral("refused")},
        {Host(), fullPort, 300, QStringLiteral("timed out")},
        {QStringLiteral("no-such-host.invalid"), 80, 0, QStringLiteral("Could not resolve")},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.contains.toStdString());
        view.ClearLines();
        view.logs.clear();
        // Each case gets a new client, but the view is shared, which is why its lines and logs are
        // cleared first.
        TTCPClient client(view, packets);
        client.SetHost(test.host);
        client.SetPort(test.port);
        client.SetConnectTimeout(test.timeoutMs);
        EXPECT_FALSE(client.SetConnected(true));
        EXPECT_TRUE(client.ReaderRunning());
        const auto errors = view.Titled(QStringLiteral("ERROR"));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].colour, 0xFF000000u);
        EXPECT_TRUE(errors[0].text.contains(test.contains, Qt::CaseInsensitive)) << errors[0].text.toStdString();
        ASSERT_EQ(view.logs.size(), 1);
        // The log entry is the console text behind a fixed prefix, so the two must not drift
        // apart.
        EXPECT_EQ(view.logs[0], QStringLiteral("Could not connect to server. Error: ") + errors[0].text);
        // The reader runs even though the connect failed, so it is stopped before the next case
        // clears the view.
        client.StopReader();
    }
}

// ---------------------------------------------------------------------------

TEST_P(UdpClientTest, EchoedDatagramsAreRecordedWithTheirLines)
{
    const quint16 port = FreePort(IPv6(), true);
    // The block size must hold the largest datagram sent below, 65527 bytes, or socat would cut
    // the echo short.
    TPeerProcess echo(QStringLiteral("/usr/bin/socat"),
                      {QStringLiteral("-b"), QStringLiteral("65536"),
                       QStringLiteral("UDP%1-LISTEN:%2,bind=%3").arg(IPv6() ? "6" : "4").arg(port).arg(IPv6() ? "[::1]" : Host()),
                       QStringLiteral("PIPE")});
    ASSERT_TRUE(echo.Started());
    TUDPClient client(view, packets);
    client.SetHost(Host());
    client.SetPort(port);
    client.SetIPv6(IPv6());
    client.SetBufferSize(65535);
    client.SetReceiveTimeout(0); // no limit: the disconnect below must wake it
    ASSERT_TRUE(client.SetConnected(true));
    // The length field allows 65535 bytes. UDP's own header takes 8 of them, which leaves 65527;
    // in IPv4 the 20 bytes of the IP header count as well, which leaves 65507.
    const int largest = IPv6() ? 65527 : 65507;
    const QByteArray big(largest, 'q');
    QString error;
    // socat may not listen yet: send until the first echo comes.
    ASSERT_TRUE(WaitUntil([&] {
        if (Recorded(packets, TRequestMode::Recieve).isEmpty()) {
            // The result is ignored because a send before socat listens may fail, and the next
            // round tries again.
            client.Send("a\r\nb", error);
            WaitUntil([] { return false; }, 50);
        }
        return !Recorded(packets, TRequestMode::Recieve).isEmpty();
    }));
    EXPECT_TRUE(Recorded(packets, TRequestMode::Recieve).startsWith("a\r\nb"));
    // Several small sends may have gone out and been echoed, so the large echo is counted from
    // here and not from a fixed 4 bytes.
    const qsizetype before = Recorded(packets, TRequestMode::Recieve).size();
    ASSERT_TRUE(client.Send(big, error)) << error.toStdString();
    ASSERT_TRUE(WaitRecorded(packets, TRequestMode::Recieve, before + largest));
    EXPECT_TRUE(Recorded(packets, TRequestMode::Recieve).endsWith(big));
    EXPECT_FALSE(view.Titled(QStringLiteral("READ DATA")).empty());

    // Too long for the family: an error, nothing recorded as sent.
    const qsizetype sent = Recorded(packets, TRequestMode::Send).size();
    EXPECT_FALSE(client.Send(QByteArray(largest + 1, 'x'), error));
    EXPECT_TRUE(error.contains(QStringLiteral("longer")));
    EXPECT_EQ(Recorded(packets, TRequestMode::Send).size(), sent);

    client.SetConnected(false);
    EXPECT_FALSE(client.ReaderRunning());
    EXPECT_EQ(view.Titled(QStringLiteral("DISCONNECTED")).size(), 1u);
    EXPECT_FALSE(client.Send("x", error));
    EXPECT_EQ(error, QStringLiteral("Not connected"));
}

TEST_P(UdpClientTest, RefusedAndOversizedReadsAreReportedAndReadingGoesOn)
{
    QString error;
    auto peer = Platform::TUdpSocket::Open(IPv6() ? Platform::TIpFamily::IPv6 : Platform::TIpFamily::IPv4, error);
    // Port 0 lets the system choose a free port, and LocalPort tells which one only after the
    // bind.
    ASSERT_TRUE(peer->Bind(0, error));
    TUDPClient client(view, packets);
    client.SetHost(Host());
    client.SetPort(peer->LocalPort());
    client.SetIPv6(IPv6());
    // The limit lies between the two replies below: 11 bytes are too long and 10 just fit.
    client.SetBufferSize(10);
    ASSERT_TRUE(client.SetConnected(true));
    ASSERT_TRUE(client.Send("hello", error));
    QByteArray got;
    qint64 size = 0;
    Platform::TSocketPeer from;
    // The first datagram is needed for its sender: the client's own port is not known to the test,
    // and from carries it for the replies.
    ASSERT_EQ(peer->Receive(got, 100, 5000, size, error, &from), Platform::TUdpSocket::TReceive::Datagram);
    // The long reply goes first. Once the short one is recorded, the long one has been dealt with,
    // so its error line can be checked without a wait, and reading has gone on after it.
    ASSERT_GT(peer->SendTo(QByteArray(11, 'L'), from, error), 0);
    ASSERT_GT(peer->SendTo(QByteArray(10, 'S'), from, error), 0);
    ASSERT_TRUE(WaitRecorded(packets, TRequestMode::Recieve, 10));
    EXPECT_EQ(Recorded(packets, TRequestMode::Recieve), QByteArray(10, 'S'));
    auto dataRead = view.Titled(QStringLiteral("DATA READ"));
    ASSERT_EQ(dataRead.size(), 1u);
    EXPECT_EQ(dataRead[0].colour, 0xFFFFA500u);
    EXPECT_TRUE(dataRead[0].text.startsWith(QStringLiteral("Could not read data from server. Error: A datagram of 11 bytes")));

    // The peer goes: the next send draws a refusal, which the reader reports.
    peer.reset();
    // The send succeeds because the refusal comes back only afterwards, as an answer to this
    // datagram.
    ASSERT_TRUE(client.Send("anyone?", error));
    // One line for the datagram that was too long and one for the refusal.
    ASSERT_TRUE(WaitUntil([&] { return view.Titled(QStringLiteral("DATA READ")).size() == 2; }));
    EXPECT_TRUE(view.Titled(QStringLiteral("DATA READ"))[1].text.contains(QStringLiteral("refused"), Qt::CaseInsensitive));
    EXPECT_TRUE(client.ReaderRunning());
    client.SetConnected(false);
}

TEST_P(UdpClientTest, WithReadingOffDatagramsWaitUntilItIsOnAgain)
{
    QString error;
    auto peer = Platform::TUdpSocket::Open(IPv6() ? Platform::TIpFamily::IPv6 : Platform::TIpFamily::IPv4, error);
    ASSERT_TRUE(peer->Bind(0, error));
    TUDPClient client(view, packets);
    client.SetHost(Host());
    client.SetPort(peer->LocalPort());
    client.SetIPv6(IPv6());
    // The tab's caption gives -2 as the value that disables this timeout; datagrams must still be
    // read with it.
    client.SetReceiveTimeout(-2);
    ASSERT_TRUE(client.SetConnected(true));
    // Switched off after connecting, so it has to act on a reader that is already running.
    client.SetCheckReceive(false);
    ASSERT_TRUE(client.Send("hi", error));
    QByteArray got;
    qint64 size = 0;
    Platform::TSocketPeer from;
    ASSERT_EQ(peer->Receive(got, 100, 5000, size, error, &from), Platform::TUdpSocket::TReceive::Datagram);
    ASSERT_GT(peer->SendTo("one", from, error), 0);
    ASSERT_GT(peer->SendTo("two", from, error), 0);
    WaitUntil([] { return false; }, 300);
    EXPECT_TRUE(Recorded(packets, TRequestMode::Recieve).isEmpty());
    client.SetCheckReceive(true);
    ASSERT_TRUE(WaitRecorded(packets, TRequestMode::Recieve, 6));
    // The datagrams that came during the pause are neither lost nor swapped.
    EXPECT_EQ(Recorded(packets, TRequestMode::Recieve), QByteArray("onetwo"));
    client.SetConnected(false);
}

TEST_P(UdpClientTest, ConnectionlessSendsAndTheirFailures)
{
    QString error;
    auto peer = Platform::TUdpSocket::Open(IPv6() ? Platform::TIpFamily::IPv6 : Platform::TIpFamily::IPv4, error);
    ASSERT_TRUE(peer->Bind(0, error));
    TUDPClient client(view, packets);
    client.SetIPv6(IPv6());
    client.SetPort(peer->LocalPort());
    // One send without a connection. When ok is false, the call must return false, set an error
    // and record nothing.
    struct TCase {
        QString host;
        bool broadcast;
        bool ok;
    };
    std::vector<TCase> cases = {
        {Host(), false, true},
        {QString(), true, false},
        {QStringLiteral("no-such-host.invalid"), true, false},
    };
    if (!IPv6()) {
        cases.push_back({QStringLiteral("127.255.255.255"), false, false});
        cases.push_back({QStringLiteral("127.255.255.255"), true, true});
    }
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.host.toStdString());
        client.SetHost(test.host);
        client.SetBroadcastEnabled(test.broadcast);
        // The list keeps the records of earlier cases, so each case is measured by its growth: 3
        // bytes for "one", or none.
        const qsizetype before = Recorded(packets, TRequestMode::Send).size();
        error.clear();
        EXPECT_EQ(client.SendConnectionless("one", error), test.ok) << error.toStdString();
        EXPECT_EQ(error.isEmpty(), test.ok);
        EXPECT_EQ(Recorded(packets, TRequestMode::Send).size() - before, test.ok ? 3 : 0);
    }
    QByteArray got;
    qint64 size = 0;
    ASSERT_EQ(peer->Receive(got, 100, 5000, size, error), Platform::TUdpSocket::TReceive::Datagram);
    EXPECT_EQ(got, QByteArray("one"));
    // Sending this way must not leave the client open.
    EXPECT_FALSE(client.IsOpen());
}

} // namespace
