#include "Tamb/JSON/JsonEscape.h"

#include "Tamb/JSON/JsonException.h"

namespace Tamb {

namespace {

constexpr char16_t kFirstEscapedHigh = 0x20AC;

bool NeedsEscape(char16_t c)
{
    return c < 0x20 || c == u'"' || c == u'/' || c == u'\\' || c >= kFirstEscapedHigh;
}

void AppendUnicodeEscape(QString& out, char16_t c)
{
    static const char16_t hex[] = u"0123456789ABCDEF";
    const char16_t buffer[6] = {u'\\', u'u', hex[(c >> 12) & 0xF], hex[(c >> 8) & 0xF], hex[(c >> 4) & 0xF],
                                hex[c & 0xF]};
    out.append(reinterpret_cast<const QChar*>(buffer), 6);
}

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

void AppendEscapedJsonString(QString& out, QStringView text)
{
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    out.append(u'"');
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i];
        if (!NeedsEscape(c))
            continue;
        if (i > runStart)
            out.append(text.mid(runStart, i - runStart));
        runStart = i + 1;
        switch (c) {
        case 0x08: out.append(u"\\b"); break;
        case 0x09: out.append(u"\\t"); break;
        case 0x0A: out.append(u"\\n"); break;
        case 0x0C: out.append(u"\\f"); break;
        case 0x0D: out.append(u"\\r"); break;
        case u'"': out.append(u"\\\""); break;
        case u'/': out.append(u"\\/"); break;
        case u'\\': out.append(u"\\\\"); break;
        default: AppendUnicodeEscape(out, c); break;
        }
    }
    if (size > runStart)
        out.append(text.mid(runStart));
    out.append(u'"');
}

QString EscapeJsonString(QStringView text)
{
    QString out;
    out.reserve(text.size() + 2);
    AppendEscapedJsonString(out, text);
    return out;
}

QString UnescapeJsonString(QStringView quoted)
{
    const qsizetype size = quoted.size();
    if (size < 2 || quoted.front() != u'"' || quoted.back() != u'"')
        throw EJsonException(QStringLiteral("Invalid JSON string."));
    const char16_t* data = quoted.utf16();
    const qsizetype closing = size - 1;
    QString out;
    out.reserve(size - 2);
    qsizetype runStart = 1;
    for (qsizetype i = 1; i < closing; ++i) {
        if (data[i] != u'\\')
            continue;
        if (i > runStart)
            out.append(quoted.mid(runStart, i - runStart));
        if (i + 1 == closing)
            throw EJsonException(QStringLiteral("Invalid escape sequence in JSON string."));
        const char16_t c = data[++i];
        switch (c) {
        case u'"':
        case u'/':
        case u'\\': out.append(QChar(c)); break;
        case u'b': out.append(QChar(0x08)); break;
        case u'f': out.append(QChar(0x0C)); break;
        case u'n': out.append(QChar(0x0A)); break;
        case u'r': out.append(QChar(0x0D)); break;
        case u't': out.append(QChar(0x09)); break;
        case u'u': {
            if (i + 4 >= closing)
                throw EJsonException(QStringLiteral("Incomplete \\u escape in JSON string"));
            int code = 0;
            for (int k = 1; k <= 4; ++k) {
                const int digit = HexValue(data[i + k]);
                if (digit < 0)
                    throw EJsonException(QStringLiteral("Invalid \\uXXXX escape in JSON string"));
                code = code * 16 + digit;
            }
            out.append(QChar(static_cast<char16_t>(code)));
            i += 4;
            break;
        }
        default:
            throw EJsonException(QStringLiteral("Unknown escape sequence: \\") + QChar(c));
        }
        runStart = i + 1;
    }
    if (closing > runStart)
        out.append(quoted.mid(runStart, closing - runStart));
    return out;
}

} // namespace Tamb
