/*
 * Checks which formatter PrettyPrint picks, that its output differs from the input in whitespace
 * alone, and how ContentTypeOf reads raw response headers. A table of bodies goes through the
 * direct call first. PrettyPrintLater then gets a large body, and its result has to equal that of
 * the direct call. That test pumps Tamb::HandOff by itself until the callback has stored a result.
 */
#include "http/PrettyPrint.h"

#include "shell/EditorSchemes.h"

#include "../tools/MarkupText.h"

#include <Tamb/SystemThreads/HandOff.h>

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Larkspan;

using MarkupText::Repeated;
using MarkupText::WithoutSpace;

namespace {

struct TBodyCase {
    const char* name;
    QString body;
    QString contentType;
    int scheme;           // -1: left as it is
    // Has to point to a string even when no note is expected, because the loop passes it to
    // strlen.
    const char* noteStart; // when left as it is: the start of the note, or "" for none
};

} // namespace

// Hostile and ordinary bodies: formatted by the formatter that fits, with
// only whitespace changed, or left alone with the reason; never a crash.
TEST(PrettyPrint, PicksTheFormatterAndChangesOnlyWhitespace)
{
    const TBodyCase cases[] = {
        {"JsonArray", QStringLiteral("[{\"expr\":\"a<b\",\"q\":\"x>y\"}]"), {}, EditorSchemes::JSON, ""},
        {"MultiLineJsonArray", QStringLiteral("[\n  1,\n  2\n]"), {}, EditorSchemes::JSON, ""},
        {"JsonObject", QStringLiteral(" {\"a\":[1,{}]}"), QStringLiteral("text/plain"), EditorSchemes::JSON, ""},
        {"PlainText", QStringLiteral("a < b && c > d"), {}, -1, ""},
        {"JsonScalar", QStringLiteral("42"), {}, -1, ""},
        {"XmlWithEntities", QStringLiteral("<a><b>&nbsp;&copy;</b></a>"), {}, EditorSchemes::XML, ""},
        {"HtmlDocument", QStringLiteral("<!DOCTYPE html><html><head><title>t</title></head><body><p>a<br>b</body></html>"),
         {}, EditorSchemes::HTML, ""},
        {"XhtmlSentAsHtml", QStringLiteral("<html><body><p>x</p></body></html>"), QStringLiteral("text/html"),
         EditorSchemes::HTML, ""},
        {"DeepHtml", Repeated("<div>", 100000) + u'x', {}, -1, "Not formatted: Elements are nested deeper"},
        {"DeepTables", Repeated("<table><tr><td>", 10000), QStringLiteral("text/html"), -1,
         "Not formatted: Elements are nested deeper"},
        {"DeepJson", Repeated("[", 30000) + Repeated("]", 30000), {}, -1, "Not formatted: Nesting deeper"},
        {"DeepXml", Repeated("<a>", 30000) + Repeated("</a>", 30000), QStringLiteral("application/xml"), -1,
         "Not formatted: Elements are nested deeper"},
        {"BrokenJsonSentAsJson", QStringLiteral("{\"a\":"), QStringLiteral("application/json"), -1,
         "Not formatted: Invalid JSON"},
        {"BrokenXmlSentAsXml", QStringLiteral("<a>x&#0;y</a>"), QStringLiteral("text/xml"), -1,
         "Not formatted: \"&#0;\""},
    };
    for (const TBodyCase& c : cases) {
        const TPrettyResult result = PrettyPrint(c.body, c.contentType);
        if (c.scheme < 0) {
            EXPECT_FALSE(result.Pretty.has_value()) << c.name;
            // Compares as many characters as the expected start has, so the rest of a note may
            // vary: "Not formatted: Nesting deeper" checks the first 29. An empty start compares
            // nothing here, which is why the next check is needed to catch an unexpected note.
            EXPECT_EQ(result.Note.left(static_cast<qsizetype>(std::strlen(c.noteStart))).toStdString(), c.noteStart)
                << c.name << ": " << result.Note.toStdString();
            EXPECT_EQ(result.Note.isEmpty(), std::string(c.noteStart).empty()) << c.name;
            continue;
        }
        // The lines below dereference the optional, so a missing result has to end the test here;
        // the remaining cases then don't run.
        ASSERT_TRUE(result.Pretty.has_value()) << c.name << ": " << result.Note.toStdString();
        EXPECT_EQ(result.Pretty->Scheme, c.scheme) << c.name;
        EXPECT_EQ(WithoutSpace(result.Pretty->Text).toStdString(), WithoutSpace(c.body).toStdString()) << c.name;
        // Requires a real change of layout. The array that already comes on several lines with a
        // two-space indent must therefore come out laid out differently too.
        EXPECT_NE(result.Pretty->Text, c.body) << c.name;
    }
}

TEST(PrettyPrint, OnAWorkerGivesTheSameResult)
{
    // Each of the 1000 repeated objects ends in a comma, so the closing "{}" supplies the element
    // that the last comma calls for and the array stays valid JSON.
    const QString body = Repeated("{\"a\":[1,2,{\"b\":null}]},", 1000).prepend(u'[').append(QStringLiteral("{}]"));
    std::optional<TPrettyResult> later;
    PrettyPrintLater(body, {}, [&later](const TPrettyResult& result) { later = result; });
    const TPrettyResult now = PrettyPrint(body, {});
    ASSERT_TRUE(now.Pretty.has_value());
    QElapsedTimer waited;
    waited.start();
    // Ends as soon as the callback has run, or after 30 seconds, so that a result that never comes
    // fails the assertion below instead of hanging the run.
    while (!later && waited.elapsed() < 30000) {
        Tamb::HandOff::ProcessPending();
        Tamb::HandOff::WaitOnUiThread([&later] { return later.has_value(); }, std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(later.has_value());
    // The outer optional tells that the callback came, the inner one that the body was formatted;
    // both must hold before the texts are compared.
    ASSERT_TRUE(later->Pretty.has_value());
    EXPECT_EQ(later->Pretty->Text, now.Pretty->Text);
}

TEST(PrettyPrint, ContentTypeOfTheLastResponse)
{
    // Two header blocks, as after a followed redirect: text/html of the first is passed over. The
    // header name matches in any case, and the value is lowered and cut at the semicolon.
    EXPECT_EQ(ContentTypeOf("HTTP/1.1 301 Moved\r\nContent-Type: text/html\r\n\r\nHTTP/1.1 200 OK\r\n"
                            "content-type:  Application/JSON; charset=utf-8\r\n\r\n"),
              QStringLiteral("application/json"));
    // A header that merely contains the wanted name must not count as a match.
    EXPECT_EQ(ContentTypeOf("HTTP/1.1 204 No Content\r\nX-Content-Type-Options: nosniff\r\n"), QString());
}
