#include "projects/ProjectValues.h"

#include "shell/EditorSchemes.h"

#include "Tamb/JSON/JSON.h"

#include <QStringDecoder>

namespace Larkspan::ProjectValues {
namespace {

// Every line break as CR LF.
QString WithCrLf(const QString& text)
{
    // Editor texts mostly have CR LF throughout already.
    const qsizetype pairs = text.count(QStringLiteral("\r\n"));
    if (text.count(u'\r') == pairs && text.count(u'\n') == pairs) {
        return text;
    }
    QString result;
    result.reserve(text.size() + text.size() / 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            result += QStringLiteral("\r\n");
        } else if (c == u'\n') {
            result += QStringLiteral("\r\n");
        } else {
            result += c;
        }
    }
    return result;
}

QString ToBase64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

std::optional<QByteArray> DecodeBase64(QStringView value)
{
    // Characters outside Latin-1 become "?", which the decoder refuses like
    // every other character outside the alphabet (and bad padding).
    const QByteArray latin = value.toLatin1();
    if (latin.size() % 4 != 0) {
        return std::nullopt;
    }
    auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return std::move(decoded.decoded);
}

std::optional<QString> DecodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

QString EncodeEditorText(const QString& text)
{
    return ToBase64(WithCrLf(text).toUtf8());
}

std::optional<QString> DecodeEditorText(QStringView value)
{
    const std::optional<QByteArray> bytes = DecodeBase64(value);
    if (!bytes) {
        return std::nullopt;
    }
    const std::optional<QString> text = DecodeUtf8(*bytes);
    if (!text) {
        return std::nullopt;
    }
    return WithCrLf(*text);
}

QString SchemeFromName(QStringView name)
{
    for (int tag = 0; tag < EditorSchemes::kSchemeCount; ++tag) {
        const QString stored = EditorSchemes::SchemeName(tag);
        if (name.compare(stored, Qt::CaseInsensitive) == 0) {
            return stored;
        }
    }
    return EditorSchemes::SchemeName(EditorSchemes::None);
}

QString EncodeTemplates(const TRequestTemplates& templates)
{
    const Tamb::IJObject object = Tamb::TJObject::CreateNew();
    for (auto it = templates.cbegin(); it != templates.cend(); ++it) {
        object->PutOwned(it.key(), Tamb::StringsToJArray(it.value().Texts));
    }
    return ToBase64(object->ToJSON().toUtf8());
}

TTemplatesRead DecodeTemplates(QStringView value)
{
    TTemplatesRead read;
    if (value.isEmpty()) {
        return read;
    }
    const std::optional<QByteArray> bytes = DecodeBase64(value);
    const std::optional<QString> json = bytes ? DecodeUtf8(*bytes) : std::nullopt;
    if (!json) {
        read.Damaged = true;
        return read;
    }
    try {
        const Tamb::IJValue parsed = Tamb::ParseJson(*json);
        if (!parsed->IsObject()) {
            return read;
        }
        const Tamb::IJObject object = parsed->AsObject();
        for (int i = 0; i < object->Count(); ++i) {
            // A member that is no array of texts raises, ending the loop.
            TRequestTemplate entry;
            entry.Texts = Tamb::JArrayToStrings(object->GetMemory(i)->AsArray());
            read.Templates.insert(object->GetItemKey(i), entry);
        }
    } catch (const std::exception& error) {
        read.Error = QString::fromUtf8(error.what());
    }
    return read;
}

} // namespace Larkspan::ProjectValues
