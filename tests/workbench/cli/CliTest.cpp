// larkspan as scripts use it: run as a subprocess against socat, ncat,
// nginx, the python peers and python3-websockets on loopback.

#include "CliProcess.h"
#include "HttpPeers.h"
#include "Peers.h"
#include "TestClient.h"
#include "WebSocketPeers.h"

#include "discovery/PortRanges.h"
#include "discovery/ScanExport.h"
#include "http/HeaderLines.h"
#include "projects/ProjectFile.h"
#include "sockets/PayloadText.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

using namespace CliTest;

namespace {

QString Text(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

// The peer's output once it ended (it is given `timeoutMs`).
QByteArray PeerOutput(const QString& program, const QStringList& arguments, const QByteArray& input,
                      int timeoutMs = 10000)
{
    QProcess peer;
    peer.start(program, arguments);
    if (!peer.waitForStarted(10000)) {
        return {};
    }
    peer.write(input);
    peer.closeWriteChannel();
    peer.waitForFinished(timeoutMs);
    return peer.readAllStandardOutput();
}

quint16 ListeningPort(TCli& cli)
{
    return static_cast<quint16>(cli.ReadEvent(QStringLiteral("listening")).value(QStringLiteral("port")).toInt());
}

} // namespace

TEST(CliProgram, LinksNoGuiLibraries)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(LARKSPAN_CLI)});
    ASSERT_TRUE(readelf.waitForFinished(30000));
    const QString needed = Text(readelf.readAllStandardOutput());
    ASSERT_TRUE(needed.contains(QStringLiteral("libQt6Core"))) << needed.toStdString();
    for (const char* library : {"libQt6Gui", "libQt6Widgets", "libQt6WebEngine", "libqscintilla", "libX11", "libGL"}) {
        EXPECT_FALSE(needed.contains(QLatin1String(library))) << library;
    }
}

TEST(CliProgram, VersionHelpAndExitCodesOfTheCommandLine)
{
    const TRun version = RunCli({QStringLiteral("--version")});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(Text(version.out).trimmed(), QStringLiteral("larkspan " LARKSPAN_VERSION));

    for (const char* command : {"tcp-server", "udp-server", "tcp-client", "udp-client", "ws", "http", "scan", "upnp", "run"}) {
        const TRun help = RunCli({QString::fromLatin1(command), QStringLiteral("--help")});
        EXPECT_EQ(help.code, 0) << command;
        EXPECT_TRUE(Text(help.out).startsWith(QStringLiteral("Usage: larkspan %1 ").arg(QLatin1String(command))))
            << Text(help.out).toStdString();
        EXPECT_TRUE(Text(help.out).contains(QStringLiteral("--json"))) << command;
    }
    EXPECT_EQ(RunCli({}).code, 2);
    EXPECT_EQ(RunCli({QStringLiteral("teleport")}).code, 2);
    const TRun unknown = RunCli({QStringLiteral("scan"), QStringLiteral("--frobnicate"), QStringLiteral("a"), QStringLiteral("1")});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_TRUE(Text(unknown.err).contains(QStringLiteral("Unknown option --frobnicate."))) << Text(unknown.err).toStdString();
    EXPECT_TRUE(unknown.out.isEmpty());
}

