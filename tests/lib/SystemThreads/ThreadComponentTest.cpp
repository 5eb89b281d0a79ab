/*
 * Takes TThreadComponent through complete runs and checks which events fire, in what order and on
 * which thread. The test body acts as the UI thread: Start begins a run, OnThread does the work on
 * a worker, and the other events are delivered back on the UI thread. The tests therefore wait
 * through HandOff, which keeps serving the worker while they wait. An event log shared by both
 * threads records the order, and later tests add a watchdog that turns a deadlock into an abort.
 * Those cover races, restarts from handlers, and stopping or deleting a component from within its
 * own callbacks.
 */
#include "Tamb/SystemThreads/HandOff.h"
#include "Tamb/SystemThreads/ThreadComponent.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

using Tamb::HandOff;
using Tamb::TThreadComponent;
using Tamb::TThreadState;

namespace {

// Records which events fired, in order, and on which thread.
struct TEventLog {
    // Guards both lists, since the work may log from its worker while the other events log from
    // the UI thread.
    std::mutex mutex;
    std::vector<std::string> names;
    // Filled under the same lock as names, so threads[i] is the thread that logged names[i].
    std::vector<QThread*> threads;

    void Add(const std::string& name)
    {
        std::lock_guard lock(mutex);
        names.push_back(name);
        threads.push_back(QThread::currentThread());
    }
    // Returns a copy, so a caller can compare or poll it while events are still being added.
    std::vector<std::string> Names()
    {
        std::lock_guard lock(mutex);
        return names;
    }
};

// The handlers keep a reference to the log, so it must outlive the component; the tests declare
// the log first so that it is destroyed last. OnThread is left for each test to set.
void Wire(TThreadComponent& component, TEventLog& log)
{
    component.OnStart = [&log](TThreadComponent*) { log.Add("start"); };
    component.OnEnd = [&log](TThreadComponent*) { log.Add("end"); };
    component.OnException = [&log](TThreadComponent*) { log.Add("exception"); };
    component.OnTerminated = [&log](TThreadComponent*) { log.Add("terminated"); };
}

// Serves hand-offs while waiting. The end events need the UI thread and the state reads Stopped
// only after them, so a plain sleeping loop here would hold up the very change it waits for. Gives
// false after 20 seconds.
bool WaitStopped(TThreadComponent& component)
{
    return HandOff::WaitOnUiThread([&] { return component.ThreadState() == TThreadState::Stopped; },
                                   std::chrono::seconds(20));
}

// Work that runs until asked to stop.
void PollUntilTerminated(TThreadComponent* sender)
{
    while (!sender->Terminated()) {
        QThread::msleep(1);
    }
}

QThread* UiThread()
{
    return QCoreApplication::instance()->thread();
}

} // namespace

TEST(ThreadComponent, RunsEachEventOnItsThreadInOrder)
{
    TEventLog log;
    TThreadComponent component;
    Wire(component, log);
    QThread* workThread = nullptr;
    component.OnThread = [&](TThreadComponent*) {
        workThread = QThread::currentThread();
        log.Add("thread");
    };

    component.Start();
    ASSERT_TRUE(WaitStopped(component));
    component.Stop(); // stopped already: nothing
    HandOff::WaitOnUiThread([&] { return log.Names().size() == 3; }, std::chrono::seconds(5));

    EXPECT_EQ(log.Names(), (std::vector<std::string>{"start", "thread", "end"}));
    // Entry 0 is the start and entry 2 the end, both on the UI thread; the work between them ran
    // elsewhere.
    EXPECT_EQ(log.threads[0], UiThread());
    EXPECT_NE(workThread, UiThread());
    EXPECT_EQ(log.threads[2], UiThread());
}

