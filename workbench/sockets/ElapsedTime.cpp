#include "sockets/ElapsedTime.h"

namespace Larkspan {
namespace {

// Whole calendar units (years or months) from `from` up to `to`, advancing
// `from` past them. Counted from the same anchor each time, so a month-end
// start does not drift (Jan 31 + 2 months is Mar 31, not Mar 28).
int CountWhole(QDateTime& from, const QDateTime& to, QDateTime (QDateTime::*add)(int) const)
{
    int count = 0;
    while ((from.*add)(count + 1) <= to) {
        ++count;
    }
    from = (from.*add)(count);
    return count;
}

} // namespace

QString ElapsedTimeText(QDateTime from, QDateTime to, bool withMilliseconds)
{
    if (!from.isValid() || !to.isValid()) {
        // An unset time measures nothing; the calendar loops below would never
        // end on it, since an invalid time compares earlier than every other.
        from = to = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    }
    if (from > to) {
        std::swap(from, to);
    }
    const qint64 years = CountWhole(from, to, &QDateTime::addYears);
    const qint64 months = CountWhole(from, to, &QDateTime::addMonths);
    qint64 rest = from.msecsTo(to);
    const qint64 days = rest / 86400000;
    rest %= 86400000;
    const qint64 hours = rest / 3600000;
    rest %= 3600000;
    const qint64 minutes = rest / 60000;
    rest %= 60000;
    const qint64 seconds = rest / 1000;
    const qint64 milliseconds = rest % 1000;

    QString text;
    bool started = false;
    const struct {
        qint64 value;
        const char* letter;
    } parts[] = {{years, "y"}, {months, "m"}, {days, "d"}, {hours, "h"}, {minutes, "m"}};
    for (const auto& part : parts) {
        started = started || part.value != 0;
        if (started) {
            text += QString::number(part.value) + QLatin1String(part.letter) + QStringLiteral(", ");
        }
    }
    text += QString::number(seconds) + QLatin1Char('s');
    if (withMilliseconds) {
        text += QStringLiteral(", ") + QString::number(milliseconds) + QStringLiteral("ms");
    }
    return text;
}

} // namespace Larkspan
