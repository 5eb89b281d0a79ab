/*
 * Pins down the text helpers of the HTTP code by feeding them literal strings and comparing the
 * exact result. Header lines are validated, edited and turned into the list handed to libcurl,
 * curl commands are read and written, and response bytes become display text. Import and export
 * are also run against each other, so quoting and default headers must agree on both sides. There
 * is no fixture and no state is shared between tests; only the system code page test depends on
 * the environment, because it needs a UTF-8 locale.
 */
#include "http/CurlCommand.h"
#include "http/HeaderLines.h"
#include "http/RequestUrl.h"
#include "http/ResponseText.h"
#include "platform/SystemCodePage.h"
#include "http/WorkType.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

using namespace Larkspan;
namespace H = Larkspan::HeaderLines;

TEST(WorkType, NamesRoundTripAndUnknownValues)
{
    // The position in this list is the enum value, since the loop casts the index: 0 is "get" and
    // 8 is "patch". A new method has to be added here at the matching place, or names[i] runs past
    // the end.
    const QStringList names = {"get", "head", "post", "put", "delete", "connect", "options", "trace", "patch"};
    for (int i = 0; i < kWorkTypeCount; ++i) {
        EXPECT_EQ(WorkTypeToText(static_cast<TWorkType>(i)), names[i]);
        // The upper-case input shows that parsing ignores case, while the text given back is lower
        // case.
        EXPECT_EQ(WorkTypeFromText(names[i].toUpper()), static_cast<TWorkType>(i));
    }
    // The names cover 0 to 8, so 9 is the first value without one and must give the fallback text
    // instead of reading beyond a table.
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
        // Every token character makes a name.
        {{"X-B3-TraceId: 1", "Content-MD5: x", "X_Api_Key: k", "!#$%&'*+-.^_`|~09az: v"}, ""},
        {{":value"}, colon.arg(1)},
        {{"Accept text/html"}, colon.arg(1)},
        {{"Accept : x"}, name.arg(1)},
        {{"X(Y): 1"}, name.arg(1)},
        {{"X\u00e9: 1"}, name.arg(1)},
        {{"A: b", "", "bad line"}, colon.arg(3)},
        {{"A: b", "X@Y: 1", "no colon"}, name.arg(2)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(H::Validate(c.lines), c.message) << c.lines.join('|').toStdString();
    }
}

TEST(HeaderLines, PrefixRuleFindsTheFirstLineStartingWithTheName)
{
    // The calls below edit this list in place, so the later expectations depend on their order.
    QStringList lines = {"Accept-Language: de", "Accept: text/plain", "authorization:   Basic x"};
    // The first line wins: "Accept" cut from "Accept-Language: de" leaves "Language: de".
    EXPECT_EQ(H::GetHeaderValue(lines, "Accept"), "Language: de");
    EXPECT_TRUE(H::HeaderExists(lines, "ACCEPT"));
    EXPECT_EQ(H::GetHeaderValue(lines, "Authorization"), "Basic x");
    EXPECT_FALSE(H::HeaderExists(lines, "cookie"));
    // A header with a name but no value counts as absent.
    EXPECT_FALSE(H::HeaderExists({"Cookie:"}, "cookie"));

    // The matching line is replaced as a whole, so the caller's spelling of the name and a single
    // space take the place of "authorization:   Basic x".
    H::SetHeaderValue(lines, "Authorization", "Bearer abc");
    EXPECT_EQ(lines[2], "Authorization: Bearer abc");
    // No line starts with this name, so it is appended and the list grows from three to four.
    H::SetHeaderValue(lines, "Cookie", "a=b");
    EXPECT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[3], "Cookie: a=b");
    // Writing follows the same prefix rule as reading: "Accept-Language: de" at index 0 is
    // overwritten, not the exact "Accept" line at index 1.
    H::SetHeaderValue(lines, "Accept", "x");
    EXPECT_EQ(lines[0], "Accept: x");
}

TEST(HeaderLines, RedundantHeaderWarnings)
{
    const QString length = "The content-length header is unnecesarry as It's added by the client..";
    const QString encoding = "The accept-encoding header is unnecesarry as It's added by the compressor..";
    EXPECT_EQ(H::RedundantHeaderWarnings({"Content-Length: 5"}, false), QStringList{length});
    EXPECT_EQ(H::RedundantHeaderWarnings({"Accept-Encoding: gzip"}, false), QStringList{});
    // The warnings come in a fixed order, content-length first, even though the lines are given
    // the other way round. The flag is what enables the accept-encoding warning.
    EXPECT_EQ(H::RedundantHeaderWarnings({"Accept-Encoding: gzip", "Content-Length: 1"}, true),
              (QStringList{length, encoding}));
}

