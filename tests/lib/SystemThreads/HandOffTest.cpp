/*
 * Plays the UI thread in the test body and lets short-lived std::thread workers hand closures to
 * it through HandOff. A worker inside RunOnUiThread stays blocked until the test body serves the
 * queue with WaitOnUiThread, ProcessPending or Qt's event processing, so serving has to come
 * before joining such a worker. Posted work holds nobody, so its poster can be joined first and
 * the closure run later. Closures capture the test's locals by reference, which means the queue
 * must be emptied before those locals go out of scope.
 */
#include "Tamb/SystemThreads/HandOff.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <functional>
#include <vector>

using Tamb::HandOff;

TEST(HandOff, RunsOnTheUiThreadWhileTheUiThreadWaitsForTheWorker)
{
    std::atomic<bool> workerDone{false};
    // Plain variables are enough here: the closures write them on the UI thread, which also reads
    // them, while the worker only waits.
    QThread* ranOn = nullptr;
    int sum = 0;
    std::thread worker([&] {
        for (int i = 1; i <= 100; ++i) {
            HandOff::RunOnUiThread([&] {
                ranOn = QThread::currentThread();
                sum += i;
            });
        }
        workerDone = true;
    });
    // The UI thread waits for the worker; without running hand-offs here the
    // worker's first call would never return.
    EXPECT_TRUE(HandOff::WaitOnUiThread([&] { return workerDone.load(); }, std::chrono::seconds(20)));
    worker.join();
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
    // 1 + 2 + ... + 100 is 100 * 101 / 2 = 5050, so a lost or repeated hand-off would change the
    // sum.
    EXPECT_EQ(sum, 5050);
}

TEST(HandOff, CallOnTheUiThreadRunsAtOnce)
{
    bool ran = false;
    HandOff::RunOnUiThread([&] { ran = true; });
    EXPECT_TRUE(ran);
    // Zero shows the closure was run in place and did not also pass through the queue.
    EXPECT_EQ(HandOff::ProcessPending(), 0);
}

TEST(HandOff, ExceptionReachesTheWorker)
{
    std::atomic<bool> caught{false};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        try {
            HandOff::RunOnUiThread([] { throw std::runtime_error("boom"); });
        } catch (const std::runtime_error& e) {
            // Set before finished, so the outcome is settled by the time the wait below ends.
            // Comparing the text keeps some other runtime_error from passing.
            caught = std::string(e.what()) == "boom";
        }
        finished = true;
    });
    ASSERT_TRUE(HandOff::WaitOnUiThread([&] { return finished.load(); }, std::chrono::seconds(20)));
    worker.join();
    EXPECT_TRUE(caught);
}

TEST(HandOff, EventLoopRunsHandOffsToo)
{
    std::atomic<bool> finished{false};
    int value = 0;
    std::thread worker([&] {
        HandOff::RunOnUiThread([&] { value = 42; });
        finished = true;
    });
    // Only Qt's event processing serves the queue here, so the loop ends only if a hand-off wakes
    // the ordinary event loop as well.
    while (!finished) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    worker.join();
    EXPECT_EQ(value, 42);
}

TEST(HandOff, WaitTimesOut)
{
    // The predicate never holds, so the 30 ms limit alone ends the wait, and false is how a
    // timeout is told from success.
    EXPECT_FALSE(HandOff::WaitOnUiThread([] { return false; }, std::chrono::milliseconds(30)));
}

TEST(HandOff, PostedWorkRunsLaterOnTheUiThreadWithoutHoldingTheWorker)
{
    std::atomic<bool> posted{false};
    QThread* ranOn = nullptr;
    int value = 0;
    std::thread worker([&] {
        // The closure runs after its poster has ended, so it may refer to the test's locals but
        // not to anything on the worker's stack.
        HandOff::PostToUiThread([&] {
            ranOn = QThread::currentThread();
            value = 7;
        });
        posted = true;
    });
    worker.join(); // returned although the UI thread ran nothing yet
    EXPECT_TRUE(posted);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(HandOff::ProcessPending(), 1);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
    QCoreApplication::processEvents(); // the wake-up call finds nothing left
}

