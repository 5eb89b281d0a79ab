/*
 * Checks and percent-encodes what the user typed before a request goes out, stopping at the first
 * problem: URL syntax, empty URL, then header lines.
 */
#include "http/RequestUrl.h"

#include "http/HeaderLines.h"

#include <QUrl>

namespace Larkspan {

std::optional<QString> EncodeRequestUrl(const QString& text)
{
    // QUrl counts an empty URL as invalid, so this case is taken out first to get its own message.
    if (text.isEmpty()) {
        return QString();
    }
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded));
}

QString CheckRequestInput(const QString& urlText, const QStringList& headerLines, QString& url)
{
    const std::optional<QString> encoded = EncodeRequestUrl(urlText);
    if (!encoded) {
        return QStringLiteral("Invalid URL.");
    }
    if (encoded->isEmpty()) {
        return QStringLiteral("Request URL may not be empty.");
    }
    if (QString invalid = HeaderLines::Validate(headerLines); !invalid.isEmpty()) {
        return invalid;
    }
    // Written only once every check has passed; on a warning the caller's value stays.
    url = *encoded;
    return {};
}

} // namespace Larkspan