// Bad input is refused before anything is opened, with the tabs' own messages.
TEST(CliProgram, BadInputGivesTheToolsMessageAndExitTwo)
{
    QString hexError;
    ASSERT_FALSE(Larkspan::ParseHexBytes(QStringLiteral("4g"), hexError));
    const Larkspan::TFallible<Larkspan::TPortList> badPorts = Larkspan::ParsePortRanges(QStringLiteral("70000"));
    ASSERT_FALSE(badPorts);
    const Larkspan::TFallible<Larkspan::TPortList> reversed =
        Larkspan::ParsePortRanges(QStringLiteral("90-80"), Larkspan::TReversedRange::Refuse);
    ASSERT_FALSE(reversed);
    const QString headerError = Larkspan::HeaderLines::Validate({QStringLiteral("no colon here")});
    ASSERT_FALSE(headerError.isEmpty());

    const struct {
        QStringList arguments;
        QString message;
    } cases[] = {
        {{"tcp-server", "--reply-hex", "4g"}, hexError + " The default reply was not changed."},
        {{"udp-server", "--action", "dance"}, "Unknown --action \"dance\": use ignore, log, mirror or default."},
        {{"tcp-server", "--port", "70000"}, "--port must be a whole number from 0 to 65535."},
        {{"tcp-client", " ", "80"}, "A destination is required!"},
        {{"udp-client", "127.0.0.1", "80", "--send-hex", "4g"}, hexError + " Nothing was sent."},
        {{"tcp-client", "127.0.0.1", "0"}, "\"0\" is no port number (1-65535)."},
        {{"http", "http://[::1"}, "Invalid URL."},
        {{"http", ""}, "Request URL may not be empty."},
        {{"http", "-H", "no colon here", "http://127.0.0.1/"}, headerError},
        {{"scan", "127.0.0.1", "70000"}, badPorts.Message()},
        {{"scan", "127.0.0.1", "80", "--discovery", "--no-ping"},
         "Device discovery was enabled, but the device ping test was not. Please enable It first in order to use the "
         "discovery mode."},
        {{"scan", "127.0.0.1", ""},
         "Incorrect addresses/ports! If no ports were provided and you want to search for devices, enable \"Device "
         "Discovery\" mode."},
        {{"upnp", "add", "90-80"}, reversed.Message()},
        {{"ws", "http://127.0.0.1/"}, "\"http://127.0.0.1/\" is no ws:// address (ws://HOST[:PORT][/PATH])."},
        {{"http", "--config", "/nonexistent/config.ini", "http://127.0.0.1/"},
         "Cannot read settings file \"/nonexistent/config.ini\": no such file."},
    };
    for (const auto& [arguments, message] : cases) {
        const TRun run = RunCli(arguments);
        EXPECT_EQ(run.code, 2) << arguments.join(u' ').toStdString();
        EXPECT_EQ(Text(run.err).trimmed(), QStringLiteral("larkspan: ") + message) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << arguments.join(u' ').toStdString();
    }
}

TEST(CliTcpServer, MirrorsToNcatWritesJsonAndStopsPromptlyOnSigterm)
{
    TCli server;
    ASSERT_TRUE(server.Start({QStringLiteral("tcp-server"), QStringLiteral("--action"), QStringLiteral("mirror"),
                              QStringLiteral("--json"), QStringLiteral("--terminate-wait"), QStringLiteral("3000")}));
    const quint16 port = ListeningPort(server);
    ASSERT_NE(port, 0) << Text(server.Errors()).toStdString();

    const QByteArray echoed = PeerOutput(QStringLiteral("ncat"),
                                         {QStringLiteral("127.0.0.1"), QString::number(port), QStringLiteral("-i"),
                                          QStringLiteral("1")},
                                         "ping over tcp");
    EXPECT_EQ(echoed, QByteArray("ping over tcp"));

    // A client still connected does not hold the stop up beyond the terminate wait.
    SocketTest::TTestClient holder;
    ASSERT_TRUE(holder.Connect(QStringLiteral("::1"), port));
    ASSERT_TRUE(server.ReadEvent(QStringLiteral("console")).contains(QStringLiteral("text")));
    server.Signal(SIGTERM);
    ASSERT_TRUE(server.Finish(3000 + 5000));
    EXPECT_FALSE(server.Crashed());
    EXPECT_EQ(server.ExitCode(), 0);

    const QList<QJsonObject> events = JsonLines(server.Output());
    bool received = false;
    bool sent = false;
    bool stopped = false;
    for (const QJsonObject& event : events) {
        ASSERT_TRUE(event.value(QStringLiteral("kind")).isString()) << QJsonDocument(event).toJson().toStdString();
        ASSERT_TRUE(event.value(QStringLiteral("time")).isString());
        const QString kind = event.value(QStringLiteral("kind")).toString();
        if (kind == QStringLiteral("packet") && event.value(QStringLiteral("text")).toString() == QStringLiteral("ping over tcp")) {
            EXPECT_EQ(event.value(QStringLiteral("peer")).toString(), QStringLiteral("127.0.0.1"));
            EXPECT_EQ(event.value(QStringLiteral("size")).toInt(), 13);
            received |= event.value(QStringLiteral("direction")).toString() == QStringLiteral("received");
            sent |= event.value(QStringLiteral("direction")).toString() == QStringLiteral("sent");
        }
        stopped |= kind == QStringLiteral("stopped") && event.value(QStringLiteral("signal")).toInt() == SIGTERM;
    }
    EXPECT_TRUE(received);
    EXPECT_TRUE(sent);
    EXPECT_TRUE(stopped);
}

