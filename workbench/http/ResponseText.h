#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace Larkspan {

// Bytes of a response shown as text.
namespace ResponseText {

// What Plain and Pretty show of a body at most; more would stall the window.
inline constexpr qsizetype kShownLimit = qsizetype(8) * 1024 * 1024;

// The charset a block of header lines names in its (last) Content-Type; empty when none.
QByteArray CharsetOf(const QByteArray& headerLines);

// A body as text: by the charset the headers name, else by a byte-order mark,
// else in the system's code page, where bytes that are not valid UTF-8 (in a
// UTF-8 code page) are read as Windows-1252 instead.
QString Decode(QByteArrayView body, const QByteArray& headerLines);

// Header lines as text: the system's code page, Windows-1252 for bytes that
// are not valid UTF-8.
QString DecodeHeaders(QByteArrayView lines);

// NUL characters as a visible mark, so no view cuts the text there.
QString WithVisibleNul(QString text);

// What a text view shows of a body: at most the first kShownLimit bytes,
// decoded, NULs made visible, and a closing line saying how much more there
// is. `truncated` tells whether that line was added.
QString Shown(const QByteArray& body, const QByteArray& headerLines, bool* truncated = nullptr,
              qsizetype limit = kShownLimit);

// The Plain view wraps texts up to this many characters; longer ones are
// shown unwrapped with no line longer than kPlainLineWidth characters.
inline constexpr qsizetype kPlainWrapLimit = 256 * 1024;
inline constexpr qsizetype kPlainLineWidth = 2000;

// Lines longer than `width` characters broken into parts of that length (a
// surrogate pair is never split): an editor lays out a whole line to show any
// of it, and one line of megabytes would hold the window for seconds.
// `broken` tells whether any line was.
QString InShortLines(const QString& text, qsizetype width, bool* broken = nullptr);

// What the Plain view shows of a body: Shown, and for a text too long to
// wrap, its long lines in parts with a closing line saying so. `wrap` tells
// whether the text is short enough to be wrapped.
QString PlainText(const QByteArray& body, const QByteArray& headerLines, bool* wrap);

} // namespace ResponseText

} // namespace Larkspan
