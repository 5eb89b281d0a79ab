/*
 * Exercises TLogStore directly, without any window: adding and counting entries, normalising text,
 * masking by level, selecting and clearing. The plain tests that need a store build their own,
 * while the LogStoreSelection tests start from seven entries that SetUp adds anew for every test.
 * Select returns the newest entry first, so the expected lists run against the order of the Add
 * calls. A selection also carries the store's size and epoch, which let a later call ask for just
 * what was added since.
 */
#include "shell/LogStore.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using Larkspan::TLogData;
using Larkspan::TLogLevel;
using Larkspan::TLogStore;

namespace {

// Reduces a selection to its message texts in the order Select gave them, so a single comparison
// checks both which entries matched and how they are sorted.
QStringList Messages(const Larkspan::TLogSelection& selection)
{
    QStringList messages;
    for (const TLogData& entry : selection.Entries) {
        messages.append(entry.AMessage);
    }
    return messages;
}

TEST(LogStore, CountsErrorsAndWarningsOnly)
{
    TLogStore store;
    EXPECT_EQ(store.CounterText(), QStringLiteral("0 errors, 0 warnings"));
    for (int i = 0; i < 3; ++i) {
        store.Add(QStringLiteral("failed %1").arg(i), TLogLevel::Error);
    }
    store.Add(QStringLiteral("careful"), TLogLevel::Warning);
    store.Add(QStringLiteral("hello"), TLogLevel::Info);
    store.Add(QStringLiteral("hello again"), TLogLevel::Info);

    // Info entries raise Count() but neither counter: 3 errors + 1 warning + 2 infos = 6. The
    // counter text keeps its plural words even for one.
    EXPECT_EQ(store.Count(), 6);
    EXPECT_EQ(store.ErrorCount(), 3);
    EXPECT_EQ(store.WarningCount(), 1);
    EXPECT_EQ(store.CounterText(), QStringLiteral("3 errors, 1 warnings"));
}

TEST(LogStore, ConcurrentAddsLoseNothing)
{
    TLogStore store;
    constexpr int Threads = 4;
    constexpr int PerThread = 5000;
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t) {
        // t is captured by value because the loop changes it while the threads run. The store is
        // captured by reference, which holds because the workers are joined before it goes out of
        // scope.
        workers.emplace_back([&store, t] {
            for (int i = 0; i < PerThread; ++i) {
                const auto level = static_cast<TLogLevel>(i % 3);
                store.Add(QStringLiteral("thread %1 entry %2").arg(t).arg(i), level);
                if (i % 500 == 0) {
                    (void)store.CounterText(); // readers run alongside the writers
                }
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    // 5000 / 3 is 1666 with remainder 2, so the remainders 0 and 1 occur 1667 times per thread and
    // 2 occurs 1666 times. Errors and warnings are therefore both expected to be 4 * 1667 = 6668.
    const int perLevel = PerThread / 3 + (PerThread % 3 > 0 ? 1 : 0); // i % 3 == 0 occurs this often
    EXPECT_EQ(store.Count(), Threads * PerThread);
    EXPECT_EQ(store.ErrorCount(), Threads * perLevel);
    EXPECT_EQ(store.WarningCount(), Threads * (PerThread / 3 + (PerThread % 3 > 1 ? 1 : 0)));
    EXPECT_EQ(store.CounterText(), TLogStore::FormatCounters(store.ErrorCount(), store.WarningCount()));

    // Each thread's own entries keep their order.
    const auto all = store.Select(TLogStore::MaskAll, QString());
    ASSERT_EQ(static_cast<int>(all.Entries.size()), Threads * PerThread);
    // The threads interleave freely, but newest first means one thread's numbers must run from
    // 4999 down to 0. One expected number is kept per thread and lowered with every entry of that
    // thread.
    std::vector<int> next(Threads, PerThread - 1);
    for (const TLogData& entry : all.Entries) {
        // "thread 2 entry 17" splits into four parts, with the thread number at index 1 and the
        // entry number at index 3.
        const QStringList parts = entry.AMessage.split(u' ');
        const int thread = parts.at(1).toInt();
        EXPECT_EQ(parts.at(3).toInt(), next[thread]--);
    }
}

struct NormaliseCase {
    const char16_t* text;
    const char16_t* normalised;
};

TEST(LogStore, NormaliseLogText)
{
    // Punctuation and spaces go wherever they stand, and letters become lower case, also beyond
    // ASCII. A tab is dropped at either end but kept between words, and text made of punctuation
    // alone becomes empty.
    const NormaliseCase cases[] = {
        {u"Not-Found!", u"notfound"},
        {u"NOTFOUND", u"notfound"},
        {u"not found", u"notfound"},
        {u"  Not   Found  ", u"notfound"},
        {u"~!#$%^&*()_-=+[]{};:\"\\|<>,./?'`@", u""},
        {u"user@host.example:8080/path?q=1", u"userhostexample8080pathq1"},
        {u"\tEdge\t", u"edge"},
        {u"Tab\tinside", u"tab\tinside"},
        {u"ÄÖÜ Straße", u"äöüstraße"},
        {u"", u""},
    };
    for (const NormaliseCase& c : cases) {
        EXPECT_EQ(TLogStore::NormaliseLogText(QString::fromUtf16(c.text)), QString::fromUtf16(c.normalised))
            << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(LogStore, LevelMaskSelectsByBit)
{
    const struct {
        int mask;
        bool error, warning, info;
    } cases[] = {
        {TLogStore::MaskAll, true, true, true},
        {TLogStore::MaskErrors, true, false, false},
        {TLogStore::MaskWarnings, false, true, false},
        {TLogStore::MaskInfo, false, false, true},
        {0, false, false, false},
    };
    // Every mask is tried against all three levels, so a bit that lets a second level through
    // fails too. Mask 0 passes nothing.
    for (const auto& c : cases) {
        EXPECT_EQ(TLogStore::PassesMask(c.mask, TLogLevel::Error), c.error) << c.mask;
        EXPECT_EQ(TLogStore::PassesMask(c.mask, TLogLevel::Warning), c.warning) << c.mask;
        EXPECT_EQ(TLogStore::PassesMask(c.mask, TLogLevel::Info), c.info) << c.mask;
    }
}

class LogStoreSelection : public ::testing::Test {
protected:
    // Adds three errors, two warnings and two infos. The tests rely on this order and on the total
    // of 7, so a new entry here changes their expected lists.
    void SetUp() override
    {
        store.Add(QStringLiteral("Request to example.org failed"), TLogLevel::Error);
        store.Add(QStringLiteral("Slow request"), TLogLevel::Warning);
        store.Add(QStringLiteral("Socket closed"), TLogLevel::Error);
        store.Add(QStringLiteral("Request finalised."), TLogLevel::Info);
        store.Add(QStringLiteral("second REQUEST failed"), TLogLevel::Error);
        store.Add(QStringLiteral("Not-Found!"), TLogLevel::Info);
        store.Add(QStringLiteral("NOTFOUND"), TLogLevel::Warning);
    }
    TLogStore store;
};

TEST_F(LogStoreSelection, MaskAndKeywordNewestFirst)
{
    // Both conditions must hold. "Slow request" and "Request finalised." contain the keyword but
    // are not errors, and "Socket closed" is an error without the keyword. StoreCount is still 7
    // because it counts the whole store, not the matches.
    const auto selection = store.Select(TLogStore::MaskErrors, QStringLiteral("request"));
    EXPECT_EQ(Messages(selection),
              (QStringList{QStringLiteral("second REQUEST failed"), QStringLiteral("Request to example.org failed")}));
    EXPECT_EQ(selection.StoreCount, 7);
}

TEST_F(LogStoreSelection, KeywordIgnoresPunctuationCaseAndSpaces)
{
    const auto selection = store.Select(TLogStore::MaskAll, QStringLiteral("not found"));
    EXPECT_EQ(Messages(selection), (QStringList{QStringLiteral("NOTFOUND"), QStringLiteral("Not-Found!")}));
}

TEST_F(LogStoreSelection, PunctuationOnlyKeywordMatchesEverything)
{
    // This keyword normalises to an empty text, which filters nothing out.
    const auto selection = store.Select(TLogStore::MaskAll, QStringLiteral("?!. ,"));
    ASSERT_EQ(selection.Entries.size(), 7u);
    EXPECT_EQ(selection.Entries.front().AMessage, QStringLiteral("NOTFOUND"));
    EXPECT_EQ(selection.Entries.back().AMessage, QStringLiteral("Request to example.org failed"));
}

TEST_F(LogStoreSelection, LevelOnly)
{
    EXPECT_EQ(Messages(store.Select(TLogStore::MaskWarnings, QString())),
              (QStringList{QStringLiteral("NOTFOUND"), QStringLiteral("Slow request")}));
    EXPECT_EQ(Messages(store.Select(TLogStore::MaskInfo, QString())),
              (QStringList{QStringLiteral("Not-Found!"), QStringLiteral("Request finalised.")}));
}

TEST_F(LogStoreSelection, FromIndexSelectsOnlyNewerEntries)
{
    const auto first = store.Select(TLogStore::MaskAll, QString());
    store.Add(QStringLiteral("late one"), TLogLevel::Info);
    store.Add(QStringLiteral("late two"), TLogLevel::Error);
    // The count from the first selection serves as the start index: indexes 0 to 6 were already
    // seen, so 7 and 8 come back and StoreCount becomes 9. An index past the end, such as 100,
    // gives an empty selection.
    const auto later = store.Select(TLogStore::MaskAll, QString(), first.StoreCount);
    EXPECT_EQ(Messages(later), (QStringList{QStringLiteral("late two"), QStringLiteral("late one")}));
    EXPECT_EQ(later.StoreCount, 9);
    EXPECT_EQ(later.Epoch, first.Epoch);
    EXPECT_TRUE(store.Select(TLogStore::MaskAll, QString(), 100).Entries.empty());
}

TEST_F(LogStoreSelection, ClearEmptiesAndResetsCounters)
{
    const quint64 before = store.Epoch();
    store.Clear();
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(store.CounterText(), QStringLiteral("0 errors, 0 warnings"));
    // Clearing changes the epoch, which tells a caller that an index remembered from before
    // belongs to the old contents.
    EXPECT_NE(store.Epoch(), before);
    EXPECT_TRUE(store.Select(TLogStore::MaskAll, QString()).Entries.empty());

    store.Add(QStringLiteral("after clear"), TLogLevel::Warning);
    EXPECT_EQ(store.CounterText(), QStringLiteral("0 errors, 1 warnings"));
}

TEST(LogStore, KeepsTheGivenTimeAndStampsNewEntries)
{
    TLogStore store;
    const QDateTime fixed(QDate(2024, 5, 6), QTime(7, 8, 9));
    store.Add(TLogData{TLogLevel::Info, fixed, QStringLiteral("fixed")});
    // The stamped time can't be predicted, so it is bracketed by a clock reading before the Add
    // and another after it. The entry with the given time is older and thus sits at index 1.
    const QDateTime before = QDateTime::currentDateTime();
    store.Add(QStringLiteral("now"), TLogLevel::Info);
    const auto selection = store.Select(TLogStore::MaskAll, QString());
    ASSERT_EQ(selection.Entries.size(), 2u);
    EXPECT_EQ(selection.Entries[1].ATime, fixed);
    EXPECT_GE(selection.Entries[0].ATime, before);
    EXPECT_LE(selection.Entries[0].ATime, QDateTime::currentDateTime());
}

} // namespace
