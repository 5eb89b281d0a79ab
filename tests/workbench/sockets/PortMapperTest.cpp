// The TCP and UDP port mappers against socat destinations on 127.0.0.1:
// packets redirected by the servers reach the destination, and its answer
// reaches the servers' clients.

#include "Peers.h"
#include "RecordingServerView.h"
#include "RecordingView.h"
#include "TestClient.h"
#include "WaitUntil.h"

#include "sockets/RequestList.h"
#include "sockets/TcpMapper.h"
#include "sockets/TcpServer.h"
#include "sockets/TcpServerConnection.h"
#include "sockets/UdpMapper.h"
#include "sockets/UdpServer.h"

#include "platform/TcpSockets.h"
#include "platform/UdpSockets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace Larkspan;
using namespace SocketTest;

namespace {

const QString Loopback = QStringLiteral("127.0.0.1");

QString SocatListen(const char* protocol, quint16 port)
{
    return QStringLiteral("%1-LISTEN:%2,bind=127.0.0.1,reuseaddr%3")
        .arg(QLatin1String(protocol))
        .arg(port)
        .arg(QLatin1String(protocol) == QLatin1String("TCP4") ? ",fork" : "");
}

// The mappers' panels: their lines go to their server's console.
int CountRows(TRequestList& packets, TRequestMode mode)
{
    // Flushing comes before counting, so a wait that polls this function looks at an up-to-date
    // list each time.
    packets.Flush();
    int found = 0;
    for (int row = 0; row < packets.Count(); ++row) {
        found += packets.GetRequest(row).Mode == mode ? 1 : 0;
    }
    return found;
}

// Shared part of the two fake panels. Console lines are passed to the server's recording view, so
// a test finds mapper and server lines in one place, while warnings and connection attempts are
// kept here. The console is held by reference and must outlive the panel.
template <class TInterface, class TConsole>
class TMapperView : public TInterface {
public:
    explicit TMapperView(TConsole& console)
        : m_console(console)
    {
    }
    void WriteLog(const QString& title, quint32 colour, const QString& text) override
    {
        m_console.WriteLog(title, colour, text);
    }
    void ShowWarning(const QString& text) override { warnings.append(text); }
    void RunConnecting(const std::function<void()>& attempt) override
    {
        ++connecting;
        // The attempt runs at once on the calling thread; if it were not called, no connection
        // would be tried. The counter tells a refused request from one that got as far as
        // connecting.
        attempt();
    }
    QStringList warnings;
    int connecting = 0;

protected:
    TConsole& m_console;
};

class TTcpMapperView final : public TMapperView<ITCPMapperView, TRecordingServerView> {
public:
    using TMapperView::TMapperView;
    void AddLog(const QString& text, TLogLevel level) override { m_console.AddLog(text, level); }
    // Counts the times the mapper reports going off by itself. Switching it off through SetEnabled
    // leaves the count at zero, as the first TCP test checks.
    void MapperTurnedOff() override { ++turnedOff; }
    int turnedOff = 0;
};

class TUdpMapperView final : public TMapperView<IUDPMapperView, TRecordingUdpServerView> {
public:
    using TMapperView::TMapperView;
    void ShowError(const QString& text) override { errors.append(text); }
    QStringList errors;
};

// Wires a TCP server and a mapper to recording views. Redirecting is the server's default action,
// so a client's packet goes to the mapper without any choice by the test. Tests switch on the
// server and the mapper themselves, since some need one of them off.
class TcpMapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        packets = std::make_unique<TRequestList>(TRequestList::TRowKind::WithHost);
        server = std::make_unique<TTCPServer>(view, *packets);
        server->SetTerminateWaitTime(3000);
        server->SetDefaultAction(TDataAction::RedirectMapper);
        mapper = std::make_unique<TTCPMapper>(panel, *server);
    }
    void TearDown() override
    {
        server->ShutDown(); // no worker is inside the mapper when it goes
        // The objects go in the reverse order of their making: the mapper was given the server,
        // and the server the packet list.
        mapper.reset();
        server.reset();
        packets.reset();
    }

    std::shared_ptr<TTCPServerConnection> Connect(TTestClient& client)
    {
        // The new record is expected at the index equal to the old count: the first client gets 0,
        // the second 1. Clients must therefore be connected one after the other.
        const int before = server->Connections().Count();
        EXPECT_TRUE(client.Connect(Loopback, server->ListeningPort()));
        EXPECT_TRUE(WaitUntil([&] {
            // The server may add the record some time after the client's connect succeeds, so the
            // lookup can give null for a few polls.
            auto record = server->Connections().At(before);
            return record != nullptr && record->Active();
        }));
        return server->Connections().At(before);
    }

    // What the client got until `count` bytes came (or the time passed).
    static QByteArray Gather(TTestClient& client, qsizetype count)
    {
        // TCP may deliver one packet in several parts, so the parts are added up over the polls.
        // On a timeout the result is shorter than count, and the caller's comparison then fails.
        QByteArray got;
        WaitUntil([&] {
            got += client.ReceiveAvailable();
            return got.size() >= count;
        });
        return got;
    }

    int RowsOf(TRequestMode mode) { return CountRows(*packets, mode); }

    TRecordingServerView view;
    // Bound to the view above, which has to stay declared first so that it is made earlier and
    // destroyed later.
    TTcpMapperView panel{view};
    std::unique_ptr<TRequestList> packets;
    std::unique_ptr<TTCPServer> server;
    std::unique_ptr<TTCPMapper> mapper;
};

