// The WebSocket client against a python3-websockets echo server on 127.0.0.1
// and ::1, against a scripted server of the tests' own for what a real server
// would not send, and against nginx for a plain HTTP answer.

#include "ScriptedServer.h"
#include "TestClient.h"
#include "WaitUntil.h"
#include "WebSocketPeers.h"

#include "HttpPeers.h"

#include "sockets/RequestList.h"
#include "sockets/WebSocketClient.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

#include <QUrl>

#include <cerrno>
#include <memory>

using namespace Larkspan;
using namespace WebSocketTest;
using SocketTest::WaitUntil;

#if defined(__SANITIZE_THREAD__)
// The ThreadSanitizer runtime looks this function up by its unmangled name, hence extern "C". The
// option keeps it from ending a child that was forked from a multi-threaded process and starts
// threads itself.
extern "C" const char* __tsan_default_options()
{
    return "die_after_fork=0";
}
#endif

namespace {

const QString kConnected = QStringLiteral("CONNECTED to server successfully.");
const QString kDisconnected = QStringLiteral("DISCONNECTED from server.");

// Gives each test a fresh view, record list and client. The client is built on the other two, so
// it is created last and destroyed first.
class WebSocketClientTestBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        packets = std::make_unique<TRequestList>(TRequestList::TRowKind::Plain);
        client = std::make_unique<TWebSocketClient>(view, *packets);
    }
    void TearDown() override
    {
        // The client goes before the list it was given, so nothing of it can still use the list.
        client.reset();
        packets.reset();
    }

    // Connects and waits for the outcome.
    bool ConnectTo(const QString& host, quint16 port, int timeoutMs = 15000)
    {
        client->SetHost(host);
        client->SetPort(port);
        // Counted before Connect, so that on a second connection the wait is for the new outcome
        // and not satisfied by an earlier one.
        const std::size_t before = view.finished.size();
        EXPECT_TRUE(client->Connect());
        EXPECT_TRUE(WaitUntil([&] { return view.finished.size() > before; }, timeoutMs));
        // False covers both a reported failure and a timeout; the timeout also fails the
        // expectation above.
        return view.finished.size() > before && view.finished.back();
    }

    // Copies out the records of one direction in list order, so a test can check sent and received
    // data apart.
    std::vector<TServerRequest> Records(TRequestMode mode)
    {
        packets->Flush();
        std::vector<TServerRequest> found;
        for (int i = 0; i < packets->Count(); ++i) {
            TServerRequest request = packets->GetRequest(i);
            if (request.Mode == mode) {
                found.push_back(std::move(request));
            }
        }
        return found;
    }

    // Waits for at least `count` records; tests that need the exact number check the size
    // afterwards, which also catches surplus ones.
    bool WaitForRecords(TRequestMode mode, std::size_t count, int timeoutMs = 20000)
    {
        return WaitUntil([&] { return Records(mode).size() >= count; }, timeoutMs);
    }

    TRecordingView view;
    std::unique_ptr<TRequestList> packets;
    std::unique_ptr<TWebSocketClient> client;
};

// Runs each test once per address family, with the address to listen on and connect to as the
// parameter.
class WebSocketEchoTest : public WebSocketClientTestBase, public ::testing::WithParamInterface<const char*> {
protected:
    QString Host() const { return QString::fromLatin1(GetParam()); }
    // Returns nothing because the ASSERT macros need a void function. The server must be up before
    // connecting, since its port is asked for afterwards.
    void StartEcho(bool noLimits = false)
    {
        const QString error = echo.Start(Host(), noLimits);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_TRUE(ConnectTo(Host(), echo.Port()));
    }
    // Destroyed with the fixture, after TearDown has already removed the client, so the server
    // outlives the connection.
    TEchoServer echo;
};

INSTANTIATE_TEST_SUITE_P(Loopback, WebSocketEchoTest, ::testing::Values("127.0.0.1", "::1"));

} // namespace