// The results use libcurl's header list syntax, where "Name:" stops libcurl from adding its own
// header and "Name;" sends one with an empty value. The first flag allows the default Accept and
// User-Agent; the second adds a bare "Content-Type:" unless such a line was typed.
TEST(HeaderLines, SendListKeepsTypedLinesAndReplacesDefaults)
{
    const QByteArray accept = QByteArray("Accept: ") + H::kDefaultAccept;
    const QByteArray agent = QByteArray("User-Agent: ") + H::kDefaultUserAgent;
    EXPECT_EQ(H::SendList({}, {true, false}), (QList<QByteArray>{accept, agent, "Expect:"}));
    // Without defaults, Accept still needs a removing entry because libcurl would send its own.
    // User-Agent needs none, since libcurl sends it only when told to.
    EXPECT_EQ(H::SendList({}, {false, false}), (QList<QByteArray>{"Accept:", "Expect:"}));
    // The typed agent replaces the default despite its lower case, the blank line is dropped, and
    // the double spaces in "X-A:  two  " survive.
    EXPECT_EQ(H::SendList({"user-agent:me", "", "X-A:  two  "}, {true, true}),
              (QList<QByteArray>{accept, "Expect:", "Content-Type:", "user-agent:me", "X-A:  two  "}));
    // A typed "X-Empty:" has to become "X-Empty;", or libcurl would take it as a removal and send
    // nothing. Characters outside ASCII go out as UTF-8.
    EXPECT_EQ(H::SendList({"Accept: */*", "X-Empty:", "Content-Type: a/b", "X-A: caf\u00e9 \u65e5"}, {true, true}),
              (QList<QByteArray>{"Accept:", agent, "Expect:", "Accept: */*", "X-Empty;", "Content-Type: a/b",
                                 "X-A: caf\xc3\xa9 \xe6\x97\xa5"}));
    // Only a whole name replaces a default: Accept-Language is no Accept.
    EXPECT_EQ(H::SendList({"Accept-Language: fr", "User-Agent-X: 1"}, {true, false}),
              (QList<QByteArray>{accept, agent, "Expect:", "Accept-Language: fr", "User-Agent-X: 1"}));
    EXPECT_EQ(H::SendList({"ACCEPT: a", "user-agent: b", "content-type:"}, {true, true}),
              (QList<QByteArray>{"Accept:", "Expect:", "ACCEPT: a", "user-agent: b", "content-type;"}));
}

TEST(RequestUrl, EncodesPathAndQueryAndRejectsWhatCannotParse)
{
    // Empty input is a success that holds an empty string, unlike the unparsable URLs below, which
    // give no value.
    EXPECT_EQ(EncodeRequestUrl(""), QString());
    // A space becomes %20 in the query too, not a plus sign, and the separators ?, = and & stay as
    // they are.
    EXPECT_EQ(EncodeRequestUrl("http://127.0.0.1:8080/a b/c?q=x y&z=ä"),
              "http://127.0.0.1:8080/a%20b/c?q=x%20y&z=%C3%A4");
    EXPECT_EQ(EncodeRequestUrl("https://example.com"), "https://example.com");
    EXPECT_FALSE(EncodeRequestUrl("http://exa mple.com:99999/").has_value());
    EXPECT_FALSE(EncodeRequestUrl("http://[::1/").has_value());
}

