/*
 * Turns response bytes into text that an editor can show. PlainText calls Shown, which cuts the
 * body to a byte limit, has Decode choose the encoding and marks NULs; if the text is too long to
 * wrap, InShortLines then breaks its long lines. The body itself is left unchanged, and closing
 * notes tell the user what was cut or broken.
 */
#include "http/ResponseText.h"

#include "Tamb/Text/AnsiCodePage.h"
#include "platform/SystemCodePage.h"

#include <QList>
#include <optional>
#include <QStringDecoder>

namespace Larkspan::ResponseText {

namespace {

constexpr char16_t kNulMark = u'\u2400';

QString Megabytes(qsizetype bytes)
{
    return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

// The UTF-8 text of `bytes`, or nothing when they are not valid UTF-8. A
// sequence cut at the end (a shown prefix) is no error.
std::optional<QString> StrictUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // Asked only after the assignment above, because decode() does its work when its result is
    // turned into a QString.
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

QString InSystemCodePage(QByteArrayView bytes)
{
    if (!Platform::SystemCodePage::IsUtf8()) {
        return Platform::SystemCodePage::Decode(bytes);
    }
    // The byte E9 followed by a space is not valid UTF-8, so the whole text is then read as
    // Windows-1252, where E9 is "é".
    if (std::optional<QString> text = StrictUtf8(bytes)) {
        return *text;
    }
    return Tamb::AnsiCodePage::Decode(bytes);
}

} // namespace

QByteArray CharsetOf(const QByteArray& headerLines)
{
    QByteArray charset;
    for (const QByteArray& line : headerLines.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || line.left(colon).trimmed().toLower() != "content-type") {
            continue;
        }
        // A later Content-Type without a charset must not inherit the one from an earlier
        // response.
        charset.clear();
        for (const QByteArray& parameter : line.mid(colon + 1).split(';')) {
            const qsizetype equals = parameter.indexOf('=');
            if (equals > 0 && parameter.left(equals).trimmed().toLower() == "charset") {
                QByteArray value = parameter.mid(equals + 1).trimmed();
                // A quoted value, as in charset="utf-8", loses its quotes; the size check keeps a
                // lone quote from passing as both ends.
                if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
                    value = value.mid(1, value.size() - 2);
                }
                charset = value;
            }
        }
    }
    return charset;
}

QString Decode(QByteArrayView body, const QByteArray& headerLines)
{
    const QByteArray charset = CharsetOf(headerLines);
    if (!charset.isEmpty()) {
        const QByteArray lower = charset.toLower();
        // Web pages mean Windows-1252 by these names.
        if (lower == "iso-8859-1" || lower == "latin1" || lower == "us-ascii" || lower == "windows-1252") {
            return Tamb::AnsiCodePage::Decode(body);
        }
        QStringDecoder decoder(charset.constData());
        // An unknown charset name is ignored, and the byte-order mark or the system's code page
        // decides.
        if (decoder.isValid()) {
            return decoder.decode(body);
        }
    }
    if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(body)) {
        QStringDecoder decoder(*bom);
        return decoder.decode(body);
    }
    return InSystemCodePage(body);
}

QString DecodeHeaders(QByteArrayView lines)
{
    return InSystemCodePage(lines);
}

QString WithVisibleNul(QString text)
{
    // One character replaces one, so the length and all positions stay the same.
    return text.replace(QChar(0), QChar(kNulMark));
}

QString Shown(const QByteArray& body, const QByteArray& headerLines, bool* truncated, qsizetype limit)
{
    // A body of exactly the limit is shown whole. The cut falls on bytes, before decoding: with
    // the default limit, a 10 MB body is noted as the first 8.0 MB of 10.0 MB, with 2.0 MB more.
    const bool cut = body.size() > limit;
    if (truncated != nullptr) {
        *truncated = cut;
    }
    QString text = WithVisibleNul(Decode(QByteArrayView(body).first(cut ? limit : body.size()), headerLines));
    if (cut) {
        text += QStringLiteral("\n\n[Only the first %1 of %2 are shown here; %3 more follow. The Hex view and "
                               "\"Export Response Body\" have all of it.]")
                    .arg(Megabytes(limit), Megabytes(body.size()), Megabytes(body.size() - limit));
    }
    return text;
}

// Walks the text once, counting UTF-16 units since the last line end. With width 3, "abcdefg" is
// shown as the lines "abc", "def" and "g". The width must be above zero, as the first break
// divides by it.
QString InShortLines(const QString& text, qsizetype width, bool* broken)
{
    if (broken != nullptr) {
        *broken = false;
    }
    QString result;
    qsizetype column = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n' || c == u'\r') {
            column = 0;
        } else if (column >= width && !c.isLowSurrogate()) {
            // A null result means nothing is broken yet. The first break copies all the text
            // before it; a text without long lines is returned as it came.
            if (result.isNull()) {
                result.reserve(text.size() + text.size() / width + 1);
                result.append(QStringView(text).first(i));
            }
            result.append(u'\n');
            column = 0;
            if (broken != nullptr) {
                *broken = true;
            }
        }
        if (!result.isNull()) {
            result.append(c);
        }
        if (c != u'\n' && c != u'\r') {
            ++column;
        }
    }
    return result.isNull() ? text : result;
}

QString PlainText(const QByteArray& body, const QByteArray& headerLines, bool* wrap)
{
    QString text = Shown(body, headerLines);
    *wrap = text.size() <= kPlainWrapLimit;
    // The length is that of the decoded text, including any closing line from Shown.
    if (*wrap) {
        return text;
    }
    bool broken = false;
    text = InShortLines(text, kPlainLineWidth, &broken);
    // Added after the breaking, so the note itself is not cut up.
    if (broken) {
        text += QStringLiteral("\n\n[Lines longer than %L1 characters are shown in parts of %L1; the Hex view "
                               "and \"Export Response Body\" have them whole.]")
                    .arg(kPlainLineWidth);
    }
    return text;
}

} // namespace Larkspan::ResponseText
