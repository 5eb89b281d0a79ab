#pragma once

#include "tools/FormatResult.h"

namespace Larkspan {

// Pretty-prints an XML document with pugixml, two spaces a level. The XML
// declaration (version, encoding, standalone), the document type, comments,
// processing instructions and every reference are kept as written; none is
// added. Only whitespace between elements changes: text that is not
// well-formed, or that re-indenting would change (xml:space="preserve"), is
// refused, and the result is checked to read as the same tree.
class TXmlFormatter final {
public:
    static constexpr int kMaxDepth = 1000;

    static TFormatResult Format(const QString& text);
};

} // namespace Larkspan
