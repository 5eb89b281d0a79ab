#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Larkspan {

// The URL field's text percent-encoded (path and query each by its own rules);
// nothing when the text cannot be parsed as a URL. An empty text stays empty.
std::optional<QString> EncodeRequestUrl(const QString& text);

// The URL field's text and the header lines checked as a request is sent:
// empty, with `url` set to the encoded URL, when the request may go;
// otherwise the warning for the user.
QString CheckRequestInput(const QString& urlText, const QStringList& headerLines, QString& url);

} // namespace Larkspan