namespace {

// Counts the hand-off's wake-up events the application delivers.
class TWakeCounter final : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application object sees events for every object on its thread, so the
        // type is what narrows the count. The event is still passed on below, since swallowing it
        // would change the behaviour being measured.
        if (event->type() == QEvent::User) {
            ++count;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

TEST(HandOff, ManyWorkersEachGetTheirOwnAnswer)
{
    constexpr int Workers = 64;
    constexpr int Trips = 200;
    std::atomic<int> finished{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < Workers; ++w) {
        // The worker number is captured by value because the loop changes it while threads are
        // still starting.
        workers.emplace_back([&, w] {
            for (int trip = 0; trip < Trips; ++trip) {
                int answer = -1;
                // Trips stay below 1000, so each pair gives its own number: worker 3 on trip 7
                // expects 3007. An answer delivered to the wrong caller, or not before the call
                // returns, is counted as wrong.
                HandOff::RunOnUiThread([&answer, w, trip] { answer = w * 1000 + trip; });
                if (answer != w * 1000 + trip) {
                    ++wrong;
                }
            }
            ++finished;
        });
    }
    const bool done = HandOff::WaitOnUiThread([&] { return finished == Workers; }, std::chrono::seconds(120));
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(wrong.load(), 0);
}

TEST(HandOff, ProcessPendingRunsOnlyWhatWasQueuedBeforeIt)
{
    // Work that queues more work each time it runs, as a busy producer does.
    int ran = 0;
    std::function<void()> again = [&] {
        if (++ran < 1000) {
            HandOff::PostToUiThread(again);
        }
    };
    std::thread([&] { HandOff::PostToUiThread(again); }).join();
    // This run queues the next closure while the call is still working. It has to stay for the
    // following call, otherwise a producer that keeps posting would hold the UI thread for the
    // whole chain.
    EXPECT_EQ(HandOff::ProcessPending(), 1);
    EXPECT_EQ(HandOff::ProcessPending(), 1);
    EXPECT_EQ(ran, 2);
    ran = 1000; // the last queued one ends the chain
    // The pending closure raises ran to 1001, which is not below 1000, so it posts nothing and the
    // next call finds an empty queue.
    EXPECT_EQ(HandOff::ProcessPending(), 1);
    EXPECT_EQ(HandOff::ProcessPending(), 0);
}

TEST(HandOff, WaitChecksItsDeadlineBetweenSingleHandOffs)
{
    std::atomic<int> ran{0};
    std::thread([&] {
        for (int i = 0; i < 10; ++i) {
            HandOff::PostToUiThread([&] {
                ++ran;
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
            });
        }
    }).join();
    // The first closure alone takes 40 ms and overruns the 20 ms limit; running all ten in one go
    // would take about 400 ms.
    EXPECT_FALSE(HandOff::WaitOnUiThread([] { return false; }, std::chrono::milliseconds(20)));
    EXPECT_LE(ran.load(), 2); // not the whole queue before looking at the clock
    // Drains the remaining closures, which still refer to the local counter.
    HandOff::WaitOnUiThread([&] { return ran == 10; }, std::chrono::seconds(20));
}

TEST(HandOff, WaitingUiThreadLeavesOneWakeUpEventBehind)
{
    TWakeCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        for (int i = 0; i < 3000; ++i) {
            HandOff::RunOnUiThread([] {});
        }
        finished = true;
    });
    EXPECT_TRUE(HandOff::WaitOnUiThread([&] { return finished.load(); }, std::chrono::seconds(60)));
    worker.join();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(&counter);
    // Far below the 3000 hand-offs made, so wake-ups are not queued once per call.
    EXPECT_LE(counter.count, 2);
}

TEST(HandOff, LongestTimeoutWaitsAndWakeUiThreadEndsAnIdleWaitAtOnce)
{
    std::atomic<bool> flag{false};
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The flag is set before the wake-up, so the predicate already holds when the UI thread
        // looks again.
        flag = true;
        HandOff::WakeUiThread();
    });
    // The poll alone would look again only after a minute; the timeout far
    // beyond any clock must not read as already passed.
    EXPECT_TRUE(HandOff::WaitOnUiThread([&] { return flag.load(); }, std::chrono::milliseconds::max(),
                                        std::chrono::minutes(1)));
    worker.join();

    flag = false;
    std::thread second([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        flag = true;
        HandOff::WakeUiThread();
    });
    // With a one-minute poll and a ten-second limit, a missed wake-up would show as a timeout.
    EXPECT_TRUE(HandOff::WaitOnUiThread([&] { return flag.load(); }, std::chrono::seconds(10), std::chrono::minutes(1)));
    second.join();
}

TEST(HandOff, KnowsWhichWorkerTheUiThreadIsServing)
{
    std::atomic<bool> servingInside{false};
    std::thread::id workerId;
    // Starts as true so that false at the end proves the posted closure ran and saw nobody being
    // served.
    std::atomic<bool> servingPosted{true};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        // The closure runs on the UI thread, so get_id() gives that thread's own id, which is not
        // being served; the blocked caller is workerId. That id is assigned on the UI thread
        // before the wait that runs this closure.
        HandOff::RunOnUiThread([&] { servingInside = HandOff::IsServing(std::this_thread::get_id()) == false
                                                         && HandOff::IsServing(workerId); });
        // Nobody waits for posted work: running it serves no one.
        HandOff::PostToUiThread([&] {
            servingPosted = HandOff::IsServing(workerId);
            finished = true;
        });
    });
    workerId = worker.get_id();
    HandOff::WaitOnUiThread([&] { return finished.load(); }, std::chrono::seconds(20));
    worker.join();
    EXPECT_TRUE(servingInside);
    EXPECT_FALSE(servingPosted);
    EXPECT_FALSE(HandOff::IsServing(workerId));
}
