#pragma once

#include "tools/FormatResult.h"

namespace Larkspan {

// Pretty-prints an HTML document with HTML Tidy: block content indented by two
// spaces, lines not wrapped, entities kept as written, empty elements kept.
// A fragment without a body stays a fragment. Fails with Tidy's error lines
// (warnings alone do not fail).
class THtmlFormatter final {
public:
    static TFormatResult Format(const QString& text);
};

} // namespace Larkspan
