#pragma once

#include "Tamb/Languages/ListID.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace Tamb {

// The readable source of one page: UTF-8 text, one `key=value` per line. The
// key is everything before the first "="; the value everything after it, kept
// as written (no trimming). In values, \r \n \t and \\ stand for a carriage
// return, a line feed, a tab and a backslash. Empty lines and lines whose
// first character is "#" are skipped. A leading byte-order mark and CR LF line
// ends are accepted.
//
// Returns the entries in source order, or nothing with `error` set (line
// number and reason) for a line without "=", an empty key, a repeated key, an
// unknown escape or text that is not UTF-8.
std::optional<TLanguagePage> ParseLocalizationSource(QByteArrayView utf8, QString* error = nullptr);

// The inverse, for tools that write sources: escapes \, CR, LF and tab.
QString EscapeLocalizationValue(const QString& value);

} // namespace Tamb
