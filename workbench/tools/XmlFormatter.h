#pragma once

#include "tools/FormatResult.h"

namespace Larkspan {

// Pretty-prints an XML document with pugixml, two spaces a level. The XML
// declaration (version, encoding, standalone), the document type, comments
// and processing instructions are kept; none is added.
class TXmlFormatter final {
public:
    static TFormatResult Format(const QString& text);
};

} // namespace Larkspan
