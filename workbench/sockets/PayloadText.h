#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace Larkspan {

// How the socket tools turn typed text into bytes and bytes into text.

// Typed text as 7-bit ASCII: every character above 127 becomes "?".
QByteArray AsciiBytes(QStringView text);
// Typed text in the system's ANSI code page (default replies).
QByteArray AnsiBytes(QStringView text);
// Received bytes as text: every byte above 127 becomes "?".
QString BytesAsText(QByteArrayView bytes);

// Editor lines joined by CR LF, without a line break after the last one.
QString JoinEditorLines(const QStringList& lines);

// `text` cut into pieces of at most `maximum` characters (never between the
// two halves of a surrogate pair); a text within the limit is one piece.
QStringList SplitLongText(const QString& text, qsizetype maximum);

// Pairs of hex digits as bytes; spaces, tabs and line breaks are ignored
// ("0d 0a", "0D0A\r\n41"). Nothing, and `error` set, for a character that is
// no hex digit or an odd number of digits.
std::optional<QByteArray> ParseHexBytes(QStringView text, QString& error);

// Typed text as the bytes to send: hex pairs when `hex` is set, else through
// `encode` (ASCII for send boxes, the ANSI code page for default replies).
using TTextEncoder = QByteArray (*)(QStringView text);
std::optional<QByteArray> TypedPayload(QStringView text, bool hex, TTextEncoder encode, QString& error);

} // namespace Larkspan
