#include "HttpPeers.h"
#include "RecordingShell.h"

#include "http/CurlCommand.h"
#include "http/HeaderLines.h"
#include "http/HttpRequester.h"
#include "http/RequestEvents.h"

#include "Tamb/SystemThreads/HandOff.h"

#include "QStringPrinter.h"

#include <QFile>
#include <QTcpServer>

#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
// Wire bytes shown as text, line breaks escaped.
inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << QByteArray(bytes).replace("\r", "\\r").replace("\n", "\\n\n").toStdString() << '"';
}
QT_END_NAMESPACE

using namespace Larkspan;
using LarkspanTest::TEchoPeer;
using LarkspanTest::TNginxPeer;

namespace {

const QByteArray kAccept = QByteArray("Accept: ") + HeaderLines::kDefaultAccept + "\r\n";
const QByteArray kAgent = QByteArray("User-Agent: ") + HeaderLines::kDefaultUserAgent + "\r\n";

class TEvents final : public IRequestEvents {
public:
    void RequestLoaded() override { events.append(QStringLiteral("loaded")); }
    void RequestFailed(const QString& message) override { events.append(QStringLiteral("failed ") + message); }
    void RequestFinished() override
    {
        events.append(QStringLiteral("finished"));
        ++finished;
    }
    QStringList events;
    int finished = 0;
};

TEchoPeer* g_echo = nullptr;
TNginxPeer* g_nginx = nullptr;

class HttpRequesterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_echo = new TEchoPeer;
        g_nginx = new TNginxPeer;
        const QString echo = g_echo->Start();
        ASSERT_TRUE(echo.isEmpty()) << echo.toStdString();
        QByteArray large(5 * 1024 * 1024 + 17, '\0');
        for (qsizetype i = 0; i < large.size(); ++i) {
            large[i] = static_cast<char>((i * 7919) >> 3);
        }
        const QString nginx = g_nginx->Start({{"hello.txt", QByteArray(2000, 'h') + "Hello, world!\n"},
                                              {"large.bin", large}});
        ASSERT_TRUE(nginx.isEmpty()) << nginx.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete g_echo;
        delete g_nginx;
    }

    TRequestData Run(TRequestInput input)
    {
        const int before = m_events.finished;
        EXPECT_TRUE(m_requester.StartRequest(input));
        // Bounded: a request that hangs fails the test instead of the run.
        EXPECT_TRUE(Tamb::HandOff::WaitOnUiThread([&] { return m_events.finished > before; },
                                                  std::chrono::seconds(60)));
        return m_requester.CurrentRequest();
    }

    static TRequestInput Input(TWorkType work, const QString& url, const QStringList& headers = {},
                               const QString& body = {})
    {
        TRequestInput input;
        input.Work = work;
        input.Url = url;
        input.HeaderLines = headers;
        input.Body = body;
        return input;
    }

    static QByteArray HostLine() { return QByteArray("Host: 127.0.0.1:") + QByteArray::number(g_echo->Port()) + "\r\n"; }

    HttpTest::TRecordingShell m_shell;
    TEvents m_events;
    THttpRequester m_requester{m_shell, m_events};
};

