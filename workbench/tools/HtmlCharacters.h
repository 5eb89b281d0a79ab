#pragma once

#include "tools/FormatResult.h"

#include <QString>

// Conversion between text and its HTML-escaped form.
namespace Larkspan::HtmlCharacters {

// '"', '&', '<' and '>' become "&quot;", "&amp;", "&lt;" and "&gt;"; every
// other character stays. The text ends at its first NUL character.
QString Encode(const QString& text);

// Replaces "&amp;", "&apos;", "&gt;", "&lt;", "&quot;" (case-sensitive) and
// numeric references "&#65;", "&#x41;", "&#X41;", "&#0x41;", "&#$41;" (the ";"
// may be missing at the end of the text) by their characters. Any other "&"
// stays as it is. Fails for a numeric reference naming no character the text
// can hold (0, a surrogate, or beyond U+10FFFF).
TFormatResult Decode(const QString& text);

} // namespace Larkspan::HtmlCharacters