TEST_F(TcpMapperTest, RedirectedPacketComesBackFromTheDestinationToEveryActiveClient)
{
    const quint16 port = FreePort(false, false);
    TPeerProcess echo(QStringLiteral("/usr/bin/socat"), {SocatListen("TCP4", port), QStringLiteral("PIPE")});
    ASSERT_TRUE(echo.Started());
    // The mapper connects in the next steps, and a TCP connect before socat listens would be
    // refused.
    ASSERT_TRUE(TPeerProcess::WaitListening(Loopback, port));
    ASSERT_TRUE(server->SetActive(true));
    ASSERT_TRUE(mapper->SetEnabled(true, Loopback, port));
    EXPECT_EQ(panel.connecting, 1);
    ASSERT_EQ(view.Titled(QStringLiteral("[PORT MAPPER]")).size(), 1u);
    EXPECT_EQ(view.Titled(QStringLiteral("[PORT MAPPER]"))[0].text,
              QStringLiteral("Connected to port mapper with host \"127.0.0.1\""));
    EXPECT_EQ(view.Titled(QStringLiteral("[PORT MAPPER]"))[0].colour, 0xFFDAA520u);

    TTestClient first;
    TTestClient second;
    auto sender = Connect(first);
    // The second client joins before anything is sent, as the answer goes to the clients active
    // when it arrives.
    Connect(second);
    const QByteArray packet("through the mapper");
    ASSERT_TRUE(first.Send(packet));
    EXPECT_EQ(Gather(first, packet.size()), packet);
    EXPECT_EQ(Gather(second, packet.size()), packet);

    // The echo may come back in more than one read, so the incoming rows and console lines have a
    // lower bound, while the packet going out is exactly one row.
    ASSERT_TRUE(WaitUntil([&] { return RowsOf(TRequestMode::MapperIn) >= 1; }));
    EXPECT_EQ(RowsOf(TRequestMode::MapperOut), 1);
    const auto redirected = view.Titled(QStringLiteral("REDIRECT"));
    ASSERT_EQ(redirected.size(), 1u);
    EXPECT_EQ(redirected[0].text, QStringLiteral("Redirected packet to mapper."));
    const auto back = view.Titled(QStringLiteral("[ -> ] MAPPER"));
    ASSERT_GE(back.size(), 1u);
    EXPECT_EQ(back[0].colour, 0xFF1E90FFu);
    EXPECT_EQ(back[0].text, QStringLiteral("Sent data from mapper \"127.0.0.1\" on port %1 to all connections.").arg(port));
    // The mapper's writes are not the connection's own traffic.
    EXPECT_EQ(sender->BytesSent(), static_cast<std::uint64_t>(packet.size()));

    // The result is the mapper's state after the call, not success, so false is the right answer
    // to switching it off.
    EXPECT_FALSE(mapper->SetEnabled(false, Loopback, port));
    EXPECT_FALSE(mapper->Connected());
    EXPECT_EQ(view.Titled(QStringLiteral("[PORT MAPPER]")).back().text,
              QStringLiteral("Disconnected from port mapper with host \"127.0.0.1\""));
    EXPECT_EQ(panel.turnedOff, 0);
}

