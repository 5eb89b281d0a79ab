#pragma once

#include <QDateTime>
#include <QString>

namespace Larkspan {

// A time span as "1h, 0m, 0s, 7ms": calendar years and months, then days,
// hours, minutes; leading zero parts are left out, the seconds always shown.
QString ElapsedTimeText(QDateTime from, QDateTime to, bool withMilliseconds);

} // namespace Larkspan
