#include "tools/HtmlCharacters.h"

#include <algorithm>
#include <array>
#include <optional>

namespace Larkspan::HtmlCharacters {
namespace {

struct TNamedReference {
    QStringView name; // after the "&", with its ";"
    QChar character;
};

constexpr std::array<TNamedReference, 5> kNamed{{
    {u"amp;", u'&'},
    {u"apos;", u'\''},
    {u"gt;", u'>'},
    {u"lt;", u'<'},
    {u"quot;", u'"'},
}};

constexpr char32_t kLastCodePoint = 0x10FFFF;

int DigitValue(QChar digit, int base)
{
    const char16_t c = digit.unicode();
    int value = -1;
    if (c >= u'0' && c <= u'9')
        value = c - u'0';
    else if (c >= u'a' && c <= u'f')
        value = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        value = c - u'A' + 10;
    return value < base ? value : -1;
}

// The code a numeric reference names, or nothing when it is not a number.
// Codes beyond the last code point are all reported as one past it.
std::optional<char32_t> ParseNumber(QStringView number)
{
    int base = 10;
    for (QStringView prefix : {QStringView(u"0x"), QStringView(u"x"), QStringView(u"X"), QStringView(u"$")}) {
        if (number.startsWith(prefix)) {
            base = 16;
            number = number.mid(prefix.size());
            break;
        }
    }
    if (number.isEmpty())
        return std::nullopt;
    char32_t code = 0;
    for (QChar digit : number) {
        const int value = DigitValue(digit, base);
        if (value < 0)
            return std::nullopt;
        code = std::min<char32_t>(code * base + value, kLastCodePoint + 1);
    }
    return code;
}

// Where the characters a number may hold (a prefix, then hex digits) end.
qsizetype NumberEnd(QStringView text, qsizetype from)
{
    qsizetype i = from;
    for (QStringView prefix : {QStringView(u"0x"), QStringView(u"x"), QStringView(u"X"), QStringView(u"$")}) {
        if (text.mid(i).startsWith(prefix)) {
            i += prefix.size();
            break;
        }
    }
    while (i < text.size() && DigitValue(text[i], 16) >= 0)
        ++i;
    return i;
}

// A character the text can hold: not NUL (it ends an editor's text), not half
// of a surrogate pair, not beyond Unicode.
bool IsHoldable(char32_t code)
{
    return code != 0 && code <= kLastCodePoint && !(code >= 0xD800 && code <= 0xDFFF);
}

} // namespace

QString Encode(const QString& text)
{
    QString encoded;
    encoded.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\0':
            return encoded;
        case u'"':
            encoded += QStringLiteral("&quot;");
            break;
        case u'&':
            encoded += QStringLiteral("&amp;");
            break;
        case u'<':
            encoded += QStringLiteral("&lt;");
            break;
        case u'>':
            encoded += QStringLiteral("&gt;");
            break;
        default:
            encoded += c;
        }
    }
    return encoded;
}

TFormatResult Decode(const QString& text)
{
    QString decoded;
    decoded.reserve(text.size());
    const QStringView all(text);
    qsizetype i = 0;
    while (i < all.size()) {
        if (all[i] != u'&') {
            // The text up to the next ampersand as it is, in one piece.
            const qsizetype next = all.indexOf(u'&', i);
            const qsizetype end = next < 0 ? all.size() : next;
            decoded += all.mid(i, end - i);
            i = end;
            continue;
        }
        const QStringView rest = all.mid(i + 1);
        const auto named = std::find_if(kNamed.begin(), kNamed.end(),
                                        [rest](const TNamedReference& ref) { return rest.startsWith(ref.name); });
        if (named != kNamed.end()) {
            decoded += named->character;
            i += 1 + named->name.size();
            continue;
        }
        if (rest.startsWith(u'#')) {
            // A number runs to the next ";" or the end; the scan stops at the
            // first character no number holds, so decoding stays linear.
            const qsizetype end = NumberEnd(rest, 1);
            const bool terminated = end == rest.size() || rest[end] == u';';
            const QStringView number = rest.mid(1, end - 1);
            if (const std::optional<char32_t> code = terminated ? ParseNumber(number) : std::nullopt) {
                if (!IsHoldable(*code)) {
                    return TFormatResult::Failure(
                        QStringLiteral("\"&#%1;\" does not stand for a character.").arg(number));
                }
                decoded += QString::fromUcs4(&*code, 1);
                i += 1 + end + (end < rest.size() ? 1 : 0);
                continue;
            }
        }
        decoded += u'&';
        ++i;
    }
    return TFormatResult::Success(decoded);
}

} // namespace Larkspan::HtmlCharacters
