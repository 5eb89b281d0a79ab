#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class QIODevice;

namespace Larkspan {

// Byte counts as text: "1.50 KB". `fromUnit` says which unit `value` is in
// (0 bytes, 1 KB, ... 5 PB); `decimals` digits follow the locale's decimal
// separator. Scaling stops at GB, so from bytes the text never reaches TB.
QString FormatByteSize(std::int64_t value, int fromUnit = 0, int decimals = 2);

// Sizes as the traffic totals count them: a byte array's length, twice a
// text's UTF-16 length, a stream's size.
std::int32_t GetByteSize(const QByteArray& data);
std::int32_t GetByteSize(const QString& text);
std::int32_t GetByteSize(const QIODevice& stream);

} // namespace Larkspan
