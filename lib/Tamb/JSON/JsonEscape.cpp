#include "Tamb/JSON/JsonEscape.h"

#include "Tamb/JSON/JsonException.h"

namespace Tamb {

namespace {

constexpr char16_t kFirstEscapedHigh = 0x20AC;

bool NeedsEscape(char16_t c)
{
    return c < 0x20 || c == u'"' || c == u'/' || c == u'\\' || c >= kFirstEscapedHigh;
}

// Takes the four hex digits from the highest down: 0x20AC gives 2, 0, A and C.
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

// The result is an int so that -1 cannot clash with any code unit.
int SimpleEscapeCharacter(char16_t letter)
{
    switch (letter) {
    case u'"':
    case u'/':
    case u'\\': return letter;
    case u'b': return 0x08;
    case u'f': return 0x0C;
    case u'n': return 0x0A;
    case u'r': return 0x0D;
    case u't': return 0x09;
    default: return -1;
    }
}

int ParseHex4(const char16_t* digits)
{
    int code = 0;
    for (int k = 0; k < 4; ++k) {
        const int digit = HexValue(digits[k]);
        if (digit < 0)
            return -1;
        // Shifts in one digit per round: 00e9 gives 0, 0, 14 and then 14 * 16 + 9 = 233.
        code = code * 16 + digit;
    }
    return code;
}

void AppendEscapedJsonString(QString& out, QStringView text)
{
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    out.append(u'"');
    // Marks the first unit not yet written. For a/b the slash at index 1 flushes the a, writes \/
    // and moves runStart to 2; the b follows after the loop.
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
    // Without the length test a lone quote would pass for both the opening and the closing one.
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
        // A backslash right before the last quote escapes that quote, which leaves the string
        // without an end.
        if (i + 1 == closing)
            throw EJsonException(QStringLiteral("Invalid escape sequence in JSON string."));
        const char16_t c = data[++i];
        if (const int simple = SimpleEscapeCharacter(c); simple >= 0) {
            out.append(QChar(static_cast<char16_t>(simple)));
        } else if (c == u'u') {
            // Here i stands on the u, so the last digit is at i + 4 and must lie before the
            // closing quote.
            if (i + 4 >= closing)
                throw EJsonException(QStringLiteral("Incomplete \\u escape in JSON string"));
            const int code = ParseHex4(data + i + 1);
            if (code < 0)
                throw EJsonException(QStringLiteral("Invalid \\uXXXX escape in JSON string"));
            out.append(QChar(static_cast<char16_t>(code)));
            i += 4;
        } else {
            throw EJsonException(QStringLiteral("Unknown escape sequence: \\") + QChar(c));
        }
        runStart = i + 1;
    }
    if (closing > runStart)
        out.append(quoted.mid(runStart, closing - runStart));
    return out;
}

} // namespace Tamb