TEST(CliTcpServer, DefaultReplyToSocatAndTextConsoleLines)
{
    TCli server;
    const quint16 port = SocketTest::FreePort(false, false);
    ASSERT_TRUE(server.Start({QStringLiteral("tcp-server"), QStringLiteral("--port"), QString::number(port),
                              QStringLiteral("--action"), QStringLiteral("default"), QStringLiteral("--reply-hex"),
                              QStringLiteral("6f 6b 0d 0a")}));
    ASSERT_TRUE(server.ReadLine().endsWith(QByteArray("Starting server on port ") + QByteArray::number(port) + "..."));
    ASSERT_EQ(server.ReadLine(), QByteArray("Listening on port ") + QByteArray::number(port) + " (IPv4 and IPv6)");

    const QByteArray answer = PeerOutput(QStringLiteral("socat"),
                                         {QStringLiteral("-t"), QStringLiteral("1"), QStringLiteral("-"),
                                          QStringLiteral("TCP:127.0.0.1:%1").arg(port)},
                                         "anything");
    EXPECT_EQ(answer, QByteArray("ok\r\n"));
    server.Signal(SIGINT);
    ASSERT_TRUE(server.Finish());
    EXPECT_EQ(server.ExitCode(), 0);
    const QString out = Text(server.Output());
    EXPECT_TRUE(out.contains(QStringLiteral("REPLY Used default reply."))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("INCOMING CONNECTION  from \"127.0.0.1\"(IPv4) on port"))) << out.toStdString();
}

TEST(CliTcpServer, PortInUseFailsWithExitOne)
{
    SocketTest::TPortHolder holder;
    const TRun run = RunCli({QStringLiteral("tcp-server"), QStringLiteral("--port"), QString::number(holder.Port())});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(Text(run.err).contains(QStringLiteral("Could not start TCP server. Error:"))) << Text(run.err).toStdString();
}

TEST(CliUdpServer, MirrorsToSocatAndStopsOnSigint)
{
    TCli server;
    ASSERT_TRUE(server.Start({QStringLiteral("udp-server"), QStringLiteral("--action"), QStringLiteral("mirror"),
                              QStringLiteral("--json")}));
    const quint16 port = ListeningPort(server);
    ASSERT_NE(port, 0) << Text(server.Errors()).toStdString();
    const QByteArray echoed = PeerOutput(QStringLiteral("socat"),
                                         {QStringLiteral("-t"), QStringLiteral("1"), QStringLiteral("-"),
                                          QStringLiteral("UDP:127.0.0.1:%1").arg(port)},
                                         "datagram");
    EXPECT_EQ(echoed, QByteArray("datagram"));
    server.Signal(SIGINT);
    ASSERT_TRUE(server.Finish());
    EXPECT_EQ(server.ExitCode(), 0);
    bool received = false;
    for (const QJsonObject& event : JsonLines(server.Output())) {
        received |= event.value(QStringLiteral("kind")).toString() == QStringLiteral("packet")
            && event.value(QStringLiteral("direction")).toString() == QStringLiteral("received")
            && event.value(QStringLiteral("text")).toString() == QStringLiteral("datagram");
    }
    EXPECT_TRUE(received);
}

