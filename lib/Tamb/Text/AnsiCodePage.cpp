#include "Tamb/Text/AnsiCodePage.h"

#include <array>

namespace Tamb::AnsiCodePage {
namespace {

// 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr int kHighStart = 0x80;
constexpr int kHighEnd = 0xA0;

// The byte for `c`, or -1 when the code page has none.
int ByteOf(char16_t c)
{
    if (c < kHighStart || (c >= kHighEnd && c <= 0xFF)) {
        // Below 0x80 and from 0xA0 the code page is Latin-1; the C1 controls
        // 0x80..0x9F themselves belong only where the table has them.
        return c;
    }
    for (int i = 0; i < static_cast<int>(kHighControls.size()); ++i) {
        if (kHighControls[i] == c)
            return kHighStart + i;
    }
    return -1;
}

} // namespace

QString Decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = (b >= kHighStart && b < kHighEnd) ? QChar(kHighControls[b - kHighStart]) : QChar(b);
    }
    return text;
}

bool CanEncode(QStringView text)
{
    for (const QChar c : text) {
        if (ByteOf(c.unicode()) < 0)
            return false;
    }
    return true;
}

QByteArray Encode(QStringView text)
{
    QByteArray bytes;
    Append(bytes, text);
    return bytes;
}

void Append(QByteArray& bytes, QStringView text)
{
    const qsizetype start = bytes.size();
    bytes.resize(start + text.size());
    const char* end = Write(bytes.data() + start, text);
    bytes.truncate(end - bytes.constData());
}

char* Write(char* out, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const int byte = ByteOf(c);
        *out++ = byte < 0 ? '?' : static_cast<char>(byte);
        // A character outside the basic plane is one "?", not two.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return out;
}

} // namespace Tamb::AnsiCodePage
