#include "sockets/ByteSize.h"

#include <QIODevice>
#include <QLocale>

#include <array>
#include <cmath>

namespace Larkspan {

QString FormatByteSize(std::int64_t value, int fromUnit, int decimals)
{
    static const std::array<const char*, 6> units = {"B", "KB", "MB", "GB", "TB", "PB"};
    // The magnitude over the full 64-bit range: -2^63 has no signed opposite.
    const std::uint64_t magnitude =
        value < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    int step = 3;
    if (magnitude < 1024ULL) {
        step = 0;
    } else if (magnitude < 1048576ULL) {
        step = 1;
    } else if (magnitude < (1ULL << 30)) {
        step = 2;
    }
    const int unit = std::min(std::max(fromUnit, 0) + step, 5);
    const double number = static_cast<double>(value) / std::pow(1024.0, unit - fromUnit);
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(number, 'f', decimals) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

std::int32_t GetByteSize(const QByteArray& data)
{
    return static_cast<std::int32_t>(data.size());
}

std::int32_t GetByteSize(const QString& text)
{
    return static_cast<std::int32_t>(2 * text.size());
}

std::int32_t GetByteSize(const QIODevice& stream)
{
    return static_cast<std::int32_t>(stream.size());
}

} // namespace Larkspan
