/*
 * Formats a date and time with a pattern derived once from the default locale.
 */
#include "shell/DateTimeText.h"

#include <QLocale>

namespace Larkspan {
namespace {

// Drops the zone letter outside quotes: "h:mm:ss AP t" becomes "h:mm:ss AP", the leftover space
// going with simplified().
QString LocaleDateTimeFormat()
{
    const QLocale locale;
    const QString time = locale.timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (const QChar ch : time) {
        if (ch == u'\'') {
            quoted = !quoted;
        }
        if (quoted || ch != u't') {
            kept.append(ch);
        }
    }
    return locale.dateFormat(QLocale::ShortFormat) + u' ' + kept.simplified();
}

} // namespace

QString LocaleDateTimeText(const QDateTime& time)
{
    static const QString format = LocaleDateTimeFormat();
    return QLocale().toString(time, format);
}

} // namespace Larkspan