TEST(CliClients, TcpClientPrintsWhatSocatAnswersAndEndsWhenItCloses)
{
    const quint16 port = SocketTest::FreePort(false, false);
    SocketTest::TPeerProcess peer(QStringLiteral("socat"),
                                  {QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port),
                                   QStringLiteral("SYSTEM:read line; echo got-$line")});
    ASSERT_TRUE(SocketTest::TPeerProcess::WaitListening(QStringLiteral("127.0.0.1"), port));
    // WaitListening's probe used up socat's one connection: start it again.
    peer.Kill();
    SocketTest::TPeerProcess again(QStringLiteral("socat"),
                                   {QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port),
                                    QStringLiteral("SYSTEM:read line; echo got-$line")});
    QElapsedTimer timer;
    timer.start();
    TRun run;
    do {
        run = RunCli({QStringLiteral("tcp-client"), QStringLiteral("127.0.0.1"), QString::number(port),
                   QStringLiteral("--send-hex"), QStringLiteral("68 69 0a"), QStringLiteral("--wait"), QStringLiteral("0")});
    } while (run.code == 1 && timer.elapsed() < 10000);
    EXPECT_EQ(run.code, 0) << Text(run.err).toStdString();
    EXPECT_EQ(run.out, QByteArray("got-hi\n"));
    EXPECT_TRUE(Text(run.err).contains(QStringLiteral("CONNECTED to server successfully."))) << Text(run.err).toStdString();
}

TEST(CliClients, RefusedConnectionExitsOne)
{
    const quint16 port = SocketTest::FreePort(false, false);
    const TRun run = RunCli({QStringLiteral("tcp-client"), QStringLiteral("127.0.0.1"), QString::number(port),
                          QStringLiteral("--send"), QStringLiteral("x")});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(Text(run.err).contains(QStringLiteral("Could not connect to server. Error:"))) << Text(run.err).toStdString();
}

TEST(CliClients, UdpClientGetsSocatsEchoAsJson)
{
    const quint16 port = SocketTest::FreePort(false, true);
    SocketTest::TPeerProcess peer(QStringLiteral("socat"),
                                  {QStringLiteral("UDP-RECVFROM:%1,bind=127.0.0.1,fork").arg(port), QStringLiteral("EXEC:cat")});
    ASSERT_TRUE(peer.Started());
    QList<QJsonObject> events;
    QElapsedTimer timer;
    timer.start();
    bool answered = false;
    // socat may not be bound yet at the first try.
    while (!answered && timer.elapsed() < 10000) {
        const TRun run = RunCli({QStringLiteral("udp-client"), QStringLiteral("127.0.0.1"), QString::number(port),
                              QStringLiteral("--send"), QStringLiteral("hello udp"), QStringLiteral("--wait"),
                              QStringLiteral("500"), QStringLiteral("--json")});
        ASSERT_EQ(run.code, 0) << Text(run.err).toStdString();
        for (const QJsonObject& event : JsonLines(run.out)) {
            answered |= event.value(QStringLiteral("kind")).toString() == QStringLiteral("packet")
                && event.value(QStringLiteral("direction")).toString() == QStringLiteral("received")
                && event.value(QStringLiteral("text")).toString() == QStringLiteral("hello udp");
        }
    }
    EXPECT_TRUE(answered);
}