TEST_P(WebSocketEchoTest, TextGoesOutAndComesBackRecordedBothWays)
{
    StartEcho();
    EXPECT_TRUE(client->Connected());
    ASSERT_TRUE(client->SendText("hello"));
    ASSERT_TRUE(WaitForRecords(TRequestMode::Recieve, 1));
    // The line follows its record.
    EXPECT_TRUE(WaitUntil([&] { return view.Lines().size() >= 2; }));
    // Flushed again so that the count covers both directions, the sent text and its echo.
    packets->Flush();
    ASSERT_EQ(packets->Count(), 2);
    EXPECT_EQ(packets->GetRequest(0).Mode, TRequestMode::Send);
    EXPECT_EQ(packets->GetRequest(0).Data, QByteArray("hello"));
    EXPECT_EQ(packets->GetRequest(1).Mode, TRequestMode::Recieve);
    EXPECT_EQ(packets->GetRequest(1).Data, QByteArray("hello"));
    // Two lines in all: receiving adds a line to the view, sending only adds a record.
    EXPECT_EQ(view.Summary(), QStringList({kConnected, QStringLiteral("READ TEXT DATA from server.")}));
    EXPECT_EQ(view.Lines()[1].colour, TWebSocketClient::ColourRead);
    EXPECT_EQ(view.Lines()[0].colour, TWebSocketClient::ColourConnected);
}

TEST_P(WebSocketEchoTest, EveryKindOfServerMessageIsRecordedInOrderAndControlFramesAreNot)
{
    StartEcho();
    // Each command makes the server produce one message. The ping itself must leave no record,
    // only the text the server sends once the pong has reached it, so five commands give five
    // records.
    for (const char* command : {"!binary", "!empty", "!nonascii", "!fragmented", "!ping"}) {
        ASSERT_TRUE(client->SendText(command));
    }
    ASSERT_TRUE(WaitForRecords(TRequestMode::Recieve, 5));
    // The binary message is expected to hold the values 0 to 255 in order, which would expose a
    // lost zero byte or a text conversion.
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i) {
        everyByte.append(static_cast<char>(i));
    }
    const std::vector<TServerRequest> received = Records(TRequestMode::Recieve);
    ASSERT_EQ(received.size(), 5u);
    EXPECT_EQ(received[0].Data, everyByte);
    EXPECT_EQ(received[1].Data, QByteArray());
    // "Grüße 😀!": one "?" per character outside ASCII.
    EXPECT_EQ(received[2].Data, QByteArray("Gr??e ?!"));
    EXPECT_EQ(received[3].Data, QByteArray("fragmented"));
    EXPECT_EQ(received[4].Data, QByteArray("pong received")); // our Pong reached it
    // Each line follows its record.
    EXPECT_TRUE(WaitUntil([&] { return view.CountTitled(QStringLiteral("READ TEXT DATA")) == 3; }));
    // Neither title contains the other, so three and two add up to the five messages, with no line
    // left over for the ping.
    EXPECT_EQ(view.CountTitled(QStringLiteral("READ DATA")), 2);
    EXPECT_TRUE(client->Connected());
}

TEST_P(WebSocketEchoTest, LargeMessagesAndABurstArriveWhole)
{
    // The text below is 3 MiB, so the echo server is started without its limits.
    StartEcho(true);
    QByteArray big(3 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < big.size(); ++i) {
        // A repeating alphabet instead of one letter, so that pieces put together in the wrong
        // order are likely to show in the comparison.
        big[i] = static_cast<char>('a' + i % 26);
    }
    ASSERT_TRUE(client->SendText(big));
    ASSERT_TRUE(client->SendText("!burst 200 65536"));
    // One echo of the large text plus 200 burst messages of 64 KiB, 12.5 MiB in total, hence the
    // longer timeout.
    ASSERT_TRUE(WaitForRecords(TRequestMode::Recieve, 201, 60000));
    const std::vector<TServerRequest> received = Records(TRequestMode::Recieve);
    ASSERT_EQ(received.size(), 201u);
    EXPECT_EQ(received[0].Data, big);
    // Starts at 1 because record 0 is the echo, which must come before the burst that was
    // requested after it.
    for (std::size_t i = 1; i < received.size(); ++i) {
        ASSERT_EQ(received[i].Data, QByteArray(65536, 'b'));
    }
}

