// Typed text and hex payloads: never crash; hex either gives one byte per two
// digits (and reads back the same) or an error, text splits and joins without
// losing a character, and received bytes always show as 7-bit text.
#include "sockets/PayloadText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Larkspan;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromUtf8(bytes);

    QString error;
    const std::optional<QByteArray> hex = ParseHexBytes(text, error);
    if (hex) {
        qsizetype digits = 0;
        for (const QChar c : text) {
            digits += (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') ? 0 : 1;
        }
        QString again;
        const std::optional<QByteArray> back = ParseHexBytes(QString::fromLatin1(hex->toHex(' ')), again);
        if (digits != hex->size() * 2 || !back || *back != *hex) {
            std::abort();
        }
    } else if (error.isEmpty()) {
        std::abort();
    }
    QString typedError;
    const std::optional<QByteArray> typed = TypedPayload(text, false, &AsciiBytes, typedError);
    if (!typed || *typed != AsciiBytes(text)) {
        std::abort();
    }

    const QString shown = BytesAsText(bytes);
    if (shown.size() != bytes.size()) {
        std::abort();
    }
    for (const QChar c : shown) {
        if (c.unicode() > 127) {
            std::abort();
        }
    }

    const qsizetype maximum = size == 0 ? 2 : 2 + data[0] % 64;
    const QStringList pieces = SplitLongText(text, maximum);
    for (const QString& piece : pieces) {
        if (piece.size() > maximum) {
            std::abort();
        }
    }
    if (pieces.join(QString()) != text) {
        std::abort();
    }
    (void)JoinEditorLines(text.split(u'\n'));
    return 0;
}
