#include "projects/ProjectValues.h"

#include "shell/EditorSchemes.h"

#include "Tamb/JSON/JSON.h"
#include "platform/HugePages.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>

namespace Larkspan::ProjectValues {
namespace {

// Whether every line break in `text` is already CR LF.
bool AllCrLf(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n') {
            return false;
        }
        if (c == u'\r') {
            if (i + 1 == text.size() || text[i + 1] != u'\n') {
                return false;
            }
            ++i;
        }
    }
    return true;
}

// Appends `text` to `into` with every line break as CR LF.
void AppendWithCrLf(QStringView text, QString& into)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            into += c;
            continue;
        }
        into += QLatin1StringView("\r\n");
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i;
        }
    }
}

// Every line break as CR LF.
QString WithCrLf(const QString& text)
{
    // Editor texts mostly have CR LF throughout already.
    if (AllCrLf(text)) {
        return text;
    }
    QString result;
    result.reserve(text.size() + text.size() / 32);
    AppendWithCrLf(text, result);
    return result;
}

constexpr char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of each Base64 character; 0xFF for any other.
constexpr std::array<quint8, 128> kBase64Values = [] {
    std::array<quint8, 128> values{};
    values.fill(0xFF);
    for (quint8 i = 0; i < 64; ++i) {
        values[static_cast<unsigned char>(kBase64Digits[i])] = i;
    }
    return values;
}();

// Writes the Base64 of `size` bytes at `out`, padded; returns the end.
char* Base64To(char* out, const unsigned char* in, qsizetype size)
{
    qsizetype i = 0;
    for (; i + 3 <= size; i += 3) {
        const quint32 group = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8) | in[i + 2];
        *out++ = kBase64Digits[group >> 18];
        *out++ = kBase64Digits[(group >> 12) & 63];
        *out++ = kBase64Digits[(group >> 6) & 63];
        *out++ = kBase64Digits[group & 63];
    }
    if (const qsizetype left = size - i; left > 0) {
        const quint32 group = (quint32(in[i]) << 16) | (left == 2 ? quint32(in[i + 1]) << 8 : 0);
        *out++ = kBase64Digits[group >> 18];
        *out++ = kBase64Digits[(group >> 12) & 63];
        *out++ = left == 2 ? kBase64Digits[(group >> 6) & 63] : '=';
        *out++ = '=';
    }
    return out;
}

