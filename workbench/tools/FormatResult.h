#pragma once

#include <QString>

#include <optional>

namespace Larkspan {

// Formatted text beyond this many characters (512 MB) is refused: deep
// nesting makes the indentation alone grow with the square of the depth.
constexpr qsizetype kMaxFormattedLength = qsizetype(256) * 1024 * 1024;

inline QString FormattedTooLongError()
{
    return QStringLiteral("The formatted text would be longer than %1 million characters.")
        .arg(kMaxFormattedLength / 1000000);
}

// Outcome of converting the editor's text: the new text, or the reason it
// could not be converted (the text is then left as it was).
struct TFormatResult {
    std::optional<QString> text;
    QString error;

    static TFormatResult Success(QString converted) { return {std::move(converted), {}}; }
    static TFormatResult Failure(QString message) { return {std::nullopt, std::move(message)}; }
    bool Ok() const { return text.has_value(); }
};

} // namespace Larkspan
