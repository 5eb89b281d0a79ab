#pragma once

#include <QString>

#include <optional>

namespace Larkspan {

// Pretty-prints a JSON object: every member and element on a line of its own,
// indented by three spaces a level. The text is checked strictly (RFC 8259)
// but otherwise kept: key order, duplicate keys, the spelling of numbers and
// strings (escapes, characters outside ASCII) stay as written. Nesting depth is
// bounded only by memory, not by the call stack.
class TJsonFormatter final {
public:
    // Empty text gives an empty object. Nothing when the text is not JSON or
    // its top-level value is not an object. Lines are broken with "\n".
    static std::optional<QString> Format(const QString& text);
};

} // namespace Larkspan
