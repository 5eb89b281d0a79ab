#pragma once

#include <QString>

#include <optional>

namespace Larkspan {

// The URL field's text percent-encoded (path and query each by its own rules);
// nothing when the text cannot be parsed as a URL. An empty text stays empty.
std::optional<QString> EncodeRequestUrl(const QString& text);

} // namespace Larkspan
