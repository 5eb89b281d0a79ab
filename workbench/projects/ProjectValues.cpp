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

constexpr char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Digit(char16_t c)
{
    if (c >= u'A' && c <= u'Z') {
        return c - u'A';
    }
    if (c >= u'a' && c <= u'z') {
        return c - u'a' + 26;
    }
    if (c >= u'0' && c <= u'9') {
        return c - u'0' + 52;
    }
    return c == u'+' ? 62 : (c == u'/' ? 63 : -1);
}

// Straight from the bytes to the text the file holds: editor texts are
// megabytes long, and each step between would be another copy.
QString ToBase64(QByteArrayView bytes)
{
    QString text((bytes.size() + 2) / 3 * 4, Qt::Uninitialized);
    QChar* out = text.data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    qsizetype i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const quint32 group = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8) | in[i + 2];
        *out++ = QLatin1Char(kBase64Digits[group >> 18]);
        *out++ = QLatin1Char(kBase64Digits[(group >> 12) & 63]);
        *out++ = QLatin1Char(kBase64Digits[(group >> 6) & 63]);
        *out++ = QLatin1Char(kBase64Digits[group & 63]);
    }
    if (const qsizetype left = bytes.size() - i; left > 0) {
        const quint32 group = (quint32(in[i]) << 16) | (left == 2 ? quint32(in[i + 1]) << 8 : 0);
        *out++ = QLatin1Char(kBase64Digits[group >> 18]);
        *out++ = QLatin1Char(kBase64Digits[(group >> 12) & 63]);
        *out++ = left == 2 ? QLatin1Char(kBase64Digits[(group >> 6) & 63]) : QLatin1Char('=');
        *out++ = QLatin1Char('=');
    }
    return text;
}

} // namespace

std::optional<QByteArray> DecodeBase64(QStringView value)
{
    // Strict: every character of the alphabet, padding only at the end.
    const qsizetype size = value.size();
    if (size % 4 != 0) {
        return std::nullopt;
    }
    qsizetype padding = 0;
    if (size > 0 && value[size - 1] == u'=') {
        padding = value[size - 2] == u'=' ? 2 : 1;
    }
    QByteArray bytes(size / 4 * 3 - padding, Qt::Uninitialized);
    char* out = bytes.data();
    quint32 group = 0;
    int digits = 0;
    for (qsizetype i = 0; i < size - padding; ++i) {
        const int digit = Base64Digit(value[i].unicode());
        if (digit < 0) {
            return std::nullopt;
        }
        group = (group << 6) | static_cast<quint32>(digit);
        if (++digits == 4) {
            *out++ = static_cast<char>(group >> 16);
            *out++ = static_cast<char>(group >> 8);
            *out++ = static_cast<char>(group);
            group = 0;
            digits = 0;
        }
    }
    if (digits == 2) {
        *out++ = static_cast<char>(group >> 4);
    } else if (digits == 3) {
        *out++ = static_cast<char>(group >> 10);
        *out++ = static_cast<char>(group >> 2);
    }
    return bytes;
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
