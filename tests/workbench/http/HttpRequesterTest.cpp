/*
 * Drives the HTTP requester against two local servers, an echo peer that answers with the bytes it
 * received and an nginx peer that serves files, and compares what went over the wire byte for
 * byte. Most tests build a request with Input, pass it to Run, which starts it and waits for the
 * finish callback, and then read the returned record, the history and the shell's log. Both peers
 * are started once for the suite, while the shell, event recorder and requester are new for each
 * fixture test. The curl tests add a second sender, the real curl program, whose bytes have to
 * match those of the requester.
 */
#include "HttpPeers.h"
#include "RecordingShell.h"

#include "http/CurlCommand.h"
#include "http/HeaderLines.h"
#include "http/HttpRequester.h"
#include "http/RequestEvents.h"

#include "Tamb/SystemThreads/HandOff.h"

#include "QStringPrinter.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to live in the
// namespace of QByteArray. The Qt macros open that namespace when Qt was built with one and expand
// to nothing otherwise.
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

// Whole header lines with their line ends, so that an expected request can be put together by
// plain concatenation.
const QByteArray kAccept = QByteArray("Accept: ") + HeaderLines::kDefaultAccept + "\r\n";
const QByteArray kAgent = QByteArray("User-Agent: ") + HeaderLines::kDefaultUserAgent + "\r\n";

// Records the callbacks in the order they come. Nothing here is locked, so it relies on the
// callbacks arriving on the thread that waits for them.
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
    // Counts finished requests. Waits compare it with an earlier value, because the text list
    // alone does not tell one request's end from the next.
    int finished = 0;
};

TEchoPeer* g_echo = nullptr;
TNginxPeer* g_nginx = nullptr;

