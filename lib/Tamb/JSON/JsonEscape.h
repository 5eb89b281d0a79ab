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

// Pieces shared by both string decoders: the character a one-letter escape
// (\" \/ \\ \b \f \n \r \t) stands for, or -1 for any other letter; and
// the code unit of the four hex digits at `digits` (\uXXXX), or -1 when one
// of them is not a hex digit. The caller checks that four are there.
int SimpleEscapeCharacter(char16_t letter);
int ParseHex4(const char16_t* digits);

} // namespace Tamb
