#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Larkspan {

// The header editor's lines: one "Name: value" a line, empty lines ignored.
// Names are looked up by a prefix of the whole line, so "accept" also finds an
// Accept-Language line above an Accept line: the first match wins.
namespace HeaderLines {

// The value of the first line that starts with `name` (case-insensitive): the
// line without its first length(name) + 1 characters, leading spaces trimmed.
QString GetHeaderValue(const QStringList& lines, const QString& name);
bool HeaderExists(const QStringList& lines, const QString& name);
// Replaces the first line found by `name` with "Name: value", or appends it.
void SetHeaderValue(QStringList& lines, const QString& name, const QString& value);

// The warning for the first line that is not "name:value" with a name of
// token characters (letters, digits and !#$%&'*+-.^_`|~), lines counted from 1
// including empty ones; empty when every line passes.
QString Validate(const QStringList& lines);

// Activity-log warnings about headers the client adds itself.
QStringList RedundantHeaderWarnings(const QStringList& lines, bool compressorEnabled);

// The name of a "Name: value" line; empty without one.
QString NameOf(const QString& line);
// Whether a line's whole name is `name`, ignoring case.
bool HasLineNamed(const QStringList& lines, const QString& name);

// The header list handed to the HTTP client: the client's defaults (or their
// removal) first, then the typed lines exactly as typed, in the system's code
// page. A typed line replaces a default of the same whole name.
struct TSendOptions {
    bool AllowDefaultHeaders = true;
    bool SendsBody = false;
};
QList<QByteArray> SendList(const QStringList& lines, const TSendOptions& options);

inline constexpr char kDefaultAccept[] = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
inline constexpr char kDefaultUserAgent[] = "Mozilla/3.0 (compatible; Indy Library)";

} // namespace HeaderLines

} // namespace Larkspan
