#pragma once

#include "tools/FormatResult.h"

namespace Larkspan {

// Pretty-prints a JSON object: every member and element on a line of its own,
// indented by three spaces a level. The text is checked strictly (RFC 8259)
// but otherwise kept: key order, duplicate keys, the spelling of numbers and
// strings (escapes, characters outside ASCII) stay as written.
class TJsonFormatter final {
public:
    // Deeper nesting is refused: the indentation alone would grow with the
    // square of the depth.
    static constexpr int kMaxDepth = 1000;

    // What the top-level value may be.
    enum class TTop { Object, Container };

    // Empty text gives an empty object. Fails when the text is not JSON, is
    // nested too deep, or its top-level value is not allowed. Lines are
    // broken with "\n".
    static TFormatResult Format(const QString& text, TTop top = TTop::Object);
};

} // namespace Larkspan