TEST(CliWebSocket, SendsMessagesAndPrintsTheEchoesOneALine)
{
    WebSocketTest::TEchoServer peer;
    const QString error = peer.Start(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const TRun run = RunCli({QStringLiteral("ws"), QStringLiteral("ws://127.0.0.1:%1/").arg(peer.Port()), QStringLiteral("--send"),
                          QStringLiteral("hello"), QStringLiteral("--send"), QStringLiteral("world"),
                          QStringLiteral("--send-hex"), QStringLiteral("00ff"), QStringLiteral("--wait"), QStringLiteral("1500"),
                          QStringLiteral("--json")});
    EXPECT_EQ(run.code, 0) << Text(run.err).toStdString();
    QStringList received;
    for (const QJsonObject& event : JsonLines(run.out)) {
        if (event.value(QStringLiteral("direction")).toString() == QStringLiteral("received")) {
            received.append(event.contains(QStringLiteral("text")) ? event.value(QStringLiteral("text")).toString()
                                                                   : QStringLiteral("hex:") + event.value(QStringLiteral("hex")).toString());
        }
    }
    EXPECT_EQ(received, (QStringList{QStringLiteral("hello"), QStringLiteral("world"), QStringLiteral("hex:00ff")}));

    const TRun refused = RunCli({QStringLiteral("ws"), QStringLiteral("ws://127.0.0.1:%1/").arg(SocketTest::FreePort(false, false))});
    EXPECT_EQ(refused.code, 1);
}

TEST(CliHttp, BodyTimingsTlsAndFailures)
{
    LarkspanTest::TEchoPeer echo;
    const QString started = echo.Start();
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();

    const TRun get = RunCli({QStringLiteral("http"), echo.Url(QStringLiteral("/path?q=1"))});
    EXPECT_EQ(get.code, 0) << Text(get.err).toStdString();
    EXPECT_TRUE(get.out.startsWith("GET /path?q=1 HTTP/1.1\r\n")) << get.out.toStdString();

    const TRun post = RunCli({QStringLiteral("http"), QStringLiteral("-H"), QStringLiteral("X-Test: yes"), QStringLiteral("-d"),
                           QStringLiteral("a=1&b=2"), QStringLiteral("--json"), echo.Url()});
    EXPECT_EQ(post.code, 0) << Text(post.err).toStdString();
    const QList<QJsonObject> events = JsonLines(post.out);
    ASSERT_EQ(events.size(), 1) << post.out.toStdString();
    const QJsonObject response = events.first();
    EXPECT_EQ(response.value(QStringLiteral("kind")).toString(), QStringLiteral("response"));
    EXPECT_EQ(response.value(QStringLiteral("status")).toInt(), 200);
    EXPECT_EQ(response.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    const QString body = response.value(QStringLiteral("text")).toString();
    EXPECT_TRUE(body.startsWith(QStringLiteral("POST / HTTP/1.1\r\n"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("\r\nX-Test: yes\r\n"))) << body.toStdString();
    EXPECT_TRUE(body.endsWith(QStringLiteral("\r\n\r\na=1&b=2"))) << body.toStdString();
    const QJsonObject timings = response.value(QStringLiteral("timings")).toObject();
    for (const char* phase : {"name_lookup_ms", "connect_ms", "first_byte_ms", "total_ms"}) {
        EXPECT_TRUE(timings.value(QLatin1String(phase)).isDouble()) << phase;
    }
    EXPECT_TRUE(timings.value(QStringLiteral("tls_handshake_ms")).isNull() || timings.value(QStringLiteral("tls_handshake_ms")).toDouble() <= 0);
    EXPECT_TRUE(response.value(QStringLiteral("request_headers")).toArray().contains(QStringLiteral("X-Test: yes")));

    LarkspanTest::TNginxPeer nginx;
    const QString nginxStarted = nginx.Start({{QStringLiteral("page.txt"), QByteArray("over tls\n")}});
    ASSERT_TRUE(nginxStarted.isEmpty()) << nginxStarted.toStdString();
    const TRun refusedTls = RunCli({QStringLiteral("http"), nginx.TlsUrl(QStringLiteral("/page.txt"))});
    EXPECT_EQ(refusedTls.code, 1);
    EXPECT_TRUE(Text(refusedTls.err).startsWith(QStringLiteral("larkspan: Failed request. Error: "))) << Text(refusedTls.err).toStdString();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("body.txt"));
    const TRun insecure = RunCli({QStringLiteral("http"), QStringLiteral("--insecure"), QStringLiteral("-o"), file,
                               nginx.TlsUrl(QStringLiteral("/page.txt"))});
    EXPECT_EQ(insecure.code, 0) << Text(insecure.err).toStdString();
    EXPECT_TRUE(insecure.out.isEmpty());
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("over tls\n"));

    const TRun refused = RunCli({QStringLiteral("http"), QStringLiteral("http://127.0.0.1:%1/").arg(SocketTest::FreePort(false, false))});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.out.isEmpty());
}

