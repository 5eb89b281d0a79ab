#include "sockets/PayloadText.h"

#include <Tamb/Text/AnsiCodePage.h>

#include <algorithm>

namespace Larkspan {

QByteArray AsciiBytes(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i; // one character, one "?"
        }
        bytes.append(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '?');
    }
    return bytes;
}

QByteArray AnsiBytes(QStringView text)
{
    return Tamb::AnsiCodePage::Encode(text);
}

QString BytesAsText(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        *out++ = QChar(value < 128 ? value : u'?');
    }
    return text;
}

QString JoinEditorLines(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

QStringList SplitLongText(const QString& text, qsizetype maximum)
{
    if (maximum <= 1 || text.size() <= maximum) {
        return {text};
    }
    QStringList pieces;
    pieces.reserve(text.size() / maximum + 1);
    for (qsizetype at = 0; at < text.size();) {
        qsizetype length = std::min(maximum, text.size() - at);
        if (at + length < text.size() && text[at + length - 1].isHighSurrogate()) {
            --length;
        }
        pieces.append(text.mid(at, length));
        at += length;
    }
    return pieces;
}

std::optional<QByteArray> ParseHexBytes(QStringView text, QString& error)
{
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    int high = -1;
    qsizetype digits = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            continue;
        }
        static const QString digitsText = QStringLiteral("0123456789abcdef");
        const int value = c.unicode() < 128 ? static_cast<int>(digitsText.indexOf(c.toLower())) : -1;
        if (value < 0) {
            error = QStringLiteral("\"%1\" at position %2 is not a hex digit.")
                        .arg(QString(c))
                        .arg(i + 1);
            return std::nullopt;
        }
        ++digits;
        if (high < 0) {
            high = value;
        } else {
            bytes.append(static_cast<char>(high * 16 + value));
            high = -1;
        }
    }
    if (high >= 0) {
        error = QStringLiteral("The hex text has an odd number of digits (%1); every byte needs two.")
                    .arg(digits);
        return std::nullopt;
    }
    return bytes;
}

std::optional<QByteArray> TypedPayload(QStringView text, bool hex, TTextEncoder encode, QString& error)
{
    if (hex) {
        return ParseHexBytes(text, error);
    }
    return encode(text);
}

} // namespace Larkspan