TEST_F(HttpRequesterTest, EchoPeerReceivesExactlyTheHeadersAndBodyTheMethodCarries)
{
    struct Case {
        TWorkType work;
        const char* method;
        bool body;
    };
    const Case cases[] = {{TWorkType::Get, "GET", false},         {TWorkType::Post, "POST", true},
                          {TWorkType::Put, "PUT", true},          {TWorkType::Delete, "DELETE", false},
                          {TWorkType::Options, "OPTIONS", false}, {TWorkType::Trace, "TRACE", false},
                          {TWorkType::Patch, "PATCH", true}};
    const QString body = QStringLiteral("{\"a\": \"caf\u00e9\"}\r\nline 2");
    const QByteArray bodyBytes = "{\"a\": \"caf\xe9\"}\r\nline 2";
    for (const Case& c : cases) {
        const TRequestData result = Run(Input(c.work, g_echo->Url("/p/a%20b?x=1"),
                                              {"X-Custom:  spaced value ", "", "content-type:text/plain"}, body));
        QByteArray expected = QByteArray(c.method) + " /p/a%20b?x=1 HTTP/1.1\r\n" + HostLine()
                              + "Accept-Encoding: gzip, deflate\r\n" + kAccept + kAgent
                              + "X-Custom:  spaced value \r\ncontent-type:text/plain\r\n";
        if (c.body) {
            expected += "Content-Length: " + QByteArray::number(bodyBytes.size()) + "\r\n";
        }
        expected += "\r\n";
        if (c.body) {
            expected += bodyBytes;
        }
        EXPECT_EQ(result.Response, expected) << c.method;
        EXPECT_EQ(result.Status, "HTTP/1.1 200 OK");
        EXPECT_EQ(result.Work, c.work);
        EXPECT_EQ(result.Request, bodyBytes);
        // What was captured as sent is what arrived, without the request line.
        EXPECT_EQ(result.RequestHeaders, expected.mid(expected.indexOf("\r\n") + 2,
                                                      expected.indexOf("\r\n\r\n") - expected.indexOf("\r\n")));
        EXPECT_TRUE(result.ResponseHeaders.startsWith("Content-Type: application/octet-stream\r\nContent-Length: "));
    }
    EXPECT_EQ(m_requester.History().Count(), static_cast<int>(std::size(cases)));
    EXPECT_EQ(m_requester.History().Record(0).Work, TWorkType::Patch);
    EXPECT_EQ(m_requester.History().Record(6).Work, TWorkType::Get);
}

TEST_F(HttpRequesterTest, DefaultHeadersGoWhenNotAllowedOrOverridden)
{
    TRequestInput input = Input(TWorkType::Get, g_echo->Url("/"));
    input.Settings.AllowDefaultHeaders = false;
    input.Settings.EnableCompressor = false;
    EXPECT_EQ(Run(input).Response, "GET / HTTP/1.1\r\n" + HostLine() + "\r\n");

    input.Settings.AllowDefaultHeaders = true;
    input.HeaderLines = {"User-Agent: mine/1.0", "X-Accept: no"};
    EXPECT_EQ(Run(input).Response,
              "GET / HTTP/1.1\r\n" + HostLine() + kAccept + "User-Agent: mine/1.0\r\nX-Accept: no\r\n\r\n");

    // The prefix rule: an Accept-Language line counts as an Accept header.
    input.HeaderLines = {"Accept-Language: de", "Host: example.test"};
    EXPECT_EQ(Run(input).Response,
              "GET / HTTP/1.1\r\nHost: example.test\r\n" + kAgent + "Accept-Language: de\r\n\r\n");
}

TEST_F(HttpRequesterTest, HeadSendsNoBodyAndGetsNone)
{
    const TRequestData result = Run(Input(TWorkType::Head, g_echo->Url("/h"), {}, "ignored"));
    EXPECT_EQ(result.Status, "HTTP/1.1 200 OK");
    EXPECT_TRUE(result.Response.isEmpty());
    EXPECT_TRUE(result.RequestHeaders.startsWith(HostLine()));
}