// A destination of the test's own: speaks first, or closes.
class TOwnDestination {
public:
    // Port 0 lets the system pick a free port, which Port() then reports. Accepting runs on its
    // own thread because the test thread must be free to make the mapper connect.
    TOwnDestination()
    {
        QString error;
        m_listener = Platform::TTcpListener::Listen(Platform::TIpFamily::IPv4, 0, 4, error);
        EXPECT_NE(m_listener, nullptr) << error.toStdString();
        // The connection is stored before the atomic flag is set, so a reader that sees the flag
        // also sees the pointer.
        m_thread = std::thread([this] { m_accepted = m_listener->Accept(); m_ready = true; });
    }
    ~TOwnDestination()
    {
        // Closing comes before the join: the thread may still be waiting in Accept, and the join
        // would then wait with it.
        m_listener->Close();
        m_thread.join();
    }
    quint16 Port() const { return m_listener->Port(); }
    Platform::TTcpConnection* Accepted()
    {
        // The result can be null when accepting failed, which is why the tests assert it before
        // using it. The destination keeps ownership of the connection.
        WaitUntil([&] { return m_ready.load(); });
        return m_accepted.get();
    }

private:
    std::unique_ptr<Platform::TTcpListener> m_listener;
    std::unique_ptr<Platform::TTcpConnection> m_accepted;
    std::atomic<bool> m_ready{false};
    std::thread m_thread;
};

TEST_F(TcpMapperTest, DestinationClosingTurnsTheMapperOff)
{
    TOwnDestination destination;
    ASSERT_TRUE(mapper->SetEnabled(true, Loopback, destination.Port()));
    ASSERT_NE(destination.Accepted(), nullptr);
    destination.Accepted()->Shutdown();
    // The closing is noticed in the background, hence the wait. The server was not activated in
    // this test, so the notice does not depend on it being online.
    ASSERT_TRUE(WaitUntil([&] { return panel.turnedOff == 1; }));
    EXPECT_FALSE(mapper->Connected());
    EXPECT_EQ(view.Titled(QStringLiteral("[PORT MAPPER]")).back().text,
              QStringLiteral("Disconnected from port mapper with host \"127.0.0.1\""));
    // One line for connecting and one for disconnecting, so the loss is reported once.
    EXPECT_EQ(view.Titled(QStringLiteral("[PORT MAPPER]")).size(), 2u);
}

TEST_F(TcpMapperTest, NothingIsReadFromTheDestinationWhileTheServerIsOffline)
{
    TOwnDestination destination;
    ASSERT_TRUE(mapper->SetEnabled(true, Loopback, destination.Port()));
    ASSERT_NE(destination.Accepted(), nullptr);
    ASSERT_TRUE(destination.Accepted()->WriteAll("early", std::chrono::seconds(5)));
    // The condition cannot come true, so this simply lets 300 ms pass, time in which an early read
    // would show up in the checks below.
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(RowsOf(TRequestMode::MapperIn), 0);
    EXPECT_TRUE(view.Titled(QStringLiteral("[ -> ] MAPPER")).empty());

    ASSERT_TRUE(server->SetActive(true));
    // The bytes sent while the server was off are not lost: they arrive as one row once it is
    // active.
    ASSERT_TRUE(WaitUntil([&] { return RowsOf(TRequestMode::MapperIn) == 1; }));
    // Row 0 can be read directly because the wait above has just flushed the list.
    EXPECT_EQ(packets->GetRequest(0).Data, QByteArray("early"));
    EXPECT_EQ(view.Titled(QStringLiteral("[ -> ] MAPPER")).size(), 1u);
}

