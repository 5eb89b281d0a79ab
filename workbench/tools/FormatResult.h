#pragma once

#include <QString>

#include <optional>

namespace Larkspan {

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