TEST(ThreadComponent, StartWhileRunningDoesNothingAndTerminateEndsTheRun)
{
    TEventLog log;
    TThreadComponent component;
    Wire(component, log);
    // Keeps the run alive until it is told to end, so the second Start is certain to meet a
    // running component.
    component.OnThread = PollUntilTerminated;

    component.Start();
    EXPECT_EQ(component.ThreadState(), TThreadState::Running);
    auto* first = component.ThreadObject();
    component.Start();
    EXPECT_EQ(component.ThreadObject(), first);

    // Only raises the request; the run ends once the work notices it, hence the separate wait
    // below.
    component.Terminate();
    EXPECT_TRUE(component.Terminated());
    ASSERT_TRUE(WaitStopped(component));
    HandOff::WaitOnUiThread([&] { return log.Names().size() == 3; }, std::chrono::seconds(5));
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"start", "terminated", "end"}));

    // A new run makes a new thread object.
    component.Start();
    // The earlier request belonged to the finished run and must not carry over, or the new work
    // would end at once.
    EXPECT_FALSE(component.Terminated());
    // Stop both asks and waits, so the state can be checked straight after it without WaitStopped.
    component.Stop();
    EXPECT_EQ(component.ThreadState(), TThreadState::Stopped);
}

TEST(ThreadComponent, TerminateWhenStoppedDoesNothing)
{
    TEventLog log;
    TThreadComponent component;
    Wire(component, log);
    component.Terminate();
    component.Stop();
    EXPECT_EQ(component.ThreadState(), TThreadState::Stopped);
    // A request made while stopped leaves no mark behind.
    EXPECT_FALSE(component.Terminated());
    EXPECT_TRUE(log.Names().empty());
}

TEST(ThreadComponent, PauseHoldsTheWorkAndStartResumesTheSameThread)
{
    TThreadComponent component;
    std::atomic<int> steps{0};
    component.OnThread = [&](TThreadComponent* sender) {
        // The poll is the loop's only call on the component, so this is where a pause takes hold;
        // work that never polled would run on.
        while (!sender->Terminated()) {
            ++steps;
            QThread::msleep(1);
        }
    };
    component.Start();
    HandOff::WaitOnUiThread([&] { return steps > 3; }, std::chrono::seconds(5));
    component.Pause();
    EXPECT_TRUE(component.Paused());
    QThread::msleep(30); // let the worker reach its next poll
    const int held = steps;
    QThread::msleep(50);
    // At about one step per millisecond, work that was still running would have moved the counter
    // well past held in those 50 ms.
    EXPECT_EQ(steps.load(), held);

    auto* thread = component.ThreadObject();
    component.Start(); // resumes
    EXPECT_TRUE(component.Running());
    // The same object shows that Start resumed the held run and did not begin another.
    EXPECT_EQ(component.ThreadObject(), thread);
    HandOff::WaitOnUiThread([&] { return steps > held + 3; }, std::chrono::seconds(5));
    EXPECT_GT(steps.load(), held);

    component.Pause();
    component.Stop(); // a paused run still ends on a stop request
    EXPECT_EQ(component.ThreadState(), TThreadState::Stopped);
}

TEST(ThreadComponent, FailingWorkReportsTheErrorThenEnds)
{
    TEventLog log;
    TThreadComponent component;
    Wire(component, log);
    component.OnThread = [](TThreadComponent*) { throw std::runtime_error("work failed"); };
    component.Start();
    ASSERT_TRUE(WaitStopped(component));
    HandOff::WaitOnUiThread([&] { return log.Names().size() == 3; }, std::chrono::seconds(5));
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"start", "exception", "end"}));
    // The error was thrown on the worker but is reported on the UI thread.
    EXPECT_EQ(log.threads[1], UiThread());
}

TEST(ThreadComponent, WithoutCallEndOnTerminatedOnlyStoppedRunsEnd)
{
    TEventLog log;
    TThreadComponent component;
    Wire(component, log);
    // With this off, work that returns by itself ends its run without OnEnd. The later Stop finds
    // the component already stopped and does not fire it either.
    component.CallEndOnTerminated = false;
    component.OnThread = [](TThreadComponent*) {};
    component.Start();
    ASSERT_TRUE(WaitStopped(component));
    component.Stop();
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"start"}));
}