TEST(CliScan, RowsAsTextJsonAndTheTabsCsvWithExitCodes)
{
    const quint16 first = SocketTest::FreePort(false, false);
    const quint16 second = SocketTest::FreePort(false, false);
    SocketTest::TPeerProcess one(QStringLiteral("ncat"), {QStringLiteral("-lk"), QStringLiteral("127.0.0.1"), QString::number(first)});
    SocketTest::TPeerProcess two(QStringLiteral("ncat"), {QStringLiteral("-lk"), QStringLiteral("127.0.0.1"), QString::number(second)});
    ASSERT_TRUE(SocketTest::TPeerProcess::WaitListening(QStringLiteral("127.0.0.1"), first));
    ASSERT_TRUE(SocketTest::TPeerProcess::WaitListening(QStringLiteral("127.0.0.1"), second));
    quint16 closed = SocketTest::FreePort(false, false);
    const QString ports = QStringLiteral("%1,%2,%3").arg(first).arg(second).arg(closed);

    const TRun text = RunCli({QStringLiteral("scan"), QStringLiteral("127.0.0.1"), ports, QStringLiteral("--no-ping")});
    EXPECT_EQ(text.code, 0) << Text(text.err).toStdString();
    QStringList openPorts;
    for (const QString& line : Text(text.out).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList cells = line.split(u'\t');
        ASSERT_GE(cells.size(), 3) << line.toStdString();
        EXPECT_EQ(cells[0], QStringLiteral("127.0.0.1"));
        EXPECT_EQ(cells[2], QStringLiteral("TCP"));
        openPorts.append(cells[1]);
    }
    openPorts.sort();
    QStringList expected{QString::number(first), QString::number(second)};
    expected.sort();
    EXPECT_EQ(openPorts, expected);

    const TRun csv = RunCli({QStringLiteral("scan"), QStringLiteral("127.0.0.1"), ports, QStringLiteral("--no-ping"), QStringLiteral("--csv")});
    EXPECT_EQ(csv.code, 0);
    EXPECT_TRUE(csv.out.startsWith(Larkspan::ScanResultsCsv({}))) << csv.out.toStdString();
    EXPECT_EQ(csv.out.count("\r\n"), 3) << csv.out.toStdString();
    EXPECT_TRUE(csv.out.contains(QByteArray("127.0.0.1,,,,") + QByteArray::number(first) + ",TCP,"));

    const TRun json = RunCli({QStringLiteral("scan"), QStringLiteral("127.0.0.1"), ports, QStringLiteral("--no-ping"),
                           QStringLiteral("--closed"), QStringLiteral("--json")});
    EXPECT_EQ(json.code, 0);
    QMap<QString, QString> states;
    for (const QJsonObject& row : JsonLines(json.out)) {
        EXPECT_EQ(row.value(QStringLiteral("kind")).toString(), QStringLiteral("row"));
        states.insert(row.value(QStringLiteral("Port")).toString(), row.value(QStringLiteral("State")).toString());
    }
    EXPECT_EQ(states.value(QString::number(first)), QStringLiteral("open"));
    EXPECT_EQ(states.value(QString::number(closed)), QStringLiteral("closed"));

    const TRun none = RunCli({QStringLiteral("scan"), QStringLiteral("127.0.0.1"), QString::number(closed), QStringLiteral("--no-ping")});
    EXPECT_EQ(none.code, 1);
    EXPECT_TRUE(none.out.isEmpty()) << none.out.toStdString();
}

