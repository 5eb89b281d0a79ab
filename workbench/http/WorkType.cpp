/*
 * Converts HTTP methods to and from lower-case names and tells which ones carry a body.
 */
#include "http/WorkType.h"

#include <array>

namespace Larkspan {

namespace {

// The order must follow TWorkType, whose values index this table; a new method needs its name at
// the matching place and a higher kWorkTypeCount.
constexpr std::array<const char*, kWorkTypeCount> kNames = {"get",     "head",    "post",  "put",  "delete",
                                                            "connect", "options", "trace", "patch"};

} // namespace

QString WorkTypeToText(TWorkType work)
{
    const auto index = static_cast<std::size_t>(work);
    // Unknown is 255, beyond the nine names, so it gives "unknown".
    return index < kNames.size() ? QString::fromLatin1(kNames[index]) : QStringLiteral("unknown");
}

TWorkType WorkTypeFromText(const QString& text)
{
    const QString lower = text.toLower();
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (lower == QLatin1String(kNames[i])) {
            // "POST" matches element 2, which is TWorkType::Post.
            return static_cast<TWorkType>(i);
        }
    }
    return TWorkType::Unknown;
}

bool WorkTypeSendsBody(TWorkType work)
{
    return work == TWorkType::Post || work == TWorkType::Put || work == TWorkType::Patch;
}

} // namespace Larkspan