TEST_P(WebSocketEchoTest, ServerCloseIsEchoedWithItsCodeAndReported)
{
    StartEcho();
    ASSERT_TRUE(client->SendText("!close"));
    // The client learns of this close from the server, so the view hears of an end it did not ask
    // for; compare the test of Disconnect, where the count stays 0.
    ASSERT_TRUE(WaitUntil([&] { return view.ended == 1; }));
    // The code as the server saw it come back: 4000 lies in the range that the protocol leaves to
    // applications.
    EXPECT_EQ(echo.ClosedCode(), 4000);
    EXPECT_FALSE(client->Connected());
    EXPECT_EQ(view.Summary(), QStringList({kConnected, kDisconnected}));
    EXPECT_EQ(view.Lines()[1].colour, TWebSocketClient::ColourDisconnected);
    // Sending on an ended connection is refused through the return value.
    EXPECT_FALSE(client->SendText("late"));
    // A new connection after the server's close.
    ASSERT_TRUE(ConnectTo(Host(), echo.Port()));
}

TEST_P(WebSocketEchoTest, DisconnectClosesWithoutACloseFrame)
{
    StartEcho();
    client->Disconnect(true);
    EXPECT_FALSE(client->Connected());
    EXPECT_EQ(echo.ClosedCode(), 1006); // the TCP connection ended without a Close
    // The condition is never true, so this is a plain 200 ms pause that gives a late notification
    // the chance to show up before the checks that there is none.
    WaitUntil([] { return false; }, 200);
    // A disconnect the user asked for writes its line but is not reported as an ended connection.
    EXPECT_EQ(view.ended, 0);
    EXPECT_EQ(view.Summary(), QStringList({kConnected, kDisconnected}));
    EXPECT_TRUE(view.logs.isEmpty());
}

// ---------------------------------------------------------------------------
// Scripted server

class WebSocketScriptedTest : public WebSocketClientTestBase {};

TEST_F(WebSocketScriptedTest, RequestAsSentOnBothFamilies)
{
    // The same request is checked for both families because an IPv6 address is written differently
    // in it.
    for (const bool ipv6 : {false, true}) {
        TScriptedServer server(ipv6);
        // The braces fill reply, bytewise and readMs in that order: one upgrade answer in one
        // piece, then 300 ms of reading.
        server.Play({[](const QByteArray& key) { return UpgradeResponse(key); }, false, 300});
        const QString host = ipv6 ? QStringLiteral("::1") : QStringLiteral("127.0.0.1");
        ASSERT_TRUE(ConnectTo(host, server.Port()));
        // After the join the captured request is complete and no longer changes.
        server.Finish();
        // An IPv6 address needs brackets to keep its colons apart from the port, as in [::1]:8080.
        const QByteArray hostPort = (ipv6 ? "[::1]:" : "127.0.0.1:") + QByteArray::number(server.Port());
        const QByteArray request = server.Request();
        EXPECT_TRUE(request.startsWith("GET http://" + hostPort + "/ HTTP/1.1\r\n")) << request.toStdString();
        EXPECT_EQ(HeaderOf(request, "Host"), hostPort);
        EXPECT_EQ(HeaderOf(request, "Origin"), "http://" + hostPort);
        EXPECT_EQ(HeaderOf(request, "Connection"), QByteArray("Upgrade"));
        // Compared as raw bytes because HeaderOf trims the value and would not notice whether a
        // space follows the colon.
        EXPECT_TRUE(request.contains("\r\nUpgrade:websocket\r\n"));
        EXPECT_EQ(HeaderOf(request, "Sec-WebSocket-Version"), QByteArray("13"));
        // With no extension offered, the server has no negotiated use for the reserved bits of a
        // frame.
        EXPECT_FALSE(request.contains("Sec-WebSocket-Extensions"));
        // The protocol asks for a nonce of 16 bytes, which Base64 turns into 24 characters.
        EXPECT_EQ(QByteArray::fromBase64(KeyOf(request)).size(), 16);
        client->Disconnect();
    }
}