TEST(ThreadComponent, DetachedEndIsNotCalled)
{
    TEventLog log;
    TThreadComponent component;
    Wire(component, log);
    component.OnThread = PollUntilTerminated;
    component.Start();
    // Cleared while the run is under way: the handler has to be looked up when the end is due, not
    // remembered from Start.
    component.OnEnd = nullptr;
    component.Terminate();
    ASSERT_TRUE(WaitStopped(component));
    component.Stop();
    // Waits for two entries or more, so an unwanted "end" would show in the comparison instead of
    // making the wait time out.
    HandOff::WaitOnUiThread([&] { return log.Names().size() >= 2; }, std::chrono::seconds(5));
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"start", "terminated"}));
}

TEST(ThreadComponent, StopOnTheUiThreadRunsTheWorkersHandOffs)
{
    TThreadComponent component;
    std::atomic<int> handedOff{0};
    component.OnThread = [&](TThreadComponent* sender) {
        while (!sender->Terminated()) {
            // The worker spends nearly all its time blocked in this call, so Stop is very likely
            // to arrive while a hand-off is waiting.
            HandOff::RunOnUiThread([&] { ++handedOff; });
        }
    };
    component.Start();
    HandOff::WaitOnUiThread([&] { return handedOff > 5; }, std::chrono::seconds(5));
    component.Stop(); // would deadlock if the waiting UI thread ignored hand-offs
    EXPECT_EQ(component.ThreadState(), TThreadState::Stopped);
    EXPECT_GT(handedOff.load(), 5);
}

TEST(ThreadComponent, DestroyedWhileWorkingWaitsAndFiresNothing)
{
    TEventLog log;
    std::atomic<bool> workReturned{false};
    {
        auto component = std::make_unique<TThreadComponent>();
        Wire(*component, log);
        component->OnThread = [&](TThreadComponent* sender) {
            PollUntilTerminated(sender);
            // Holds the work back after it has seen the request. A destructor that did not wait
            // would leave the block with workReturned still false.
            QThread::msleep(20);
            workReturned = true;
        };
        component->Start();
        QThread::msleep(10);
    }
    EXPECT_TRUE(workReturned);
    // Runs whatever is still queued, so a late end event would appear in the log before it is
    // checked.
    HandOff::ProcessPending();
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"start"}));
}

TEST(ThreadComponent, StartingAgainFromTheEndHandlerRunsASecondTime)
{
    TThreadComponent component;
    std::atomic<int> runs{0};
    // Needs no atomic, unlike runs: the end handler and the wait's predicate both run on the UI
    // thread.
    int ends = 0;
    component.OnThread = [&](TThreadComponent*) { ++runs; };
    component.OnEnd = [&](TThreadComponent* sender) {
        if (++ends == 1) {
            sender->Start(); // the first run's worker is still waiting for this handler
        }
    };
    component.Start();
    ASSERT_TRUE(HandOff::WaitOnUiThread([&] { return ends == 2; }, std::chrono::seconds(20)));
    // The count reaches 2 inside the second end handler, before that run is over, so Stop waits
    // out the rest before the state is read.
    component.Stop();
    EXPECT_EQ(runs.load(), 2);
    EXPECT_EQ(component.ThreadState(), TThreadState::Stopped);
}