TEST_F(TcpMapperTest, FailedConnectOrMissingDestinationLeavesItOff)
{
    // A host of nothing but spaces counts as missing. It gives a warning and stops before a
    // connection is tried, so the connecting counter stays at zero.
    EXPECT_FALSE(mapper->SetEnabled(true, QStringLiteral("  "), 1));
    EXPECT_EQ(panel.warnings, QStringList{QStringLiteral("A destination is required!")});
    EXPECT_EQ(panel.connecting, 0);

    // Nothing is started on this port, so the connect fails. That attempt reaches both the
    // server's console and its log.
    const quint16 closed = FreePort(false, false);
    EXPECT_FALSE(mapper->SetEnabled(true, Loopback, closed));
    const auto lines = view.Titled(QStringLiteral("[PORT MAPPER]"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].text.startsWith(QStringLiteral("Could not connect to \"127.0.0.1\"\". E: \"")))
        << lines[0].text.toStdString();
    ASSERT_EQ(view.logs.size(), 1);
    EXPECT_TRUE(view.logs[0].startsWith(QStringLiteral("Could not connect mapper to \"127.0.0.1\". Error: ")));
    EXPECT_EQ(view.logLevels[0], TLogLevel::Error);

    // Redirecting meanwhile reports the offline mapper and keeps the client.
    ASSERT_TRUE(server->SetActive(true));
    TTestClient client;
    auto record = Connect(client);
    ASSERT_TRUE(client.Send("lost"));
    ASSERT_TRUE(WaitUntil([&] { return !view.Titled(QStringLiteral("REDIRECT")).empty(); }));
    EXPECT_EQ(view.Titled(QStringLiteral("REDIRECT"))[0].text, QStringLiteral("Could not redirect to mapper. Mapper is offline."));
    // A failed redirect must not cost the client its connection, and no bytes are counted as sent.
    EXPECT_TRUE(record->Active());
    EXPECT_EQ(record->BytesSent(), 0u);
}

// Wires a UDP server and a mapper in the same way. The tests call HandlePending themselves to make
// the server take in its datagrams, so a wait for a server result has to include that call.
class UdpMapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        packets = std::make_unique<TRequestList>(TRequestList::TRowKind::WithHost);
        server = std::make_unique<TUDPServer>(serverView, *packets);
        // Large enough to take the 60000-byte datagram of the first test whole.
        server->SetBufferSize(65535);
        server->SetDefaultAction(TDataAction::RedirectMapper);
        mapper = std::make_unique<TUDPMapper>(panel, *server);
    }
    void TearDown() override
    {
        mapper.reset();
        server.reset();
        packets.reset();
    }

    std::unique_ptr<Platform::TUdpSocket> Sender()
    {
        QString error;
        auto socket = Platform::TUdpSocket::Open(Platform::TIpFamily::IPv4, error);
        // Binding to port 0 gives the socket a port of its own, to which answers can return. The
        // null check comes first so that a failed open is reported without calling Bind.
        EXPECT_TRUE(socket != nullptr && socket->Bind(0, error)) << error.toStdString();
        return socket;
    }
    void SendFrom(Platform::TUdpSocket& socket, const QByteArray& data)
    {
        QString error;
        // A failed ASSERT leaves this helper and not the calling test, which goes on. The macro
        // also requires the helper to return void.
        ASSERT_EQ(socket.SendTo(data, Platform::TSocketPeer{Loopback, server->ListeningPort()}, error), data.size())
            << error.toStdString();
    }
    // The next datagram for `socket`, running the server meanwhile.
    QByteArray Answer(Platform::TUdpSocket& socket, int timeoutMs = 10000)
    {
        QByteArray data;
        // Each poll first lets the server work and then waits briefly for a datagram, so both
        // directions advance on one thread. An empty result means a timeout, and an empty datagram
        // would look the same.
        const bool got = WaitUntil([&] {
            server->HandlePending();
            qint64 size = 0;
            QString error;
            return socket.Receive(data, 65535, 5, size, error) == Platform::TUdpSocket::TReceive::Datagram;
        }, timeoutMs);
        return got ? data : QByteArray();
    }
    int RowsOf(TRequestMode mode) { return CountRows(*packets, mode); }

    TRecordingUdpServerView serverView;
    TUdpMapperView panel{serverView};
    std::unique_ptr<TRequestList> packets;
    std::unique_ptr<TUDPServer> server;
    std::unique_ptr<TUDPMapper> mapper;
};