TEST(CurlCommand, ImportFillsEverythingOrNothing)
{
    // After C++ unescaping, the shell text 'X-A: it'\''s' closes the quote, adds an escaped one
    // and reopens it, giving "it's". The backslash before the line break joins both lines into one
    // command.
    const TCurlParse full = ParseCurlCommand(
        "curl -sSLg -X PUT 'http://127.0.0.1:8/a?b=1' -H 'X-A: it'\\''s' -H \"X-B: \\\"q\\\"\" \\\n"
        "  --data-raw $'line1\\r\\nline2' -d x=1 -A agent/1 -e http://ref/ -u user:pw --compressed -k");
    // ASSERT ends the test here, because the reference below needs a request to be present.
    ASSERT_TRUE(full.Request.has_value()) << full.Warning.toStdString();
    const TCurlImport& r = *full.Request;
    EXPECT_EQ(r.Work, TWorkType::Put);
    EXPECT_EQ(r.Url, "http://127.0.0.1:8/a?b=1");
    // -A, -e and -u turn into ordinary header lines, the last as the Base64 of "user:pw". The
    // Content-Type implied by the data options comes last, although -d stands before -A in the
    // command.
    EXPECT_EQ(r.HeaderLines, (QStringList{"Accept: */*", "X-A: it's", "X-B: \"q\"", "User-Agent: agent/1",
                                          "Referer: http://ref/", "Authorization: Basic dXNlcjpwdw==",
                                          "Content-Type: application/x-www-form-urlencoded"}));
    EXPECT_TRUE(r.AllowDefaultHeaders);
    // Several data options are joined with "&", as curl does. They imply POST, but the explicit -X
    // PUT wins.
    EXPECT_EQ(r.Body, "line1\r\nline2&x=1");
    EXPECT_TRUE(r.Compressed);
    EXPECT_TRUE(r.FollowRedirects);
    EXPECT_TRUE(r.IgnoreTlsErrors);

    EXPECT_EQ(ParseCurlCommand("curl -I http://h/").Request->Work, TWorkType::Head);
    EXPECT_EQ(ParseCurlCommand("curl --data=a http://h/").Request->Work, TWorkType::Post);

    // Each warning is matched as a part of the message. Unsupported options are collected, so both
    // --foo and -Z are named. In the line break case the comment swallows the rest of its line,
    // and the -H after it would be a second command.
    const struct {
        const char* command;
        const char* warning;
    } failures[] = {
        {"curl --foo -Z http://h/", "these options are not supported: --foo, -Z"},
        {"curl -d @/etc/passwd http://h/", "data from a file (@/etc/passwd)"},
        {"curl --data-binary @file http://h/", "data from a file (@file)"},
        {"curl -H @headers.txt http://h/", "headers from a file (@headers.txt)"},
        {"curl 'http://h/", "a quote is not closed"},
        {"curl $'http://h/", "a quote is not closed"},
        {"curl http://h/ \\\n # a comment ends the command\n -H 'X-A: 1'", "a line break ends it and more follows"},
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

TEST(CurlCommand, ImportGivesTheHeadersCurlWouldSendAndNoMore)
{
    const QString accept = QString::fromLatin1(H::kDefaultAccept);
    const QString agent = QString::fromLatin1(H::kDefaultUserAgent);
    struct Case {
        QString command;
        QStringList lines;
        bool defaults;
        QString body;
    };
    // The defaults flag is true only if allowing the tab's defaults adds nothing curl would not
    // send. With "Accept:" removed it is false, since the default Accept would come back; the
    // wanted agent then has to be listed as a line of its own, even when it equals the default.
    const std::vector<Case> cases = {
        // "Name:" removes what curl adds itself; "Name;" sends it empty.
        {"curl -H 'Accept:' -A a http://h/", {"User-Agent: a"}, false, ""},
        {"curl -H 'Accept;' -H 'X-E;' -A a http://h/", {"Accept:", "X-E:", "User-Agent: a"}, true, ""},
        // Without a User-Agent of the command's own, the tab sends none.
        {"curl http://h/", {"Accept: */*"}, false, ""},
        // The tab's own defaults, as "Copy as cURL" writes them, stay defaults.
        {"curl -H 'Accept: " + accept + "' -H 'User-Agent: " + agent + "' -H 'Expect:' http://h/", {}, true, ""},
        {"curl -H 'Accept:' -H 'User-Agent: " + agent + "' http://h/", {"User-Agent: " + agent}, false, ""},
        {"curl -H 'Content-Type:' -A a --data-binary 'x y' http://h/", {"Accept: */*", "User-Agent: a"}, true, "x y"},
        {"curl -A a --data-raw '@/etc/hostname' http://h/",
         {"Accept: */*", "User-Agent: a", "Content-Type: application/x-www-form-urlencoded"}, true, "@/etc/hostname"},
        // Comments, $'...' quoting with every kind of escape.
        {"# fetch it\ncurl -A a \\\n  --data-raw $'caf\\u00e9 \\xe6\\x97\\xa5 \\101\\t\\'q\\'' -H 'Content-Type: t/p' "
         "'http://h/#x' # done",
         {"Accept: */*", "User-Agent: a", "Content-Type: t/p"}, true, "caf\u00e9 \u65e5 A\t'q'"},
    };
    for (const Case& c : cases) {
        const TCurlParse parsed = ParseCurlCommand(c.command);
        ASSERT_TRUE(parsed.Request.has_value()) << c.command.toStdString() << ": " << parsed.Warning.toStdString();
        EXPECT_EQ(parsed.Request->HeaderLines, c.lines) << c.command.toStdString();
        EXPECT_EQ(parsed.Request->AllowDefaultHeaders, c.defaults) << c.command.toStdString();
        EXPECT_EQ(parsed.Request->Body, c.body) << c.command.toStdString();
    }
    // A # inside quotes belongs to the URL, while an unquoted one after a space starts a comment.
    EXPECT_EQ(ParseCurlCommand("curl 'http://h/a#x' # comment").Request->Url, "http://h/a#x");
}

TEST(CurlCommand, ExportNeverNamesAFileAndKeepsBracketsLiteral)
{
    TRequestInput input;
    input.Work = TWorkType::Post;
    input.Url = "http://127.0.0.1:9/a[1]{2}";
    // curl reads a -H value that begins with @ as the name of a header file, so this line must not
    // be exported as it stands.
    input.HeaderLines = {"@/etc/passwd"};
    input.Body = "@/etc/hostname";
    const QString command = CurlCommandLine(input);
    // Unlike --data-binary, --data-raw gives a leading @ no special meaning, so the body is sent
    // as text.
    EXPECT_TRUE(command.contains(" --data-raw '@/etc/hostname' ")) << command.toStdString();
    EXPECT_FALSE(command.contains("--data-binary"));
    EXPECT_FALSE(command.contains("'@/etc/passwd'")) << command.toStdString();
    // Without -g curl would expand [1] and {2} as URL patterns. The option is left out for a URL
    // that has no such characters.
    EXPECT_TRUE(command.contains(" -g ")) << command.toStdString();
    input.Url = "http://127.0.0.1:9/plain";
    EXPECT_FALSE(CurlCommandLine(input).contains(" -g "));
    input.Url = "-o/tmp/x";
    // With --url in front, a value beginning with a dash is taken as the URL and not as the option
    // -o.
    EXPECT_TRUE(CurlCommandLine(input).endsWith(" --url '-o/tmp/x'")) << CurlCommandLine(input).toStdString();
}

// Quotes in the URL, header and body, plus a CRLF, must survive shell quoting and parsing
// unchanged.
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
    // The list must match exactly, so default headers written by the export may not come back as
    // typed lines.
    EXPECT_EQ(back.Request->HeaderLines, input.HeaderLines);
    EXPECT_TRUE(back.Request->AllowDefaultHeaders);
    EXPECT_TRUE(back.Request->Compressed);
}

TEST(ResponseText, DecodesByCharsetThenMarkThenSystemCodePage)
{
    struct Case {
        QByteArray body;
        QByteArray headers;
        QString text;
    };
    // The bytes are chosen so that a wrong decoder shows: 0x80 is the euro sign in Windows-1252
    // but a control character in ISO-8859-1, and 0xB1 is a different letter in ISO-8859-2. The
    // UTF-16 body needs its explicit size of 6 because of the zero bytes. Literals are split after
    // a byte order mark because a following "c" would be read as another hex digit.
    const std::vector<Case> cases = {
        {"caf\xc3\xa9", "", "caf\u00e9"},
        {"caf\xc3\xa9", "Content-Type: text/plain\r\n", "caf\u00e9"},
        // Not valid UTF-8: Windows-1252.
        {"caf\xe9 \x80", "", "caf\u00e9 \u20ac"},
        {"caf\xe9", "Content-Type: text/html; charset=\"ISO-8859-1\"\r\n", "caf\u00e9"},
        {"\xb1", "content-type: text/plain;charset=iso-8859-2\r\n", "\u0105"},
        {"caf\xc3\xa9", "Content-Type: text/plain; charset=utf-8\r\n", "caf\u00e9"},
        // A charset Qt does not know falls back to the next rules.
        {"caf\xc3\xa9", "Content-Type: text/plain; charset=x-none\r\n", "caf\u00e9"},
        {QByteArray("\xff\xfe" "c\0a\0", 6), "", "ca"},
        {"\xef\xbb\xbf" "caf\xc3\xa9", "", "caf\u00e9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResponseText::Decode(c.body, c.headers), c.text) << c.body.toHex().toStdString();
    }
    // With several Content-Type lines the last one decides.
    EXPECT_EQ(ResponseText::CharsetOf("Content-Type: a; charset=x\r\nContent-Type: b; charset=y\r\n"), "y");
    // The header block is decoded as a whole: the lone 0xE9 makes it invalid UTF-8, so the valid
    // pair in the other line also turns into two characters. Without that byte, the next check
    // gets a single one.
    EXPECT_EQ(ResponseText::DecodeHeaders("X-A: caf\xc3\xa9\r\nX-B: \xe9\r\n"), QString::fromUtf8("X-A: caf\u00c3\u00a9\r\nX-B: \u00e9\r\n"));
    EXPECT_EQ(ResponseText::DecodeHeaders("X-A: caf\xc3\xa9\r\n"), "X-A: caf\u00e9\r\n");
}

TEST(ResponseText, NulIsMarkedAndLargeBodiesSayWhatIsNotShown)
{
    const QByteArray withNul("a\0b\0c", 5);
    // Starts as true so that the check fails if the call leaves it unwritten.
    bool truncated = true;
    EXPECT_EQ(ResponseText::Shown(withNul, {}, &truncated), "a\u2400b\u2400c");
    EXPECT_FALSE(truncated);

    // With a limit of 1 MB on a 3 MB body, the closing note must report 1.0 MB shown and 2.0 MB
    // left.
    const QByteArray body = QByteArray(3 * 1024 * 1024, 'x');
    const QString shown = ResponseText::Shown(body, {}, &truncated, 1024 * 1024);
    EXPECT_TRUE(truncated);
    EXPECT_TRUE(shown.startsWith(QString(1024 * 1024, 'x') + "\n\n[")) << shown.left(10).toStdString();
    // Each x is one byte and one character, so skipping the limit leaves just the note.
    const QString closing = shown.mid(1024 * 1024);
    EXPECT_TRUE(closing.contains("1.0 MB of 3.0 MB")) << closing.toStdString();
    EXPECT_TRUE(closing.contains("2.0 MB more")) << closing.toStdString();
    EXPECT_TRUE(closing.contains("Hex view")) << closing.toStdString();
    EXPECT_TRUE(closing.contains("\"Export Response Body\"")) << closing.toStdString();
}

TEST(ResponseText, LongLinesAreShownInPartsWithoutSplittingACharacter)
{
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    struct TCase {
        QString text;
        qsizetype width;
        QString shown;
        bool broken;
    };
    // A line of exactly the width is not broken. Existing \n, \r\n and \r are kept and restart the
    // count, while added breaks are \n. In the pair case a cut after three units would split the
    // character, so that line runs to four units, one over the width.
    const TCase cases[] = {
        {QStringLiteral("abc\ndef"), 3, QStringLiteral("abc\ndef"), false},
        {QStringLiteral("abcdefg"), 3, QStringLiteral("abc\ndef\ng"), true},
        {QStringLiteral("abcd\r\nabcd\rab"), 3, QStringLiteral("abc\nd\r\nabc\nd\rab"), true},
        {QStringLiteral("ab") + pair + QStringLiteral("cd"), 3, QStringLiteral("ab") + pair + QStringLiteral("\ncd"), true},
        {QString(), 3, QString(), false},
    };
    for (const TCase& c : cases) {
        // Preset to the opposite of the expected value, so a call that never writes it fails.
        bool broken = !c.broken;
        EXPECT_EQ(ResponseText::InShortLines(c.text, c.width, &broken), c.shown) << c.text.toStdString();
        EXPECT_EQ(broken, c.broken) << c.text.toStdString();
    }
    // No line of a megabyte-long body is longer than the view's width.
    const QString shown = ResponseText::InShortLines(QString(1 << 20, u'x'), ResponseText::kPlainLineWidth);
    for (const QStringView line : QStringView(shown).split(u'\n')) {
        ASSERT_LE(line.size(), ResponseText::kPlainLineWidth);
    }
    // Taking out the added breaks must give back the full length, which shows that no character
    // was lost or doubled. It works on a copy because remove changes the string itself.
    EXPECT_EQ(QString(shown).remove(u'\n').size(), 1 << 20);
}

// This passes only where the process runs with a UTF-8 locale; the code page name is printed on
// failure to show what was found instead.
TEST(SystemCodePage, FollowsTheLocaleWhichIsUtf8Here)
{
    EXPECT_TRUE(Platform::SystemCodePage::IsUtf8()) << Platform::SystemCodePage::Name().toStdString();
    EXPECT_EQ(Platform::SystemCodePage::Encode(u"na\u00efve \u65e5\u672c"), "na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac");
    EXPECT_EQ(Platform::SystemCodePage::Decode("na\xc3\xafve"), "na\u00efve");
}
