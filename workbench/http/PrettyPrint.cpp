#include "http/PrettyPrint.h"

#include "shell/EditorSchemes.h"
#include "tools/HtmlFormatter.h"
#include "tools/JsonFormatter.h"
#include "tools/XmlFormatter.h"

#include <QList>
#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace Larkspan {
namespace {

enum class TKind { None, Json, Xml, Html };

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
    if (kind == TKind::None)
        kind = KindOfBody(text);
    if (kind == TKind::None)
        return {};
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

QFuture<TPrettyResult> PrettyPrintLater(const QString& text, const QString& contentType)
{
    auto promise = std::make_shared<QPromise<TPrettyResult>>();
    QFuture<TPrettyResult> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, text, contentType] {
        promise->addResult(PrettyPrint(text, contentType));
        promise->finish();
    });
    return future;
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
