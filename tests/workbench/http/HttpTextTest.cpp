#include "http/CurlCommand.h"
#include "http/HeaderLines.h"
#include "http/RequestUrl.h"
#include "http/WorkType.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

using namespace Larkspan;
namespace H = Larkspan::HeaderLines;

TEST(WorkType, NamesRoundTripAndUnknownValues)
{
    const QStringList names = {"get", "head", "post", "put", "delete", "connect", "options", "trace", "patch"};
    for (int i = 0; i < kWorkTypeCount; ++i) {
        EXPECT_EQ(WorkTypeToText(static_cast<TWorkType>(i)), names[i]);
        EXPECT_EQ(WorkTypeFromText(names[i].toUpper()), static_cast<TWorkType>(i));
    }
    EXPECT_EQ(WorkTypeToText(static_cast<TWorkType>(9)), "unknown");
    EXPECT_EQ(WorkTypeToText(TWorkType::Unknown), "unknown");
    EXPECT_EQ(WorkTypeFromText("fetch"), TWorkType::Unknown);
    EXPECT_EQ(WorkTypeFromText("unknown"), TWorkType::Unknown);
    EXPECT_EQ(WorkTypeFromText(""), TWorkType::Unknown);
}

TEST(HeaderLines, ValidationMessagesNameTheFirstBadLine)
{
    struct Case {
        QStringList lines;
        QString message;
    };
    const QString colon = "Invalid header format on line %1. (missing/incorrect colon)";
    const QString name = "Invalid header format on line %1. (invalid name)";
    const std::vector<Case> cases = {
        {{"Accept:text/html"}, ""},
        {{"X-Header: a", "", "Content-Type: b"}, ""},
        {{":value"}, colon.arg(1)},
        {{"Accept text/html"}, colon.arg(1)},
        {{"X_Token: 1"}, name.arg(1)},
        {{"X-Header2: 1"}, name.arg(1)},
        {{"Accept : x"}, name.arg(1)},
        {{"A: b", "", "bad line"}, colon.arg(3)},
        {{"A: b", "X_Y: 1", "no colon"}, name.arg(2)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(H::Validate(c.lines), c.message) << c.lines.join('|').toStdString();
    }
}

TEST(HeaderLines, PrefixRuleFindsTheFirstLineStartingWithTheName)
{
    QStringList lines = {"Accept-Language: de", "Accept: text/plain", "authorization:   Basic x"};
    // The first line wins: "Accept" cut from "Accept-Language: de" leaves "Language: de".
    EXPECT_EQ(H::GetHeaderValue(lines, "Accept"), "Language: de");
    EXPECT_TRUE(H::HeaderExists(lines, "ACCEPT"));
    EXPECT_EQ(H::GetHeaderValue(lines, "Authorization"), "Basic x");
    EXPECT_FALSE(H::HeaderExists(lines, "cookie"));
    EXPECT_FALSE(H::HeaderExists({"Cookie:"}, "cookie"));

    H::SetHeaderValue(lines, "Authorization", "Bearer abc");
    EXPECT_EQ(lines[2], "Authorization: Bearer abc");
    H::SetHeaderValue(lines, "Cookie", "a=b");
    EXPECT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[3], "Cookie: a=b");
    H::SetHeaderValue(lines, "Accept", "x");
    EXPECT_EQ(lines[0], "Accept: x");
}

TEST(HeaderLines, RedundantHeaderWarnings)
{
    const QString length = "The content-length header is unnecesarry as It's added by the client..";
    const QString encoding = "The accept-encoding header is unnecesarry as It's added by the compressor..";
    EXPECT_EQ(H::RedundantHeaderWarnings({"Content-Length: 5"}, false), QStringList{length});
    EXPECT_EQ(H::RedundantHeaderWarnings({"Accept-Encoding: gzip"}, false), QStringList{});
    EXPECT_EQ(H::RedundantHeaderWarnings({"Accept-Encoding: gzip", "Content-Length: 1"}, true),
              (QStringList{length, encoding}));
}

TEST(HeaderLines, SendListKeepsTypedLinesAndReplacesDefaults)
{
    const QByteArray accept = QByteArray("Accept: ") + H::kDefaultAccept;
    const QByteArray agent = QByteArray("User-Agent: ") + H::kDefaultUserAgent;
    EXPECT_EQ(H::SendList({}, {true, false}), (QList<QByteArray>{accept, agent, "Expect:"}));
    EXPECT_EQ(H::SendList({}, {false, false}), (QList<QByteArray>{"Accept:", "Expect:"}));
    EXPECT_EQ(H::SendList({"user-agent:me", "", "X-A:  two  "}, {true, true}),
              (QList<QByteArray>{accept, "Expect:", "Content-Type:", "user-agent:me", "X-A:  two  "}));
    EXPECT_EQ(H::SendList({"Accept: */*", "X-Empty:", "Content-Type: a/b", "X-é: é"}, {true, true}),
              (QList<QByteArray>{"Accept:", agent, "Expect:", "Accept: */*", "X-Empty;", "Content-Type: a/b",
                                 "X-\xe9: \xe9"}));
}

