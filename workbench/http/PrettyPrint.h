#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace Larkspan {

// A response body pretty-printed, with the colouring scheme (EditorSchemes
// tag) that suits it.
struct TPrettyText {
    QString Text;
    int Scheme = 0;
};

// The body formatted, or left as it is with one line saying why (no line for
// text that is simply not JSON, XML or HTML).
struct TPrettyResult {
    std::optional<TPrettyText> Pretty;
    QString Note;
};

// Bodies longer than this (in characters) are shown as they are.
constexpr qsizetype kPrettyMaxLength = qsizetype(64) * 1024 * 1024;

// Picks the formatter from the Content-Type (JSON, XML, HTML) and else from
// the body: a JSON object or array is JSON; text starting with "<" is XML if
// it reads as XML, else HTML; anything else is left alone. Every formatter
// changes whitespace only and refuses what it cannot format that way.
TPrettyResult PrettyPrint(const QString& text, const QString& contentType = {});

// The same on a thread of its own, for bodies too large to format while the
// window waits: `done` gets the result on the user-interface thread (unless
// the program closes first).
void PrettyPrintLater(const QString& text, const QString& contentType,
                      std::function<void(const TPrettyResult&)> done);

// The media type of the last Content-Type line among raw header lines (the
// last response's, after redirects), lower case, without parameters.
QString ContentTypeOf(const QByteArray& headerLines);

} // namespace Larkspan