TEST_F(HttpRequesterTest, NginxCompressionRedirectsCookiesAndErrorsAsAnswers)
{
    const QByteArray hello = QByteArray(2000, 'h') + "Hello, world!\n";
    TRequestInput input = Input(TWorkType::Get, g_nginx->Url("/hello.txt"));
    TRequestData result = Run(input);
    EXPECT_EQ(result.Response, hello);
    EXPECT_TRUE(result.ResponseHeaders.contains("Content-Encoding: gzip\r\n"));

    input.Settings.EnableCompressor = false;
    result = Run(input);
    EXPECT_EQ(result.Response, hello);
    EXPECT_FALSE(result.ResponseHeaders.contains("Content-Encoding"));
    EXPECT_FALSE(result.RequestHeaders.contains("Accept-Encoding"));

    input.Url = g_nginx->Url("/redirect");
    result = Run(input);
    EXPECT_EQ(result.Status, "HTTP/1.1 200 OK");
    EXPECT_EQ(result.Response, hello);
    input.Settings.HandleRedirects = false;
    result = Run(input);
    EXPECT_EQ(result.Status, "HTTP/1.1 302 Moved Temporarily");
    EXPECT_TRUE(result.ResponseHeaders.contains("Location: "));

    input.Url = g_nginx->Url("/cookie");
    Run(input);
    input.Url = g_nginx->Url("/cookie-echo");
    EXPECT_EQ(Run(input).Response, "cookie=session=abc123");
    input.Settings.AllowCookies = false;
    EXPECT_EQ(Run(input).Response, "cookie=");

    m_shell.Forget();
    input.Url = g_nginx->Url("/missing");
    result = Run(input);
    EXPECT_EQ(result.Status, "HTTP/1.1 404 Not Found");
    EXPECT_TRUE(result.Response.contains("404 Not Found"));
    EXPECT_EQ(m_shell.Statuses(), QStringList{"Loaded!"});
    EXPECT_EQ(m_shell.Logs(), QStringList{"[INFO] Request finalised."});

    input.Url = g_nginx->Url("/large.bin");
    result = Run(input);
    EXPECT_EQ(result.Response.size(), 5 * 1024 * 1024 + 17);
    EXPECT_EQ(static_cast<unsigned char>(result.Response[123457]), static_cast<unsigned char>((123457 * 7919) >> 3));
}

TEST_F(HttpRequesterTest, SelfSignedCertificateFailsUntilTheBoxAllowsIt)
{
    TRequestInput input = Input(TWorkType::Get, g_nginx->TlsUrl("/hello.txt"));
    TRequestData result = Run(input);
    EXPECT_TRUE(result.Status.startsWith("error: ")) << result.Status.toStdString();
    EXPECT_TRUE(result.Status.contains("\"Ignore TLS certificate errors\"")) << result.Status.toStdString();
    EXPECT_TRUE(result.Response.isEmpty());
    EXPECT_EQ(m_shell.Statuses(), QStringList{"Error!"});

    input.Settings.IgnoreTlsErrors = true;
    result = Run(input);
    EXPECT_EQ(result.Status, "HTTP/1.1 200 OK");
    EXPECT_TRUE(result.Response.endsWith("Hello, world!\n"));
}

TEST_F(HttpRequesterTest, FailuresTakeTheFailureStepOnce)
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    struct Case {
        TRequestInput input;
        QString statusStart;
    };
    TRequestInput timeout = Input(TWorkType::Get, g_echo->Url("/slow"));
    timeout.Settings.ReadTimeout = 300;
    const std::vector<Case> cases = {
        {Input(TWorkType::Get, QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)), "error: "},
        {Input(TWorkType::Get, QStringLiteral("http://no-such-host.invalid/")), "error: "},
        {timeout, "error: Read timed out."},
        {Input(TWorkType::Connect, g_echo->Url("/")), "error: invalid work type"},
        {Input(TWorkType::Unknown, g_echo->Url("/")), "error: invalid work type"},
    };
    for (const Case& c : cases) {
        m_shell.Forget();
        const TRequestData result = Run(c.input);
        EXPECT_TRUE(result.Status.startsWith(c.statusStart)) << result.Status.toStdString();
        const QStringList logs = m_shell.Logs();
        ASSERT_EQ(logs.size(), 2);
        EXPECT_TRUE(logs[0].startsWith("[ERROR] Failed request. Error: ")) << logs[0].toStdString();
        EXPECT_EQ(logs[1], "[INFO] Request finalised.");
        EXPECT_EQ(m_shell.Statuses(), QStringList{"Error!"});
    }
    EXPECT_EQ(m_requester.History().Count(), static_cast<int>(cases.size()));
}

// Resident memory at its peak so far, in bytes.
qint64 PeakResidentBytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
        }
    }
    return -1;
}

TEST_F(HttpRequesterTest, AnnouncedBodyThatNeverComesCostsNoMemory)
{
    const qint64 before = PeakResidentBytes();
    ASSERT_GT(before, 0);
    const TRequestData result = Run(Input(TWorkType::Get, g_echo->Url("/announce")));
    EXPECT_TRUE(result.Status.startsWith("error: ")) << result.Status.toStdString();
    EXPECT_EQ(result.Response, "0123456789");
    // A gigabyte was announced; far less than that may ever be resident.
    EXPECT_LT(PeakResidentBytes() - before, 256LL * 1024 * 1024);
}

