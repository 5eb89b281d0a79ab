/*
 * Checks that records appended to a batch from worker threads reach its callback on the Qt
 * application's thread, gathered into few calls. The first test floods one batch from eight
 * threads and lets the event loop deliver, while plain counters in the callback judge order,
 * thread and spacing. The second calls Flush by hand, then destroys the batch with a record still
 * waiting. Both run on the thread that owns the callback's data.
 */
#include "Tamb/SystemThreads/HandOff.h"
#include "Tamb/SystemThreads/UiBatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using Tamb::HandOff;
using Tamb::TUiBatch;

namespace {

struct TRecord {
    int producer = 0;
    int sequence = 0;
};

} // namespace

TEST(UiBatch, RecordsFromManyThreadsArriveOnceInOrderOnTheUiThreadAtMostOncePerFrame)
{
    constexpr int Producers = 8;
    constexpr int PerProducer = 20000;
    constexpr auto Frame = std::chrono::milliseconds(16);
    // next[p] is the sequence number expected from producer p, so a lost, repeated or swapped
    // record shows as a mismatch. After 0 and 1, a 3 counts one fault and moves the expectation to
    // 4.
    std::vector<int> next(Producers, 0);
    int delivered = 0;
    int outOfOrder = 0;
    int offUiThread = 0;
    std::vector<qint64> deliveredAt;
    QElapsedTimer clock;
    clock.start();

    TUiBatch<TRecord> batch(
        [&](std::vector<TRecord>&& records) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
                ++offUiThread;
            }
            deliveredAt.push_back(clock.nsecsElapsed());
            for (const TRecord& record : records) {
                if (record.sequence != next[record.producer]) {
                    ++outOfOrder;
                }
                next[record.producer] = record.sequence + 1;
            }
            delivered += static_cast<int>(records.size());
        },
        Frame);

    std::vector<std::thread> producers;
    for (int p = 0; p < Producers; ++p) {
        producers.emplace_back([&batch, p] {
            for (int i = 0; i < PerProducer; ++i) {
                batch.Append(TRecord{p, i});
            }
        });
    }
    QElapsedTimer limit;
    limit.start();
    // Events must be pumped while the producers run, as the callback is delivered on this thread.
    // The 60 s limit turns lost records into a failed count instead of a hang.
    while (delivered < Producers * PerProducer && limit.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Joined before the checks: a failed ASSERT returns early, and destroying a joinable
    // std::thread ends the program.
    for (auto& producer : producers) {
        producer.join();
    }

    EXPECT_EQ(delivered, Producers * PerProducer);
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(offUiThread, 0);
    ASSERT_FALSE(deliveredAt.empty());
    // With 160000 records the bound is fewer than 16000 calls.
    EXPECT_LT(deliveredAt.size(), static_cast<size_t>(Producers * PerProducer / 10)); // gathered, not per record
    for (size_t i = 1; i < deliveredAt.size(); ++i) {
        // A timer never fires early; allow for the clock reads around it.
        EXPECT_GE(deliveredAt[i] - deliveredAt[i - 1], std::chrono::nanoseconds(Frame).count() - 1'000'000) << i;
    }
}

TEST(UiBatch, FlushDeliversWhatWaitsAndALateRequestFindsTheBatchGone)
{
    std::vector<int> seen;
    auto batch = std::make_unique<TUiBatch<int>>([&](std::vector<int>&& records) {
        seen.insert(seen.end(), records.begin(), records.end());
    });
    // Joining at once makes the count of waiting records exact: one single append plus a range of
    // two.
    std::thread([&] {
        batch->Append(1);
        const std::vector<int> more{2, 3};
        batch->Append(more.begin(), more.end());
    }).join();
    EXPECT_EQ(batch->Waiting(), 3u);
    batch->Flush();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(batch->Waiting(), 0u);

    // A request still queued for a batch that has gone does nothing.
    std::thread([&] { batch->Append(4); }).join();
    // Destroyed before events are processed, so the 4 must never reach the callback.
    batch.reset();
    HandOff::ProcessPending();
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 3u);
}