class HttpRequesterTest : public ::testing::Test {
protected:
    // The peers are created before the assertions, so a failed start still leaves valid pointers
    // for TearDownTestSuite to delete. Start returns an empty string on success and the reason
    // otherwise.
    static void SetUpTestSuite()
    {
        g_echo = new TEchoPeer;
        g_nginx = new TNginxPeer;
        const QString echo = g_echo->Start();
        ASSERT_TRUE(echo.isEmpty()) << echo.toStdString();
        // The odd 17 bytes keep the size off any block boundary, so a lost or padded last block
        // changes the length.
        QByteArray large(5 * 1024 * 1024 + 17, '\0');
        for (qsizetype i = 0; i < large.size(); ++i) {
            // Each byte is the low eight bits of a value derived from its position: index 1 gives
            // 7919 >> 3 = 989, stored as 221. A shifted or repeated block therefore shows up in a
            // sampled byte. The index is a qsizetype because the product reaches about 41 billion,
            // too much for 32 bits.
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
        // Taken before the start, so that a request which finishes very quickly still counts as
        // newer than this value.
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

    // Built on demand, since the port is known only once the echo peer has started.
    static QByteArray HostLine() { return QByteArray("Host: 127.0.0.1:") + QByteArray::number(g_echo->Port()) + "\r\n"; }

    HttpTest::TRecordingShell m_shell;
    TEvents m_events;
    // Declared last because it holds on to the shell and the events: members are destroyed in
    // reverse order, so the requester goes first while both can still take its final callbacks.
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
    // Text goes out in the system's code page, UTF-8 here.
    const QString body = QStringLiteral("{\"a\": \"na\u00efve \u65e5\u672c\"}\r\nline 2");
    // The same text as UTF-8: 25 UTF-16 units become 30 bytes, as the accented letter takes two
    // and the two ideographs three each. Content-Length has to be 30, the count of bytes and not
    // of characters.
    const QByteArray bodyBytes = "{\"a\": \"na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac\"}\r\nline 2";
    for (const Case& c : cases) {
        // The empty entry must vanish, as an empty line on the wire would end the header block
        // early. The other two lines go out as typed, with the double space, the trailing space
        // and the missing space after the colon.
        const TRequestData result = Run(Input(c.work, g_echo->Url("/p/a%20b?x=1"),
                                              {"X-Custom:  spaced caf\u00e9 ", "", "content-type:text/plain"}, body));
        QByteArray expected = QByteArray(c.method) + " /p/a%20b?x=1 HTTP/1.1\r\n" + HostLine()
                              + "Accept-Encoding: gzip, deflate\r\n" + kAccept + kAgent
                              + "X-Custom:  spaced caf\xc3\xa9 \r\ncontent-type:text/plain\r\n";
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
        // The record keeps the body that was entered even for methods that do not send it.
        EXPECT_EQ(result.Request, bodyBytes);
        // What was captured as sent is what arrived, without the request line.
        EXPECT_EQ(result.RequestHeaders, expected.mid(expected.indexOf("\r\n") + 2,
                                                      expected.indexOf("\r\n\r\n") - expected.indexOf("\r\n")));
        EXPECT_TRUE(result.ResponseHeaders.startsWith("Content-Type: application/octet-stream\r\nContent-Length: "));
    }
    EXPECT_EQ(m_requester.History().Count(), static_cast<int>(std::size(cases)));
    // The history puts the newest request first: Patch, sent last, is record 0 and Get, sent
    // first, is record 6.
    EXPECT_EQ(m_requester.History().Record(0).Work, TWorkType::Patch);
    EXPECT_EQ(m_requester.History().Record(6).Work, TWorkType::Get);
}

TEST_F(HttpRequesterTest, DefaultHeadersGoWhenNotAllowedOrOverridden)
{
    TRequestInput input = Input(TWorkType::Get, g_echo->Url("/"));
    // With both switches off, Host is the one line left that the client adds by itself.
    input.Settings.AllowDefaultHeaders = false;
    input.Settings.EnableCompressor = false;
    EXPECT_EQ(Run(input).Response, "GET / HTTP/1.1\r\n" + HostLine() + "\r\n");

    input.Settings.AllowDefaultHeaders = true;
    // The compressor is still off from the step above, so no Accept-Encoding line is expected here
    // or below. The given User-Agent replaces the default one, whereas X-Accept merely ends in a
    // default's name and leaves Accept in place.
    input.HeaderLines = {"User-Agent: mine/1.0", "X-Accept: no"};
    EXPECT_EQ(Run(input).Response,
              "GET / HTTP/1.1\r\n" + HostLine() + kAccept + "User-Agent: mine/1.0\r\nX-Accept: no\r\n\r\n");

    // Only a whole name replaces a default: Accept-Language leaves Accept alone.
    input.HeaderLines = {"Accept-Language: de", "Host: example.test", "X-B3-TraceId: 7"};
    EXPECT_EQ(Run(input).Response, "GET / HTTP/1.1\r\nHost: example.test\r\n" + kAccept + kAgent
                                       + "Accept-Language: de\r\nX-B3-TraceId: 7\r\n\r\n");
}

TEST_F(HttpRequesterTest, HeadSendsNoBodyAndGetsNone)
{
    // The body is given on purpose and has to be dropped. The echo peer's answer to HEAD carries
    // headers alone, so the sent request is checked through the captured headers.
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
    // The body arrives decompressed, but the response headers are kept as the server sent them,
    // including Content-Encoding.
    EXPECT_EQ(result.Response, hello);
    EXPECT_TRUE(result.ResponseHeaders.contains("Content-Encoding: gzip\r\n"));

    input.Settings.EnableCompressor = false;
    result = Run(input);
    EXPECT_EQ(result.Response, hello);
    EXPECT_FALSE(result.ResponseHeaders.contains("Content-Encoding"));
    EXPECT_FALSE(result.RequestHeaders.contains("Accept-Encoding"));

    input.Url = g_nginx->Url("/redirect");
    // When redirects are followed, the record describes the final answer. With the switch off, the
    // 302 itself becomes the result, with its Location header.
    result = Run(input);
    EXPECT_EQ(result.Status, "HTTP/1.1 200 OK");
    EXPECT_EQ(result.Response, hello);
    input.Settings.HandleRedirects = false;
    result = Run(input);
    EXPECT_EQ(result.Status, "HTTP/1.1 302 Moved Temporarily");
    EXPECT_TRUE(result.ResponseHeaders.contains("Location: "));

    input.Url = g_nginx->Url("/cookie");
    // This response sets the cookie, which the requester keeps between runs. Switching cookies off
    // afterwards keeps the stored one from being sent, so the echo shows an empty value.
    Run(input);
    input.Url = g_nginx->Url("/cookie-echo");
    EXPECT_EQ(Run(input).Response, "cookie=session=abc123");
    input.Settings.AllowCookies = false;
    EXPECT_EQ(Run(input).Response, "cookie=");

    // Clears what the earlier runs recorded, so the checks below see this request alone. A 404 is
    // an answer from the server and is reported as loaded, not as a failure.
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
    // Recomputes the pattern from SetUpTestSuite at one index: 123457 * 7919 is 977655983, shifted
    // by three it is 122206997, and its low byte is 21. The product still fits a 32-bit int.
    EXPECT_EQ(static_cast<unsigned char>(result.Response[123457]), static_cast<unsigned char>((123457 * 7919) >> 3));
}

TEST_F(HttpRequesterTest, SelfSignedCertificateFailsUntilTheBoxAllowsIt)
{
    TRequestInput input = Input(TWorkType::Get, g_nginx->TlsUrl("/hello.txt"));
    TRequestData result = Run(input);
    EXPECT_TRUE(result.Status.startsWith("error: ")) << result.Status.toStdString();
    // The error text has to name the setting, word for word as its check box shows it, so the user
    // can find it.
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
        // Listening on port 0 makes the system pick a free port. The probe is destroyed at the end
        // of the block, which closes the port again, so a connection to it is refused.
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
    // These cover a refused connection, a name that cannot resolve because .invalid is reserved, a
    // read timeout, and two work types that cannot be sent. The last two are still accepted by
    // StartRequest and fail through the same callbacks as a network error.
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
        // An assertion that ends the test, because the lines below index both entries. Exactly two
        // entries also show that the failure was logged once.
        ASSERT_EQ(logs.size(), 2);
        EXPECT_TRUE(logs[0].startsWith("[ERROR] Failed request. Error: ")) << logs[0].toStdString();
        EXPECT_EQ(logs[1], "[INFO] Request finalised.");
        EXPECT_EQ(m_shell.Statuses(), QStringList{"Error!"});
    }
    EXPECT_EQ(m_requester.History().Count(), static_cast<int>(cases.size()));
}

TEST_F(HttpRequesterTest, AnnouncedBodyThatNeverComesCostsNoMemory)
{
    // Four gigabytes announced, ten bytes sent.
    const TRequestData result = Run(Input(TWorkType::Get, g_echo->Url("/announce")));
    EXPECT_TRUE(result.Status.startsWith("error: ")) << result.Status.toStdString();
    EXPECT_EQ(result.Response, "0123456789");
    // The buffer has to grow with the data received and not with the announced length, which the
    // server chooses freely. The ten bytes that did arrive are kept although the request counts as
    // failed.
    EXPECT_LE(result.Response.capacity(), 1024 * 1024);
}

TEST_F(HttpRequesterTest, ResponsesStopAtTheSizeLimitKeepingWhatArrived)
{
    // The second path sends compressed data, so the limit has to count decompressed bytes: the
    // stored body ends at exactly 3 * 1024 * 1024 = 3145728. The capacity check adds that growing
    // the buffer does not overshoot the limit.
    for (const char* path : {"/endless", "/gzip-bomb"}) {
        TRequestInput input = Input(TWorkType::Get, g_echo->Url(path));
        input.Settings.MaxResponseMB = 3;
        m_shell.Forget();
        const TRequestData result = Run(input);
        EXPECT_EQ(result.Status, "error: Response larger than 3 MB") << path;
        EXPECT_EQ(result.Response.size(), 3 * 1024 * 1024) << path;
        EXPECT_LE(result.Response.capacity(), 3 * 1024 * 1024) << path;
        EXPECT_EQ(m_shell.Logs().value(0), "[ERROR] Failed request. Error: Response larger than 3 MB");
        // The shown request keeps the part that arrived; the history does not hold it as well.
        EXPECT_EQ(m_requester.History().Record(0).Status, result.Status);
        EXPECT_TRUE(m_requester.History().Record(0).Response.isEmpty());
    }
    // Within the limit, the history keeps the body too.
    const TRequestData small = Run(Input(TWorkType::Get, g_echo->Url("/fits")));
    EXPECT_EQ(m_requester.History().Record(0).Response, small.Response);
}

TEST_F(HttpRequesterTest, RunningOutOfMemoryEndsTheTransferNotTheProgram)
{
    // In a child process with little address space left, an endless body
    // must fail the request and leave the program running.
    const QByteArray url = g_echo->Url("/endless").toLatin1();
    // The death test runs its block in a child process, so the lowered address-space limit does
    // not touch the other tests. The child allows itself 300 MB above its present use and raises
    // the response limit to 4096 MB, so memory runs out before the size limit is reached. It
    // leaves through _Exit with 0 if the client reported the expected error, and the same text
    // must appear on stderr.
    EXPECT_EXIT(
        {
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            QFile status(QStringLiteral("/proc/self/status"));
            qint64 used = 0;
            if (status.open(QIODevice::ReadOnly)) {
                for (const QByteArray& line : status.readAll().split('\n')) {
                    if (line.startsWith("VmSize:")) {
                        // The line reads like "VmSize:   123456 kB": cutting the seven characters
                        // of the label and trimming leaves the number first, and the factor 1024
                        // turns it into bytes.
                        used = line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
                    }
                }
            }
            limit.rlim_cur = static_cast<rlim_t>(used + 300LL * 1024 * 1024);
            setrlimit(RLIMIT_AS, &limit);
            THttpClient client;
            QByteArray response;
            THttpClientSettings settings;
            settings.MaxResponseMB = 4096;
            const THttpExchange exchange = client.Perform(TWorkType::Get, url, {}, {}, settings, response);
            std::fprintf(stderr, "%s\n", qPrintable(exchange.Error));
            std::_Exit(!exchange.Ok && exchange.Error.startsWith("Not enough memory") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "Not enough memory to keep the response");
}

TEST_F(HttpRequesterTest, CancelClosesTheConnectionAndOneRequestRunsAtATime)
{
    EXPECT_TRUE(m_requester.StartRequest(Input(TWorkType::Get, g_echo->Url("/slow"))));
    EXPECT_TRUE(m_requester.Busy());
    // A start during a running request is refused and leaves no trace: below, one request has
    // finished, the history holds one record and the current URL is still the first one.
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
        // The remainder by three sets the course: 0 is a slow request that is cancelled, 1 a fast
        // one that is cancelled, 2 a fast one left alone. The body grows from nothing to 5900
        // characters.
        ASSERT_TRUE(m_requester.StartRequest(Input(TWorkType::Post, g_echo->Url(i % 3 == 0 ? "/slow" : "/fast"), {},
                                                   QString(i * 100, QLatin1Char('x')))));
        if (i % 3 != 2) {
            // The condition is never true, so this waits its full zero to six milliseconds while
            // events are still handled. A fast request may be done before the cancel arrives,
            // which is why either status is accepted; a slow one has to end as canceled.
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

// What a curl command sends, by real curl; bash reads $'...' words.
QByteArray CurlSends(const QString& command)
{
    // The echo peer returns the request as its response body and curl prints that body, so the
    // output is what curl sent.
    return LarkspanTest::RunForOutput("/bin/bash", {"-c", command});
}

TRequestInput Imported(const QString& command)
{
    const TCurlParse parsed = ParseCurlCommand(command);
    // A non-fatal check, because fatal assertions cannot be used in a function that returns a
    // value. After a failed parse the default request below lets the test go on and report.
    EXPECT_TRUE(parsed.Request.has_value()) << command.toStdString() << ": " << parsed.Warning.toStdString();
    const TCurlImport request = parsed.Request.value_or(TCurlImport{});
    TRequestInput input;
    input.Work = request.Work;
    input.Url = request.Url;
    input.HeaderLines = request.HeaderLines;
    input.Body = request.Body;
    input.Settings.AllowDefaultHeaders = request.AllowDefaultHeaders;
    input.Settings.EnableCompressor = request.Compressed;
    input.Settings.HandleRedirects = request.FollowRedirects;
    return input;
}

TEST_F(HttpRequesterTest, CopiedCurlCommandSendsTheSameBytesAndImportsBackExactly)
{
    // The quotes, $(id) and backquotes would be changed or run by the shell if the copied command
    // did not quote them. "Empty:" is a header without a value, which curl's -H would by itself
    // take as a request to remove that header.
    TRequestInput post = Input(TWorkType::Post, g_echo->Url("/form?a='1'"), {"X-Quote: it's \"so\" $(id) `id`", "Empty:"},
                               QStringLiteral("{\"k\": 'v'}\r\nend caf\u00e9"));
    TRequestInput bare = Input(TWorkType::Put, g_echo->Url("/put"), {"Accept-Encoding: identity"}, "x");
    bare.Settings.AllowDefaultHeaders = false;
    bare.Settings.EnableCompressor = false;
    // The body begins with @, which curl's -d takes as a file name. The command must send the text
    // itself, not the contents of that file.
    TRequestInput own = Input(TWorkType::Post, g_echo->Url("/own"), {"Accept: */*", "user-agent: me", "Content-Type:"},
                              "@/etc/hostname");
    own.Settings.HandleRedirects = false;
    // The URL with brackets and braces is here because curl expands them as patterns unless told
    // not to. The last entry has an empty body under a method that carries one.
    const TRequestInput inputs[] = {
        Input(TWorkType::Get, g_echo->Url("/get")),
        post,
        bare,
        own,
        Input(TWorkType::Delete, g_echo->Url("/d"), {"User-Agent: mine", "Accept-Language: fr"}),
        Input(TWorkType::Get, g_echo->Url("/a[1]/{b}?q=[x]")),
        Input(TWorkType::Patch, g_echo->Url("/p"), {"Content-Type: text/plain", "X_Api_Key: 1"}, ""),
    };
    for (const TRequestInput& input : inputs) {
        const QString command = CurlCommandLine(input);
        const QByteArray fromTab = Run(input).Response;
        // Confirms that a real echo came back, since two empty results would also compare equal
        // below.
        EXPECT_TRUE(fromTab.startsWith(WorkTypeToText(input.Work).toUpper().toLatin1() + ' ')) << fromTab.left(40).toStdString();
        EXPECT_EQ(CurlSends(command), fromTab) << command.toStdString();
        EXPECT_EQ(Run(Imported(command)).Response, fromTab) << command.toStdString();
    }
}

// The request line, the header lines sorted and the body: curl orders its own
// headers apart from those it is given; and the one header the import leaves
// out, curl's own User-Agent, is dropped.
QByteArray Unordered(const QByteArray& request)
{
    // Only the header block before the blank line is sorted; the rest is appended unchanged, so
    // bodies are still compared byte for byte. "GET / HTTP/1.1\r\nB: 2\r\nA: 1\r\n\r\nx" becomes
    // "GET / HTTP/1.1\nA: 1\nB: 2\r\n\r\nx". Trimming removes the carriage returns left by the
    // split, and with them any blanks at the end of a value.
    const qsizetype end = request.indexOf("\r\n\r\n");
    QList<QByteArray> lines = request.left(end).split('\n');
    for (QByteArray& line : lines) {
        line = line.trimmed();
    }
    const QByteArray first = lines.takeFirst();
    lines.removeIf([](const QByteArray& line) { return line.startsWith("User-Agent: curl/"); });
    std::sort(lines.begin(), lines.end());
    return first + '\n' + lines.join('\n') + request.mid(end);
}

TEST_F(HttpRequesterTest, ImportedCommandsSendWhatCurlSends)
{
    const QString url = g_echo->Url("/i");
    const QString commands[] = {
        "curl " + url,
        "curl -H 'Accept:' -H 'X-Empty;' " + url,
        "curl -A agent/1 -H 'Accept: text/plain' -d a=1 -d b=2 " + url,
        "curl -H 'Content-Type:' --data-binary 'x y' " + url,
        "curl -X PUT --data-raw '@/etc/hostname' -H 'Content-Type: text/plain' " + url,
        "# a comment line\ncurl -g '" + g_echo->Url("/b[1]{2}") + "' \\\n  -H 'X-A: 1' # done\n# the end",
        "curl --data-raw $'caf\\u00e9 \\xe6\\x97\\xa5\\r\\n\\x41' -H $'X-Q: it\\'s' " + url,
        "curl -u user:pw -e http://ref/ -X DELETE " + url,
    };
    for (const QString& command : commands) {
        const QByteArray fromCurl = CurlSends(command);
        // Empty output means that curl did not run or did not connect, and a comparison would then
        // say nothing about the import.
        ASSERT_FALSE(fromCurl.isEmpty()) << command.toStdString();
        EXPECT_EQ(Unordered(Run(Imported(command)).Response), Unordered(fromCurl)) << command.toStdString();
    }
}

TEST(HttpRequesterShutdown, DestroyingWhileARequestRunsCancelsAndWaits)
{
    // A plain TEST does not run the fixture's suite setup, so it starts a peer of its own. The
    // shell and events are declared outside the loop because they must outlive each requester.
    TEchoPeer echo;
    ASSERT_TRUE(echo.Start().isEmpty());
    HttpTest::TRecordingShell shell;
    TEvents events;
    for (int i = 0; i < 5; ++i) {
        auto requester = std::make_unique<THttpRequester>(shell, events);
        TRequestInput input;
        input.Url = echo.Url("/slow");
        ASSERT_TRUE(requester->StartRequest(input));
        // Destroying the requester has to cancel the slow request and wait until its finish is
        // reported. No wait follows the loop, so a destructor that returned early could leave the
        // count below five.
        requester.reset();
    }
    EXPECT_EQ(events.finished, 5);
}

} // namespace
