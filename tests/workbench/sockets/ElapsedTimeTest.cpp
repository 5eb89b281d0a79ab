/*
 * Checks the text for the span between two times: which parts appear, that swapping the ends
 * changes nothing, and what an invalid end gives.
 */
#include "sockets/ElapsedTime.h"

#include <gtest/gtest.h>

using Larkspan::ElapsedTimeText;

namespace {

// The 31st is a day February lacks, which puts the month arithmetic to the test; UTC keeps
// daylight saving out of the spans.
const QDateTime kStart(QDate(2024, 1, 31), QTime(10, 0, 0), Qt::UTC);

struct TSpanCase {
    QDateTime to;
    bool withMilliseconds;
    const char* expected;
};

} // namespace

TEST(ElapsedTimeText, WritesPartsFromTheFirstNonZero)
{
    // Once a part is non-zero, the smaller ones are written even at zero: 3600007 ms is 1h, 0m,
    // 0s, 7ms. The letter m stands for months before the days and for minutes after the hours.
    const TSpanCase cases[] = {
        {kStart.addMSecs(1500), true, "1s, 500ms"},
        {kStart.addMSecs(65250), true, "1m, 5s, 250ms"},
        {kStart.addMSecs(3600007), true, "1h, 0m, 0s, 7ms"},
        {kStart.addMSecs(3600007), false, "1h, 0m, 0s"},
        {kStart, true, "0s, 0ms"},
        {kStart.addDays(2).addSecs(5), false, "2d, 0h, 0m, 5s"},
        // Calendar months from Jan 31: Feb 29 (2024) is one month on.
        {QDateTime(QDate(2024, 2, 29), QTime(10, 0, 0), Qt::UTC), false, "1m, 0d, 0h, 0m, 0s"},
        {kStart.addYears(1).addMonths(2).addSecs(61), false, "1y, 2m, 0d, 0h, 1m, 1s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ElapsedTimeText(kStart, c.to, c.withMilliseconds).toStdString(), c.expected)
            << c.to.toString(Qt::ISODateWithMs).toStdString();
    }
}

TEST(ElapsedTimeText, OrderOfTheEndsDoesNotMatter)
{
    const QDateTime later = kStart.addMSecs(65250);
    EXPECT_EQ(ElapsedTimeText(later, kStart, true), ElapsedTimeText(kStart, later, true));
}

TEST(ElapsedTimeText, AnUnsetTimeGivesAnEmptySpanInsteadOfHanging)
{
    // One invalid end is enough for a zero span, which still shows seconds, plus milliseconds when
    // asked for.
    EXPECT_EQ(ElapsedTimeText(QDateTime(), kStart, true).toStdString(), "0s, 0ms");
    EXPECT_EQ(ElapsedTimeText(kStart, QDateTime(), false).toStdString(), "0s");
    EXPECT_EQ(ElapsedTimeText(QDateTime(), QDateTime(), true).toStdString(), "0s, 0ms");
}
