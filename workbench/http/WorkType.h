#pragma once

#include <QString>

#include <cstdint>

namespace Larkspan {

// The HTTP method of a request; 255 stands for a method the program does not know.
enum class TWorkType : std::uint8_t { Get = 0, Head, Post, Put, Delete, Connect, Options, Trace, Patch, Unknown = 255 };

inline constexpr int kWorkTypeCount = 9;

// "get", "head", ... "patch"; "unknown" for any other value.
QString WorkTypeToText(TWorkType work);
// Case-insensitive; TWorkType::Unknown when no method has that name.
TWorkType WorkTypeFromText(const QString& text);
// Post, Put and Patch carry the body; the other methods ignore it.
bool WorkTypeSendsBody(TWorkType work);

} // namespace Larkspan