QString ToBase64(QByteArrayView bytes)
{
    QByteArray text((bytes.size() + 2) / 3 * 4, Qt::Uninitialized);
    Base64To(text.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return QString::fromLatin1(text);
}


char16_t Unit(QChar c)
{
    return c.unicode();
}

char16_t Unit(char c)
{
    return static_cast<unsigned char>(c);
}

// The value of a Base64 character, or 0xFF.
quint32 Base64Value(char16_t c)
{
    return c < kBase64Values.size() ? kBase64Values[c] : 0xFF;
}

// Decodes strict Base64 (standard alphabet, padded, no breaks), handing the
// bytes to `put` in pieces of a small buffer; false when `value` is none.
template <class TText, class TPut>
bool DecodeBase64Pieces(TText value, TPut put)
{
    const qsizetype size = value.size();
    if (size % 4 != 0) {
        return false;
    }
    qsizetype padding = 0;
    if (size > 0 && Unit(value[size - 1]) == u'=') {
        padding = Unit(value[size - 2]) == u'=' ? 2 : 1;
    }
    // Whole groups of four; the padded one last.
    const qsizetype whole = padding > 0 ? size - 4 : size;
    constexpr qsizetype kGroups = 16 * 1024;
    QByteArray bytes(kGroups * 3, Qt::Uninitialized);
    for (qsizetype start = 0; start < whole;) {
        const qsizetype end = std::min(whole, start + kGroups * 4);
        char* out = bytes.data();
        for (qsizetype i = start; i < end; i += 4) {
            const quint32 a = Base64Value(Unit(value[i]));
            const quint32 b = Base64Value(Unit(value[i + 1]));
            const quint32 c = Base64Value(Unit(value[i + 2]));
            const quint32 d = Base64Value(Unit(value[i + 3]));
            if ((a | b | c | d) > 63) {
                return false;
            }
            const quint32 group = a << 18 | b << 12 | c << 6 | d;
            *out++ = static_cast<char>(group >> 16);
            *out++ = static_cast<char>(group >> 8);
            *out++ = static_cast<char>(group);
        }
        put(QByteArrayView(bytes.data(), out - bytes.data()));
        start = end;
    }
    if (padding > 0) {
        quint32 group = 0;
        for (qsizetype i = whole; i < size - padding; ++i) {
            const quint32 digit = Base64Value(Unit(value[i]));
            if (digit > 63) {
                return false;
            }
            group = group << 6 | digit;
        }
        // The bits below the last whole byte are not looked at.
        if (padding == 2) {
            bytes[0] = static_cast<char>(group >> 4);
        } else {
            bytes[0] = static_cast<char>(group >> 10);
            bytes[1] = static_cast<char>(group >> 2);
        }
        put(QByteArrayView(bytes.data(), 3 - padding));
    }
    return true;
}

template <class TText>
std::optional<QByteArray> Base64Bytes(TText value)
{
    QByteArray bytes;
    bytes.reserve(value.size() / 4 * 3);
    if (!DecodeBase64Pieces(value, [&bytes](QByteArrayView piece) { bytes.append(piece); })) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace

std::optional<QByteArray> DecodeBase64(QStringView value)
{
    return Base64Bytes(value);
}

std::optional<QByteArray> DecodeBase64(QByteArrayView value)
{
    return Base64Bytes(value);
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
    QString value;
    value.reserve(text.size() / 3 * 4 + 4);
    WriteEditorText(text, [&value](QByteArrayView piece) { value.append(QLatin1StringView(piece)); });
    return value;
}

void WriteEditorText(QStringView text, const std::function<void(QByteArrayView piece)>& put)
{
    // The text goes through in slices: each becomes UTF-8 with CR LF breaks,
    // whose whole groups of three bytes become Base64; the one or two bytes
    // left over start the next slice.
    constexpr qsizetype kSlice = 16 * 1024;
    QString crlf;
    // A character is at most three bytes, and so is a line break it becomes.
    QByteArray bytes(2 + 3 * kSlice, Qt::Uninitialized);
    QByteArray encoded((bytes.size() + 2) / 3 * 4, Qt::Uninitialized);
    char* const start = bytes.data();
    qsizetype left = 0;
    while (!text.isEmpty()) {
        qsizetype take = std::min(text.size(), kSlice);
        // A surrogate pair and a CR LF are never cut apart.
        if (take < text.size() && (text[take - 1].isHighSurrogate() || text[take - 1] == u'\r')) {
            --take;
        }
        QStringView slice = text.first(take);
        text = text.sliced(take);
        if (!AllCrLf(slice)) {
            crlf.resize(0);
            AppendWithCrLf(slice, crlf);
            slice = crlf;
        }
        // As QString::toUtf8 has it, a lone surrogate included.
        const QByteArray utf8 = slice.toUtf8();
        std::memcpy(start + left, utf8.constData(), static_cast<size_t>(utf8.size()));
        const qsizetype size = left + utf8.size();
        const qsizetype whole = size / 3 * 3;
        const char* end = Base64To(encoded.data(), reinterpret_cast<const unsigned char*>(start), whole);
        put(QByteArrayView(encoded.constData(), end - encoded.constData()));
        left = size - whole;
        std::memmove(start, start + whole, static_cast<size_t>(left));
    }
    if (left > 0) {
        const char* end = Base64To(encoded.data(), reinterpret_cast<const unsigned char*>(start), left);
        put(QByteArrayView(encoded.constData(), end - encoded.constData()));
    }
}

namespace {

// Base64 to UTF-8 to text in one pass through a small buffer, strictly: the
// bytes are never held whole, and a text of megabytes is written once.
template <class TText>
std::optional<QString> EditorText(TText value)
{
    // No more characters than bytes.
    QString text(value.size() / 4 * 3 + 4, Qt::Uninitialized);
    Platform::PreferHugePages(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    QChar* out = text.data();
    QStringDecoder utf8(QStringConverter::Utf8);
    // Whether every line break is CR LF, checked while the text is at hand:
    // as many CRs as LFs, and a CR before every LF.
    qsizetype crs = 0;
    qsizetype lfs = 0;
    bool crBeforeLf = true;
    QChar last;
    const auto decode = [&](QByteArrayView bytes) {
        const QStringView part(out, utf8.appendToBuffer(out, bytes));
        out += part.size();
        if (part.isEmpty()) {
            return;
        }
        crs += part.count(u'\r');
        for (qsizetype lf = part.indexOf(u'\n'); lf >= 0 && crBeforeLf; lf = part.indexOf(u'\n', lf + 1)) {
            ++lfs;
            crBeforeLf = (lf == 0 ? last : part[lf - 1]) == u'\r';
        }
        last = part.back();
    };
    if (!DecodeBase64Pieces(value, decode)) {
        return std::nullopt;
    }
    // A sequence cut off by the end is invalid: a line break after it shows it.
    QChar probe[4];
    utf8.appendToBuffer(probe, "\n");
    if (utf8.hasError()) {
        return std::nullopt;
    }
    text.truncate(out - text.constData());
    if (text.size() < text.capacity() / 2) {
        text.squeeze();
    }
    return crBeforeLf && crs == lfs ? text : WithCrLf(text);
}

} // namespace

std::optional<QString> DecodeEditorText(QStringView value)
{
    return EditorText(value);
}

std::optional<QString> DecodeEditorText(QByteArrayView value)
{
    return EditorText(value);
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