namespace {

// Ends the test program when a case hangs instead of letting it sit until the
// suite's own time limit.
class TWatchdog {
public:
    // Keeps only the pointer to the text, so the caller passes a string literal or something else
    // that outlives the watchdog.
    explicit TWatchdog(const char* what, std::chrono::seconds limit = std::chrono::seconds(60))
        : m_thread([this, what, limit] {
            std::unique_lock lock(m_mutex);
            // The predicate makes early wake-ups harmless and also catches a flag set before the
            // wait began; false means the limit passed with the test still going.
            if (!m_changed.wait_for(lock, limit, [this] { return m_done; })) {
                std::fprintf(stderr, "hung: %s\n", what);
                // Ends the whole process, since a deadlocked thread cannot be unwound from here.
                std::abort();
            }
        })
    {
    }
    // Sets the flag under the lock so the wake-up cannot slip between the thread's check and its
    // sleep. The join is needed because destroying a joinable std::thread terminates the program.
    ~TWatchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    // Must stay the last member: the thread starts during construction and uses the mutex, the
    // condition and the flag, which have to exist by then.
    std::thread m_thread;
};

// The events of each run, in order; "start" must follow "end" and vice versa.
bool Alternates(const std::vector<std::string>& names)
{
    // For example start, terminated, end, start is accepted, while start, start or a leading end
    // is not.
    bool inRun = false;
    for (const std::string& name : names) {
        if (name == "start") {
            if (inRun) {
                return false;
            }
            inRun = true;
        } else if (name == "end") {
            if (!inRun) {
                return false;
            }
            inRun = false;
        } else if (!inRun) {
            // Any other event, such as "terminated", is accepted only between a start and its end.
            return false;
        }
    }
    // A list that stops in the middle of a run still passes, so a caller that needs every run
    // finished must count the ends as well.
    return true;
}

} // namespace

TEST(ThreadComponent, PauseAndResumeRacingTheEndOfTheWorkNeverLeaveItStuck)
{
    // Declared first and so destroyed last, which keeps the component's own destructor under the
    // time limit too.
    TWatchdog watchdog("pause/resume race");
    TThreadComponent component;
    std::atomic<int> runs{0};
    component.OnThread = [&](TThreadComponent*) {
        ++runs;
        // The volatile counter keeps the empty loop from being optimised away. The work is short
        // so that it can end anywhere among the 50 pause and resume pairs.
        for (volatile int spin = 0; spin < 2000; ++spin) {
        }
    };
    for (int cycle = 0; cycle < 300; ++cycle) {
        component.Start();
        for (int i = 0; i < 50; ++i) {
            component.Pause();
            component.Resume();
        }
        // Each pair finishes with Resume, so a run that never stops here has been left held by a
        // pause.
        ASSERT_TRUE(WaitStopped(component)) << "cycle " << cycle;
    }
    // One run per cycle: a Resume that arrives after the work has ended must not begin another.
    EXPECT_EQ(runs.load(), 300);
}

TEST(ThreadComponent, StateReadsStoppedOnlyAfterTheEndEventsSoRestartsNeverMixRuns)
{
    TWatchdog watchdog("restart on stopped");
    TEventLog log;
    TThreadComponent component;
    Wire(component, log);
    component.OnThread = [](TThreadComponent*) {};
    // As a timer that restarts the work whenever it reads Stopped.
    int starts = 0;
    // The predicate does the restarting itself, at every hand-off check or 1 ms poll, to hit the
    // earliest moment at which Stopped can be read.
    HandOff::WaitOnUiThread(
        [&] {
            if (component.ThreadState() == TThreadState::Stopped) {
                // Tested only once the state reads Stopped, so the 300th run has ended before the
                // wait does.
                if (starts == 300) {
                    return true;
                }
                ++starts;
                component.Start();
            }
            return false;
        },
        std::chrono::seconds(60), std::chrono::milliseconds(1));
    EXPECT_EQ(starts, 300);
    const auto names = log.Names();
    EXPECT_TRUE(Alternates(names));
    // Together with the alternation this shows that each of the 300 starts got its own end.
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string("end")), 300);
}

