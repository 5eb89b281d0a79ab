#pragma once

#include "http/RequestTemplates.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// The encodings of project values that are more than plain text or numbers.
namespace Larkspan::ProjectValues {

// An editor's text: its lines joined by CR LF (a final line break kept as
// one), as UTF-8, in standard Base64 without line breaks.
QString EncodeEditorText(const QString& text);
// The same value handed to `put` piece by piece, so neither the text's bytes
// nor their Base64 are ever held whole.
void WriteEditorText(QStringView text, const std::function<void(QByteArrayView piece)>& put);
// The text back with CR LF line breaks, or nothing when the value is not
// strict Base64 or not valid UTF-8.
std::optional<QString> DecodeEditorText(QStringView value);
// The same from the value's bytes as an ANSI or UTF-8 file holds them.
std::optional<QString> DecodeEditorText(QByteArrayView value);

// One of the seven stored scheme names, matched without case; anything else
// is "SynGeneralSyn1".
QString SchemeFromName(QStringView name);

// The templates as the Base64 of their compact JSON object, each template an
// array of its texts.
QString EncodeTemplates(const TRequestTemplates& templates);

struct TTemplatesRead {
    TRequestTemplates Templates;
    // The value is not Base64 or UTF-8: it counts as damaged.
    bool Damaged = false;
    // Why the JSON was not (wholly) taken; the templates before the fault stay.
    QString Error;
};
// Not an object: none. A member that is not an array of strings ends the
// reading, keeping the templates before it.
TTemplatesRead DecodeTemplates(QStringView value);

// Strict Base64 (standard alphabet, padded, no breaks) to bytes.
std::optional<QByteArray> DecodeBase64(QStringView value);
std::optional<QByteArray> DecodeBase64(QByteArrayView value);
// Strict UTF-8 to text.
std::optional<QString> DecodeUtf8(const QByteArray& bytes);

} // namespace Larkspan::ProjectValues
