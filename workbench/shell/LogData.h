#pragma once

#include <QDateTime>
#include <QString>

namespace Larkspan {

// Levels of the activity log, numbered as they are stored and filtered.
enum class TLogLevel : int { Error = 0, Warning = 1, Info = 2 };

// One activity-log entry.
struct TLogData {
    TLogLevel ALevel = TLogLevel::Info;
    QDateTime ATime;
    QString AMessage;
};

} // namespace Larkspan
