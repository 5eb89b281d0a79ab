#include "Tamb/SystemThreads/HandOff.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using Tamb::HandOff;

TEST(HandOff, RunsOnTheUiThreadWhileTheUiThreadWaitsForTheWorker)
{
    std::atomic<bool> workerDone{false};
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
    EXPECT_EQ(sum, 5050);
}

TEST(HandOff, CallOnTheUiThreadRunsAtOnce)
{
    bool ran = false;
    HandOff::RunOnUiThread([&] { ran = true; });
    EXPECT_TRUE(ran);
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
    while (!finished) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    worker.join();
    EXPECT_EQ(value, 42);
}

TEST(HandOff, WaitTimesOut)
{
    EXPECT_FALSE(HandOff::WaitOnUiThread([] { return false; }, std::chrono::milliseconds(30)));
}

TEST(HandOff, PostedWorkRunsLaterOnTheUiThreadWithoutHoldingTheWorker)
{
    std::atomic<bool> posted{false};
    QThread* ranOn = nullptr;
    int value = 0;
    std::thread worker([&] {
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
