/*
 * Builds the JSON of a version request by joining strings in a fixed order, with each of the
 * caller's values passed through QuoteAsciiJson.
 */
#include "Tamb/APIUpdate/UpdateRequest.h"

namespace Tamb {

QString QuoteAsciiJson(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'"' || unit == u'\\') {
            out += u'\\';
            out += c;
        } else if (unit < 32 || unit > 127) {
            out += QStringLiteral("\\u") + QString::number(unit, 16).toUpper().rightJustified(4, u'0');
        } else {
            out += c;
        }
    }
    out += u'"';
    return out;
}

QByteArray UpdateRequestBody(const QString& appId, const TVersion& clientVersion, const QString& uniqueIdentifier)
{
    QString body = QStringLiteral("{\"mode\":\"getversion\",\"app\":") + QuoteAsciiJson(appId);
    if (!clientVersion.IsEmpty()) {
        body += QStringLiteral(",\"client-version\":") + QuoteAsciiJson(clientVersion.ToString());
    }
    if (!uniqueIdentifier.isEmpty()) {
        body += QStringLiteral(",\"uuid\":") + QuoteAsciiJson(uniqueIdentifier);
    }
    body += u'}';
    return body.toUtf8();
}

} // namespace Tamb
