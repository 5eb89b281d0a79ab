#pragma once

#include <QDateTime>
#include <QString>

namespace Larkspan {

// A local date and time as the program shows it in logs, consoles and lists:
// the locale's short date and its time with seconds (without the time-zone
// name of the long time format; everything is in local time anyway).
QString LocaleDateTimeText(const QDateTime& time);

} // namespace Larkspan
