#pragma once

#include <QString>
#include <QStringView>

namespace Tamb {

// Appends `text` as a quoted JSON string. Control characters, the quote, the
// slash and the backslash are escaped, and so is every code unit from U+20AC
// on (surrogates included), which keeps written files plain ASCII for
// everything but the common Latin, Greek and Cyrillic ranges.
void AppendEscapedJsonString(QString& out, QStringView text);
QString EscapeJsonString(QStringView text);

// Reads a quoted JSON string (the quotes included) back into its text.
// A quote inside that is not escaped is kept as it is.
// Raises EJsonException for a missing quote or a bad escape.
QString UnescapeJsonString(QStringView quoted);

} // namespace Tamb
