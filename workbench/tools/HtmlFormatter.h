#pragma once

#include "tools/FormatResult.h"

namespace Larkspan {

// Re-indents HTML by changing whitespace only: block elements go on lines of
// their own, indented by two spaces a level; everything else is written as it
// was read (tag and attribute spelling, entities, comments, the document type,
// custom and SVG elements). The contents of pre, textarea, script, style,
// title and the other raw-text elements are copied byte for byte. A document
// stays a document and a fragment a fragment: nothing is added or moved.
// Fails only for nesting too deep to indent.
class THtmlFormatter final {
public:
    // Block elements nested deeper than this are refused: their indentation
    // alone would grow with the square of the depth.
    static constexpr int kMaxDepth = 1000;

    static TFormatResult Format(const QString& text);
};

} // namespace Larkspan
