#pragma once

#include <QString>

#include <optional>

namespace Larkspan {

// A response body pretty-printed, with the colouring scheme (EditorSchemes
// tag) that suits it.
struct TPrettyText {
    QString Text;
    int Scheme = 0;
};

// Tries a JSON object (three spaces a level), then an XML document (two
// spaces), then an HTML document, and keeps the first that succeeds; the
// Content-Type is not consulted. Nothing for an empty text or when all fail.
std::optional<TPrettyText> PrettyPrint(const QString& text);

} // namespace Larkspan