TEST_F(UdpMapperTest, RedirectedDatagramsComeBackWholeToEveryPeer)
{
    const quint16 port = FreePort(false, true);
    // The block size is raised to 65536 so that socat reads and writes the large datagram in one
    // piece.
    TPeerProcess echo(QStringLiteral("/usr/bin/socat"),
                      {QStringLiteral("-b"), QStringLiteral("65536"), SocatListen("UDP4", port), QStringLiteral("PIPE")});
    ASSERT_TRUE(echo.Started());
    ASSERT_TRUE(server->SetActive(true));
    ASSERT_TRUE(mapper->SetEnabled(true, Loopback, port));
    EXPECT_TRUE(mapper->Connected());

    auto first = Sender();
    auto second = Sender();
    // socat may not listen yet: the first datagram is repeated until it answers.
    QByteArray answer;
    // Up to 20 tries of 500 ms give socat about ten seconds to start. UDP has no connection that
    // would show when it is ready.
    for (int attempt = 0; attempt < 20 && answer.isEmpty(); ++attempt) {
        SendFrom(*first, "one");
        answer = Answer(*first, 500);
    }
    ASSERT_EQ(answer, QByteArray("one"));

    // Close to the UDP limit over IPv4, 65535 - 20 - 8 = 65507 bytes, so a buffer that is too
    // small anywhere on the way would cut it.
    const QByteArray big(60000, 'x');
    SendFrom(*second, big);
    // The second socket sent the datagram, yet the first gets the answer too, as the server
    // already knows it from its earlier packet.
    EXPECT_EQ(Answer(*first), big);
    EXPECT_EQ(Answer(*second), big);

    const auto lines = serverView.Titled(QStringLiteral("REDIRECT"));
    int fromMapper = 0;
    for (const auto& line : lines) {
        // Other redirect messages can share this title, so the lines are picked by their text.
        if (line.text == QStringLiteral("Redirected mapper packet to clients.")) {
            EXPECT_EQ(line.colour, 0xFF00BFFFu);
            ++fromMapper;
        }
    }
    // The two payloads give at least two of each; repeats of the first datagram may add more, so
    // no exact number is expected.
    EXPECT_GE(fromMapper, 2);
    EXPECT_GE(RowsOf(TRequestMode::MapperIn), 2);
    EXPECT_GE(RowsOf(TRequestMode::MapperOut), 2);

    EXPECT_FALSE(mapper->SetEnabled(false, Loopback, port));
    EXPECT_FALSE(mapper->Connected());
}

TEST_F(UdpMapperTest, FailedOpenUnticksAndReports)
{
    EXPECT_FALSE(mapper->SetEnabled(true, QString(), 7));
    EXPECT_EQ(panel.warnings, QStringList{QStringLiteral("A destination is required!")});
    // A numeric IPv6 address never resolves for the IPv4 socket (no lookup leaves the machine).
    EXPECT_FALSE(mapper->SetEnabled(true, QStringLiteral("::1"), 7));
    EXPECT_FALSE(mapper->Connected());
    // One error for two refused calls: the missing host was reported as a warning, and the failed
    // open as an error.
    ASSERT_EQ(panel.errors.size(), 1);
    EXPECT_TRUE(panel.errors[0].startsWith(QStringLiteral("Could not open the port mapper to \"::1\" on port 7: ")))
        << panel.errors[0].toStdString();

    // Redirects meanwhile list nothing as sent to the mapper.
    ASSERT_TRUE(server->SetActive(true));
    auto sender = Sender();
    SendFrom(*sender, "nowhere");
    // The received row proves that the server has handled the datagram; without this wait, the
    // zero below could just mean that nothing had arrived yet.
    ASSERT_TRUE(WaitUntil([&] {
        server->HandlePending();
        return RowsOf(TRequestMode::Recieve) == 1;
    }));
    EXPECT_EQ(RowsOf(TRequestMode::MapperOut), 0);
}

} // namespace
