#include "http/RequestUrl.h"

#include <QUrl>

namespace Larkspan {

std::optional<QString> EncodeRequestUrl(const QString& text)
{
    if (text.isEmpty()) {
        return QString();
    }
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded));
}

} // namespace Larkspan