TEST(CliRun, StartsTheProjectsServersAndMapperUntilSigterm)
{
    // The mapper's destination: socat echoing what the TCP server redirects.
    const quint16 echoPort = SocketTest::FreePort(false, false);
    SocketTest::TPeerProcess echo(QStringLiteral("socat"),
                                  {QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork").arg(echoPort),
                                   QStringLiteral("PIPE")});
    ASSERT_TRUE(SocketTest::TPeerProcess::WaitListening(QStringLiteral("127.0.0.1"), echoPort));

    Larkspan::TProjectData project;
    project.TcpServer.DefaultAction = static_cast<int>(Larkspan::TDataAction::RedirectMapper);
    project.TcpServer.MapperHost = QStringLiteral("127.0.0.1");
    project.TcpServer.MapperPort = echoPort;
    project.UdpServer.DefaultAction = static_cast<int>(Larkspan::TDataAction::ReplyMirror);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("project.ini"));
    QString error;
    ASSERT_TRUE(Larkspan::ProjectFile::Save(file, project, &error)) << error.toStdString();

    TCli run;
    ASSERT_TRUE(run.Start({QStringLiteral("run"), file, QStringLiteral("--json")}));
    QMap<QString, quint16> ports;
    for (int i = 0; i < 2; ++i) {
        const QJsonObject listening = run.ReadEvent(QStringLiteral("listening"));
        ports.insert(listening.value(QStringLiteral("tool")).toString(),
                     static_cast<quint16>(listening.value(QStringLiteral("port")).toInt()));
    }
    ASSERT_NE(ports.value(QStringLiteral("tcp-server")), 0) << Text(run.Errors()).toStdString();
    ASSERT_NE(ports.value(QStringLiteral("udp-server")), 0);

    // Through the TCP server to the mapper, back from socat to every client.
    SocketTest::TTestClient client;
    ASSERT_TRUE(client.Connect(QStringLiteral("127.0.0.1"), ports.value(QStringLiteral("tcp-server"))));
    ASSERT_TRUE(client.Send("through the mapper"));
    const QByteArray relayed = client.Receive(18);
    const QByteArray mirrored = PeerOutput(QStringLiteral("socat"),
                                           {QStringLiteral("-t"), QStringLiteral("1"), QStringLiteral("-"),
                                            QStringLiteral("UDP:127.0.0.1:%1").arg(ports.value(QStringLiteral("udp-server")))},
                                           "udp datagram");
    EXPECT_EQ(mirrored, QByteArray("udp datagram"));

    run.Signal(SIGTERM);
    ASSERT_TRUE(run.Finish(15000));
    EXPECT_EQ(run.ExitCode(), 0);
    const QByteArray out = run.Output();
    EXPECT_EQ(relayed, QByteArray("through the mapper")) << out.toStdString() << run.Errors().toStdString();
    bool redirected = false;
    for (const QJsonObject& event : JsonLines(out)) {
        redirected |= event.value(QStringLiteral("tool")).toString() == QStringLiteral("tcp-server")
            && event.value(QStringLiteral("title")).toString() == QStringLiteral("REDIRECT");
    }
    EXPECT_TRUE(redirected);
}

TEST(CliRun, RefusesWhatIsNoProjectOrNoToolWithExitTwo)
{
    QTemporaryDir dir;
    const QString binary = dir.filePath(QStringLiteral("binary.ini"));
    {
        QFile file(binary);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[Last session]\n\0\0\0garbage", 25));
    }
    const QString plain = dir.filePath(QStringLiteral("plain.ini"));
    ASSERT_TRUE(Larkspan::ProjectFile::Save(plain, Larkspan::TProjectData{}));
    QString refusal;
    try {
        Larkspan::ProjectFile::ReadFile(binary);
    } catch (const Larkspan::EProjectRefused& refused) {
        refusal = refused.Message();
    }
    ASSERT_FALSE(refusal.isEmpty());

    const struct {
        QStringList arguments;
        QString message;
    } cases[] = {
        {{"run", dir.filePath(QStringLiteral("missing.ini"))},
         QStringLiteral("Cannot read project \"%1\": no such file.").arg(dir.filePath(QStringLiteral("missing.ini")))},
        {{"run", binary}, refusal},
        {{"run", plain, "--tool", "tcp-mapper"}, "tcp-mapper relays for tcp-server: run both."},
        {{"run", plain, "--tool", "tcp-server,web-server"},
         "Unknown tool \"web-server\": use tcp-server, udp-server, tcp-mapper, udp-mapper."},
    };
    for (const auto& [arguments, message] : cases) {
        const TRun run = RunCli(arguments);
        EXPECT_EQ(run.code, 2) << arguments.join(u' ').toStdString();
        EXPECT_EQ(Text(run.err).trimmed(), QStringLiteral("larkspan: ") + message) << Text(run.err).toStdString();
    }
}
