/*
 * Formats response text as JSON, XML or HTML and pairs it with a colouring scheme. PrettyPrint
 * takes the kind from the content type or else from the first meaningful character, checks the
 * length, then runs the formatter; PrettyPrintLater does the same on a detached thread and posts
 * the result back.
 */
#include "http/PrettyPrint.h"

#include "shell/EditorSchemes.h"
#include "tools/HtmlFormatter.h"
#include "tools/JsonFormatter.h"
#include "tools/XmlFormatter.h"

#include <Tamb/SystemThreads/HandOff.h>

#include <QList>

#include <memory>
#include <thread>

namespace Larkspan {
namespace {

enum class TKind { None, Json, Xml, Html };

// Expects lower case, since the searches are case-sensitive. The order matters:
// "application/xhtml+xml" contains both html and xml and counts as XML, while "text/html" goes to
// HTML.
TKind KindOfContentType(const QString& type)
{
    if (type.contains(u"json"))
        return TKind::Json;
    if (type.contains(u"html"))
        return type.contains(u"xml") ? TKind::Xml : TKind::Html;
    if (type.contains(u"xml"))
        return TKind::Xml;
    return TKind::None;
}

TKind KindOfBody(const QString& text)
{
    for (const QChar c : text) {
        // Leading blanks and a byte-order mark decide nothing; the first other character does, so
        // " [1]" is JSON and "hello" is no kind.
        if (c.isSpace() || c == QChar(0xFEFF))
            continue;
        if (c == u'{' || c == u'[')
            return TKind::Json;
        return c == u'<' ? TKind::Xml : TKind::None;
    }
    return TKind::None;
}

TPrettyResult Formatted(const TFormatResult& result, int scheme)
{
    if (!result.Ok())
        return {std::nullopt, QStringLiteral("Not formatted: %1").arg(result.error)};
    return {TPrettyText{*result.text, scheme}, {}};
}

} // namespace

TPrettyResult PrettyPrint(const QString& text, const QString& contentType)
{
    if (text.isEmpty())
        return {};
    TKind kind = KindOfContentType(contentType);
    // A type such as "text/plain" names no format, so the body decides.
    if (kind == TKind::None)
        kind = KindOfBody(text);
    if (kind == TKind::None)
        return {};
    // Comes after the kind is known, so long plain text gets no note. The limit of 67108864
    // characters is reported as 67 million.
    if (text.size() > kPrettyMaxLength) {
        return {std::nullopt, QStringLiteral("Not formatted: the body is longer than %1 million characters.")
                                  .arg(kPrettyMaxLength / 1000000)};
    }
    switch (kind) {
    case TKind::Json:
        return Formatted(TJsonFormatter::Format(text, TJsonFormatter::TTop::Container), EditorSchemes::JSON);
    case TKind::Xml: {
        // XHTML and HTML that happens to be well-formed read as XML.
        const TFormatResult xml = TXmlFormatter::Format(text);
        // When the content type said XML, the XML error is reported; when only a leading "<"
        // suggested it, HTML gets a try.
        if (xml.Ok() || KindOfContentType(contentType) == TKind::Xml)
            return Formatted(xml, EditorSchemes::XML);
        return Formatted(THtmlFormatter::Format(text), EditorSchemes::HTML);
    }
    case TKind::Html:
        return Formatted(THtmlFormatter::Format(text), EditorSchemes::HTML);
    case TKind::None:
        break;
    }
    return {};
}

void PrettyPrintLater(const QString& text, const QString& contentType,
                      std::function<void(const TPrettyResult&)> done)
{
    // Nobody waits for the thread: its result is handed over, or dropped
    // when the program closes first.
    std::thread([text, contentType, done = std::move(done)] {
        // Works on the lambda's own copies, because the caller's strings may be gone by the time
        // this runs.
        const TPrettyResult result = PrettyPrint(text, contentType);
        Tamb::HandOff::PostToUiThread([done, result] { done(result); });
    }).detach();
}

QString ContentTypeOf(const QByteArray& headerLines)
{
    QString type;
    for (const QByteArray& line : headerLines.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed().compare("content-type", Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray value = line.mid(colon + 1);
        const qsizetype semicolon = value.indexOf(';');
        type = QString::fromLatin1(value.left(semicolon).trimmed()).toLower();
    }
    return type;
}

} // namespace Larkspan
