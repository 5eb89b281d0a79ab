#pragma once

#include "Tamb/Version/Version.h"

#include <QByteArray>
#include <QString>

namespace Tamb {

// The body of a version request: a compact JSON object in UTF-8 with "mode"
// "getversion", "app", then "client-version" (four parts) unless the version
// is empty and "uuid" unless it is empty. Characters below 32 and above 127
// are written as \u escapes, so the body is plain ASCII.
QByteArray UpdateRequestBody(const QString& appId, const TVersion& clientVersion, const QString& uniqueIdentifier);

// A quoted JSON string with the escapes above.
QString QuoteAsciiJson(const QString& text);

} // namespace Tamb