TEST_F(WebSocketScriptedTest, HandshakeFailuresCloseTheConnectionWithTheirTexts)
{
    struct TCase {
        const char* name;
        std::function<QByteArray(const QByteArray&)> reply;
        QString error;
    };
    // Each reply breaks one condition of the handshake and leaves the others intact, so the error
    // text shows which check caught it. An empty reply closes the connection without an answer,
    // whereas a null one keeps it open and silent.
    const std::vector<TCase> cases = {
        {"plain HTTP answer", [](const QByteArray&) { return QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"); },
         QStringLiteral("Error while upgrading: \"200: OK\"")},
        {"connection not upgraded",
         [](const QByteArray& key) { return UpgradeResponse(key, "keep-alive"); },
         QStringLiteral("Connection not upgraded: \"keep-alive\"")},
        {"not websocket",
         [](const QByteArray& key) {
             // Only the Upgrade header changes; the accept value still fits the key, so the
             // failure cannot come from that check.
             return UpgradeResponse(key).replace("Upgrade: websocket", "Upgrade: h2c");
         },
         QStringLiteral("Not upgraded to websocket: \"h2c\"")},
        {"wrong accept", [](const QByteArray&) { return UpgradeResponse("another key"); },
         QStringLiteral("Invalid key handshake")},
        {"closed without an answer", [](const QByteArray&) { return QByteArray(); },
         QStringLiteral("The connection was closed before the server answered.")},
        {"silent server", nullptr, QStringLiteral("The server sent no response within 5000 ms.")},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        view.logs.clear();
        // The view lives through the whole loop and its lines pile up, so each case compares only
        // those added after this point.
        const std::size_t linesBefore = view.Lines().size();
        TScriptedServer server;
        // The silent server outwaits the client; the others close at once.
        server.Play({test.reply, false, test.reply ? 0 : 8000});
        // For the silent server the client gives up after 5000 ms, inside the 8000 ms the server
        // keeps reading. ConnectTo waits up to 15000 ms, which covers that.
        EXPECT_FALSE(ConnectTo(QStringLiteral("127.0.0.1"), server.Port()));
        server.Finish();
        EXPECT_FALSE(client->Connected());
        const QStringList summary = view.Summary().mid(static_cast<qsizetype>(linesBefore));
        // The connected line appears although the upgrade fails, because it reports the TCP
        // connection. The disconnected line comes before the error.
        EXPECT_EQ(summary, QStringList({kConnected, kDisconnected, QStringLiteral("ERROR ") + test.error}));
        ASSERT_EQ(view.logs.size(), 1);
        EXPECT_EQ(view.logs[0], QStringLiteral("Could not upgrade connection to socket. Error: ") + test.error);
        EXPECT_EQ(view.levels.back(), TLogLevel::Error);
        // A failed attempt is reported as its outcome, not as the end of a connection.
        EXPECT_EQ(view.ended, 0);
    }
}

TEST_F(WebSocketScriptedTest, FramesAfterTheUpgradeAndProtocolFaults)
{
    // One scripted exchange: what follows the upgrade, what the client must record, what it must
    // send back and what it must log.
    struct TCase {
        const char* name;
        QByteArray frames; // sent in the same piece as the 101
        bool bytewise;
        std::vector<QByteArray> received;
        // What the client sends back: opcode and payload.
        std::vector<std::pair<int, QByteArray>> replies;
        QString logged; // the start of the Error entry; empty: none
    };
    // 300 bytes exceed the 125 that fit the short length form, so sent bytewise even the frame's
    // header and its extended length arrive in pieces.
    const QByteArray long300(300, 'L');
    // Close payloads start with a big-endian code: 03 E8 is 1000, 03 EA is 1002, 03 EF is 1007 and
    // 03 F1 is 1009. Literals with zero bytes need their explicit size, and "\xe8" is kept apart
    // from "bye" because the b would otherwise be read as another hex digit. The huge length
    // announces 2^40 bytes without sending one, so it must be refused from the header alone.
    const std::vector<TCase> cases = {
        {"text in the same piece as the 101", ServerFrame(0x1, "hi"), false, {"hi"}, {}, {}},
        {"one byte per segment", ServerFrame(0x1, long300) + ServerFrame(0x2, "b"), true, {long300, "b"}, {}, {}},
        {"ping answered with its payload", ServerFrame(0x9, "p!"), false, {}, {{0xA, "p!"}}, {}},
        {"close echoed", ServerFrame(0x8, QByteArray("\x03\xe8" "bye", 5)), false, {}, {{0x8, "\x03\xe8"}}, {}},
        {"masked frame", QByteArray("\x81\x81\x00\x00\x00\x00x", 7), false, {}, {{0x8, "\x03\xea"}},
         QStringLiteral("WebSocket connection failed: the server sent a masked frame. Closed with code 1002.")},
        {"reserved bit", QByteArray("\xc1\x01x", 3), false, {}, {{0x8, "\x03\xea"}},
         QStringLiteral("WebSocket connection failed: the server sent a frame with reserved bits set.")},
        {"huge length",
         QByteArray("\x82\x7f\x00\x00\x01\x00\x00\x00\x00\x00", 10), false, {}, {{0x8, "\x03\xf1"}},
         QStringLiteral("WebSocket connection failed: the server sent a message larger than 64 MiB.")},
        {"invalid UTF-8 after a good message", ServerFrame(0x1, "ok") + ServerFrame(0x1, "\xff"), false, {"ok"},
         {{0x8, "\x03\xef"}},
         QStringLiteral("WebSocket connection failed: the server sent a text message that is not valid UTF-8.")},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        view.logs.clear();
        // The records are compared by exact number, so those of the previous case have to go
        // first.
        packets->Clear();
        TScriptedServer server;
        const QByteArray frames = test.frames;
        // The Connection header lists two tokens here, so the client has to find Upgrade inside
        // the list. The lambda runs on the server's thread and carries its own copy of the frames.
        server.Play({[frames](const QByteArray& key) { return UpgradeResponse(key, "keep-alive, Upgrade") + frames; },
                     test.bytewise, 1500});
        // Succeeds in the faulty cases too, since the handshake itself is valid and the fault only
        // comes with the first frames.
        ASSERT_TRUE(ConnectTo(QStringLiteral("127.0.0.1"), server.Port()));
        if (!test.received.empty()) {
            // Waited for before the server closes, so that a good message ahead of a fault is
            // known to have been delivered.
            ASSERT_TRUE(WaitForRecords(TRequestMode::Recieve, test.received.size()));
        }
        server.Finish(); // it read what the client sent back, then closed
        ASSERT_TRUE(WaitUntil([&] { return !client->Connected(); }));
        const std::vector<TServerRequest> received = Records(TRequestMode::Recieve);
        ASSERT_EQ(received.size(), test.received.size());
        for (std::size_t i = 0; i < received.size(); ++i) {
            EXPECT_EQ(received[i].Data, test.received[i]);
        }
        // Complete now that the thread is joined. An empty list means the client sent nothing
        // back, as after a plain text message.
        const std::vector<TClientFrame> replies = DecodeClientFrames(server.Received());
        ASSERT_EQ(replies.size(), test.replies.size());
        for (std::size_t i = 0; i < replies.size(); ++i) {
            // A client has to mask its frames, control frames included.
            EXPECT_TRUE(replies[i].fin && replies[i].masked);
            EXPECT_EQ(replies[i].opcode, test.replies[i].first);
            EXPECT_EQ(replies[i].payload, test.replies[i].second);
        }
        // With an expected entry this returns as soon as it is there. Otherwise the condition
        // stays false and the full 2 s pass, giving an unwanted entry time to appear.
        WaitUntil([&] { return !test.logged.isEmpty() && !view.logs.isEmpty(); }, 2000);
        if (test.logged.isEmpty()) {
            EXPECT_TRUE(view.logs.isEmpty());
        } else {
            ASSERT_EQ(view.logs.size(), 1);
            // Only the start is compared; the entry may go on, for example with the close code.
            EXPECT_TRUE(view.logs[0].startsWith(test.logged)) << view.logs[0].toStdString();
        }
        // The reader says so after it let go of the connection.
        EXPECT_TRUE(WaitUntil([&] { return view.Summary().back() == kDisconnected; }));
        // Leaves the client disconnected before the next case connects it to another server.
        client->Disconnect();
    }
}

TEST_F(WebSocketScriptedTest, SendIsOneFinalMaskedTextFrame)
{
    TScriptedServer server;
    server.Play({[](const QByteArray& key) { return UpgradeResponse(key); }, false, 1500});
    ASSERT_TRUE(ConnectTo(QStringLiteral("127.0.0.1"), server.Port()));
    // More than 65535 bytes, so the client has to use the 64-bit length form and still send a
    // single frame.
    const QByteArray text(70000, 't');
    ASSERT_TRUE(client->SendText(text));
    // The size is given because the data starts with a zero byte, at which a C string would end.
    ASSERT_TRUE(client->SendBinary(QByteArray("\x00\x01", 2)));
    ASSERT_TRUE(WaitForRecords(TRequestMode::Send, 2));
    // Finish returns once the 1500 ms of reading are over, and only then does Received hold the
    // frames.
    server.Finish();
    const std::vector<TClientFrame> frames = DecodeClientFrames(server.Received());
    // Exactly two frames, so neither message was split.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0].fin && frames[0].masked);
    EXPECT_EQ(frames[0].opcode, 0x1);
    EXPECT_EQ(frames[0].payload, text);
    EXPECT_EQ(frames[1].opcode, 0x2);
    EXPECT_EQ(frames[1].payload, QByteArray("\x00\x01", 2));
}

TEST_F(WebSocketScriptedTest, StoppingDuringTheHandshakeDoesNotWaitForIt)
{
    TScriptedServer server;
    // A null reply keeps the handshake pending: the server only reads, for up to 8 s or until the
    // client closes.
    server.Play({nullptr, false, 8000});
    client->SetHost(QStringLiteral("127.0.0.1"));
    client->SetPort(server.Port());
    ASSERT_TRUE(client->Connect());
    // The connected line marks the moment when TCP is up and the client is waiting for an answer
    // that will not come, which is the state this test has to interrupt.
    ASSERT_TRUE(WaitUntil([&] { return view.CountTitled(QStringLiteral("CONNECTED")) == 1; }));
    client->Disconnect();
    // Checked right after the call, without a wait: Disconnect has to leave the client in this
    // state when it returns.
    EXPECT_EQ(client->State(), TWebSocketClient::TState::Disconnected);
    // A pause of 200 ms, so that an outcome reported late by the abandoned attempt would still be
    // caught.
    WaitUntil([] { return false; }, 200);
    EXPECT_TRUE(view.finished.empty()); // the attempt was given up, not failed
    EXPECT_EQ(view.CountTitled(QStringLiteral("ERROR")), 0);
    EXPECT_TRUE(view.logs.isEmpty());
}

TEST_F(WebSocketScriptedTest, ConnectFailuresAreReportedWithoutAConnectedLine)
{
    // A port nobody listens on: held, then given back.
    const quint16 closedPort = SocketTest::TPortHolder().Port();

    struct TCase {
        QString host;
        quint16 port;
        QString error;
    };
    // The system's own text for a refused connection is asked for, so the test does not depend on
    // its wording. The second host contains a line break, which would start a new header if it got
    // into the request; it has to be refused as a name.
    for (const TCase& test : {TCase{QStringLiteral("127.0.0.1"), closedPort, qt_error_string(ECONNREFUSED)},
                              TCase{QStringLiteral("bad host\r\nX: 1"), 80,
                                    QStringLiteral("\"bad host\r\nX: 1\" is not a host name or address.")}}) {
        view.logs.clear();
        const std::size_t before = view.Lines().size();
        EXPECT_FALSE(ConnectTo(test.host, test.port));
        // The error line stands alone: no TCP connection came about, so there is neither a
        // connected nor a disconnected line.
        EXPECT_EQ(view.Summary().mid(static_cast<qsizetype>(before)), QStringList({QStringLiteral("ERROR ") + test.error}));
        ASSERT_EQ(view.logs.size(), 1);
        // The wording differs from that of a failed upgrade, so the log tells which stage went
        // wrong.
        EXPECT_EQ(view.logs[0], QStringLiteral("Could not connect to server. Error: ") + test.error);
    }
}

TEST_F(WebSocketScriptedTest, PlainHttpServerAnswering200FailsTheUpgrade)
{
    LarkspanTest::TNginxPeer nginx;
    // The index page makes nginx answer the request for / with 200, a valid HTTP answer that does
    // not switch protocols.
    const QString error = nginx.Start({{QStringLiteral("index.html"), QByteArray("<p>hello</p>")}});
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // Taken apart because the client wants host and port separately.
    const QUrl url(nginx.Url(QStringLiteral("/")));
    EXPECT_FALSE(ConnectTo(url.host(), static_cast<quint16>(url.port())));
    ASSERT_EQ(view.logs.size(), 1);
    // The same text as for the scripted plain answer, here provoked by a real server.
    EXPECT_EQ(view.logs[0], QStringLiteral("Could not upgrade connection to socket. Error: Error while upgrading: \"200: OK\""));
}