TEST(RequestUrl, EncodesPathAndQueryAndRejectsWhatCannotParse)
{
    EXPECT_EQ(EncodeRequestUrl(""), QString());
    EXPECT_EQ(EncodeRequestUrl("http://127.0.0.1:8080/a b/c?q=x y&z=ä"),
              "http://127.0.0.1:8080/a%20b/c?q=x%20y&z=%C3%A4");
    EXPECT_EQ(EncodeRequestUrl("https://example.com"), "https://example.com");
    EXPECT_FALSE(EncodeRequestUrl("http://exa mple.com:99999/").has_value());
    EXPECT_FALSE(EncodeRequestUrl("http://[::1/").has_value());
}

TEST(CurlCommand, ImportFillsEverythingOrNothing)
{
    const TCurlParse full = ParseCurlCommand(
        "curl -sSL -X PUT 'http://127.0.0.1:8/a?b=1' -H 'X-A: it'\\''s' -H \"X-B: \\\"q\\\"\" \\\n"
        "  --data-raw $'line1\\r\\nline2' -d x=1 -A agent/1 -e http://ref/ -u user:pw --compressed -k");
    ASSERT_TRUE(full.Request.has_value()) << full.Warning.toStdString();
    const TCurlImport& r = *full.Request;
    EXPECT_EQ(r.Work, TWorkType::Put);
    EXPECT_EQ(r.Url, "http://127.0.0.1:8/a?b=1");
    EXPECT_EQ(r.HeaderLines, (QStringList{"X-A: it's", "X-B: \"q\"", "User-Agent: agent/1", "Referer: http://ref/",
                                          "Authorization: Basic dXNlcjpwdw==",
                                          "Content-Type: application/x-www-form-urlencoded"}));
    EXPECT_EQ(r.Body, "line1\r\nline2&x=1");
    EXPECT_EQ(r.Compressed, true);
    EXPECT_EQ(r.FollowRedirects, true);
    EXPECT_EQ(r.IgnoreTlsErrors, true);

    EXPECT_EQ(ParseCurlCommand("curl -I http://h/").Request->Work, TWorkType::Head);
    EXPECT_EQ(ParseCurlCommand("curl --data=a http://h/").Request->Work, TWorkType::Post);
    EXPECT_EQ(ParseCurlCommand("curl http://h/ -H 'Content-Type: a/b' -d 1").Request->HeaderLines,
              QStringList{"Content-Type: a/b"});

    const struct {
        const char* command;
        const char* warning;
    } failures[] = {
        {"curl --foo -Z http://h/", "these options are not supported: --foo, -Z"},
        {"curl -d @/etc/passwd http://h/", "data from a file (@/etc/passwd)"},
        {"curl 'http://h/", "a quote is not closed"},
        {"wget http://h/", "does not start with curl"},
        {"curl -s", "names no URL"},
        {"curl -X FETCH http://h/", "method is not supported: FETCH"},
    };
    for (const auto& f : failures) {
        const TCurlParse parsed = ParseCurlCommand(f.command);
        EXPECT_FALSE(parsed.Request.has_value()) << f.command;
        EXPECT_TRUE(parsed.Warning.contains(f.warning)) << parsed.Warning.toStdString();
    }
    EXPECT_TRUE(LooksLikeCurlCommand("  curl http://x"));
    EXPECT_FALSE(LooksLikeCurlCommand("http://curl.se"));
}

TEST(CurlCommand, CopiedCommandImportsBack)
{
    TRequestInput input;
    input.Work = TWorkType::Patch;
    input.Url = "http://127.0.0.1:9/p?q='x'";
    input.HeaderLines = {"X-Quote: it's", "Content-Type: text/plain"};
    input.Body = "a 'b'\r\nc";
    const QString command = CurlCommandLine(input);
    const TCurlParse back = ParseCurlCommand(command);
    ASSERT_TRUE(back.Request.has_value()) << back.Warning.toStdString();
    EXPECT_EQ(back.Request->Work, TWorkType::Patch);
    EXPECT_EQ(back.Request->Url, input.Url);
    EXPECT_EQ(back.Request->Body, input.Body);
    EXPECT_TRUE(back.Request->HeaderLines.contains("X-Quote: it's"));
    EXPECT_TRUE(back.Request->HeaderLines.contains("Content-Type: text/plain"));
}