TEST_F(HttpRequesterTest, CancelClosesTheConnectionAndOneRequestRunsAtATime)
{
    EXPECT_TRUE(m_requester.StartRequest(Input(TWorkType::Get, g_echo->Url("/slow"))));
    EXPECT_TRUE(m_requester.Busy());
    EXPECT_FALSE(m_requester.StartRequest(Input(TWorkType::Get, g_echo->Url("/other"))));
    m_requester.Cancel();
    ASSERT_TRUE(Tamb::HandOff::WaitOnUiThread([&] { return m_events.finished == 1; }, std::chrono::seconds(20)));
    EXPECT_FALSE(m_requester.Busy());
    EXPECT_EQ(m_requester.CurrentRequest().Status, "canceled");
    EXPECT_EQ(m_requester.CurrentRequest().URL, g_echo->Url("/slow"));
    EXPECT_EQ(m_requester.History().Count(), 1);
    EXPECT_TRUE(m_shell.Logs().value(0).startsWith("[ERROR] Failed request. Error: "));
    EXPECT_EQ(m_events.events.value(0).left(7), "failed ");
}

TEST_F(HttpRequesterTest, ManyRequestsCancelledAtEveryStage)
{
    // Bounded: 60 requests, each cancelled at a different point or not at all.
    for (int i = 0; i < 60; ++i) {
        const int before = m_events.finished;
        ASSERT_TRUE(m_requester.StartRequest(Input(TWorkType::Post, g_echo->Url(i % 3 == 0 ? "/slow" : "/fast"), {},
                                                   QString(i * 100, QLatin1Char('x')))));
        if (i % 3 != 2) {
            Tamb::HandOff::WaitOnUiThread([] { return false; }, std::chrono::milliseconds(i % 7));
            m_requester.Cancel();
        }
        ASSERT_TRUE(Tamb::HandOff::WaitOnUiThread([&] { return m_events.finished > before; }, std::chrono::seconds(30)));
        const QString status = m_requester.CurrentRequest().Status;
        EXPECT_TRUE(status == "canceled" || status == "HTTP/1.1 200 OK") << status.toStdString();
        if (i % 3 == 0) {
            EXPECT_EQ(status, "canceled");
        }
    }
    EXPECT_EQ(m_requester.History().Count(), 60);
    EXPECT_FALSE(m_requester.Busy());
}

TEST_F(HttpRequesterTest, CopiedCurlCommandSendsTheSameBytes)
{
    TRequestInput post = Input(TWorkType::Post, g_echo->Url("/form?a='1'"), {"X-Quote: it's \"so\"", "Empty:"},
                               QStringLiteral("{\"k\": 'v'}\r\nend"));
    TRequestInput bare = Input(TWorkType::Put, g_echo->Url("/put"), {"Accept-Encoding: identity"}, "x");
    bare.Settings.AllowDefaultHeaders = false;
    bare.Settings.EnableCompressor = false;
    const TRequestInput inputs[] = {Input(TWorkType::Get, g_echo->Url("/get")), post, bare,
                                    Input(TWorkType::Delete, g_echo->Url("/d"), {"User-Agent: mine"})};
    for (const TRequestInput& input : inputs) {
        const QByteArray fromTab = Run(input).Response;
        EXPECT_EQ(LarkspanTest::RunForOutput("/bin/sh", {"-c", CurlCommandLine(input)}), fromTab)
            << CurlCommandLine(input).toStdString();
    }
}

TEST(HttpRequesterShutdown, DestroyingWhileARequestRunsCancelsAndWaits)
{
    TEchoPeer echo;
    ASSERT_TRUE(echo.Start().isEmpty());
    HttpTest::TRecordingShell shell;
    TEvents events;
    for (int i = 0; i < 5; ++i) {
        auto requester = std::make_unique<THttpRequester>(shell, events);
        TRequestInput input;
        input.Url = echo.Url("/slow");
        ASSERT_TRUE(requester->StartRequest(input));
        requester.reset();
    }
    EXPECT_EQ(events.finished, 5);
}

} // namespace