TEST(ThreadComponent, StartFromTheTerminatedHandlerRunsAfterThatRunHasEnded)
{
    TWatchdog watchdog("restart from OnTerminated");
    TEventLog log;
    TThreadComponent component;
    Wire(component, log);
    int terminations = 0;
    // Replaces the handler set by Wire, so it has to write the log entry itself.
    component.OnTerminated = [&](TThreadComponent* sender) {
        log.Add("terminated");
        if (++terminations < 50) {
            // The current run has not fired its end yet. The new start must be held until it has,
            // giving start, terminated, end, start; starting at once would put two starts in a
            // row.
            sender->Start();
        }
    };
    component.OnThread = PollUntilTerminated;
    component.Start();
    HandOff::WaitOnUiThread(
        [&] {
            if (terminations == 50 && component.ThreadState() == TThreadState::Stopped) {
                return true;
            }
            // Repeated on each check to reach whichever run is current; between runs it does
            // nothing. The handler restarts after the first 49 terminations, which makes 50 runs.
            component.Terminate();
            return false;
        },
        std::chrono::seconds(60), std::chrono::milliseconds(1));
    const auto names = log.Names();
    EXPECT_EQ(terminations, 50);
    EXPECT_TRUE(Alternates(names));
    // Stop returns only once the run's end events have been delivered.
    component.OnTerminated = nullptr;
    component.Start();
    component.Stop();
    EXPECT_EQ(log.Names().back(), "end");
    EXPECT_EQ(component.ThreadState(), TThreadState::Stopped);
}

TEST(ThreadComponent, StopOrDeleteFromItsOwnEventsAndHandOffsDoesNotWaitForItself)
{
    enum class Where { StopInException, DeleteInEnd, StopInWorkHandOff, DeleteInWorkHandOff };
    for (Where where : {Where::StopInException, Where::DeleteInEnd, Where::StopInWorkHandOff,
                        Where::DeleteInWorkHandOff}) {
        TWatchdog watchdog("self-wait", std::chrono::seconds(30));
        // A raw pointer, because two of the cases delete the component from inside its own
        // callbacks and an owning pointer would delete it again.
        auto* component = new TThreadComponent;
        std::atomic<bool> deleted{false};
        std::atomic<bool> workEnded{false};
        bool ended = false;
        component->OnEnd = [&](TThreadComponent* sender) {
            ended = true;
            if (where == Where::DeleteInEnd) {
                delete sender;
                deleted = true;
            }
        };
        component->OnException = [&](TThreadComponent* sender) {
            if (where == Where::StopInException) {
                sender->Stop();
            }
        };
        component->OnThread = [&](TThreadComponent* sender) {
            switch (where) {
            case Where::StopInException:
                // Set here because the throw skips the assignment after the switch.
                workEnded = true;
                throw std::runtime_error("work failed");
            case Where::DeleteInEnd:
                break;
            case Where::StopInWorkHandOff:
                // The UI thread runs Stop while the worker is blocked in this very call, so
                // waiting there for the worker to finish would never end.
                HandOff::RunOnUiThread([sender] { sender->Stop(); });
                PollUntilTerminated(sender); // the stop request reached the work
                break;
            case Where::DeleteInWorkHandOff:
                HandOff::RunOnUiThread([&] {
                    delete sender;
                    deleted = true;
                });
                break; // the sender is gone: touch nothing of it
            }
            workEnded = true;
        };
        component->Start();
        if (where == Where::DeleteInEnd || where == Where::DeleteInWorkHandOff) {
            // Waits for both flags, since the work still writes to this iteration's locals after
            // the component has been deleted.
            EXPECT_TRUE(HandOff::WaitOnUiThread([&] { return deleted && workEnded; }, std::chrono::seconds(20)));
            // A deleted component fires nothing more.
            if (where == Where::DeleteInWorkHandOff) {
                // Keeps serving hand-offs for 50 ms so that an end event still on its way would
                // get the chance to fire.
                HandOff::WaitOnUiThread([] { return false; }, std::chrono::milliseconds(50));
                EXPECT_FALSE(ended);
            }
            // The callback has already deleted the component, so the checks and the delete below
            // must be skipped.
            continue;
        }
        EXPECT_TRUE(WaitStopped(*component));
        // Stopping from within the error event or a hand-off still has to deliver the end event.
        EXPECT_TRUE(ended);
        EXPECT_TRUE(workEnded);
        delete component;
    }
}
