#include "Tamb/SystemThreads/HandOff.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <utility>
#include <memory>
#include <mutex>
#include <vector>

namespace Tamb {

EHandOffClosed::EHandOffClosed()
    : std::runtime_error("The program is closing: the user-interface thread takes no more work.")
{
}

namespace {

struct Job {
    // Blocking jobs point at the worker's own function and condition; posted
    // ones own their function and have no waiter.
    const std::function<void()>* work = nullptr;
    std::function<void()> owned;
    std::condition_variable* waiter = nullptr;
    std::exception_ptr error;
    std::thread::id requester;
    std::uint64_t sequence = 0;
    bool done = false;
};

// Lives on the UI thread; one posted event of it means "hand-offs are waiting".
class Waker final : public QObject {
public:
    static constexpr QEvent::Type WakeEvent = QEvent::User;
    bool event(QEvent* event) override;
};

struct Hub {
    std::mutex mutex;
    std::deque<Job*> jobs;
    std::uint64_t nextSequence = 0;
    // An application exists (or existed) and owns the UI thread. Read without
    // the lock on every hand-off.
    std::atomic<bool> bound{false};
    std::atomic<std::thread::id> uiThread{};
    bool closed = false; // its event loop has ended
    Waker* waker = nullptr;
    // The next wake-up event, made on the UI thread: only one is ever under
    // way, and an event the UI thread made itself is plainly its own to read.
    QEvent* nextWake = nullptr;
    std::atomic<bool> wakePosted{false};

    // The UI thread blocked in WaitOnUiThread.
    std::condition_variable uiWake;
    int uiWaiting = 0;
    bool uiNudged = false;
};

// Never destroyed: a worker may still be blocked on it when main returns.
Hub& TheHub()
{
    static Hub* hub = new Hub;
    return *hub;
}

// Requesters of the blocking hand-offs this thread is running, innermost last.
thread_local std::vector<std::thread::id> t_serving;

void Close();

// Must be called under the lock.
void PostWakeLocked(Hub& hub)
{
    if (hub.uiWaiting > 0) {
        hub.uiWake.notify_all();
    }
    if (!hub.wakePosted && hub.waker != nullptr && hub.nextWake != nullptr) {
        hub.wakePosted = true;
        QCoreApplication::postEvent(hub.waker, std::exchange(hub.nextWake, nullptr));
    }
}

// Runs inside every QCoreApplication's constructor, on its thread.
void Bind()
{
    Hub& hub = TheHub();
    auto* app = QCoreApplication::instance();
    if (app == nullptr) {
        return;
    }
    auto* waker = new Waker;
    {
        std::lock_guard lock(hub.mutex);
        hub.uiThread = std::this_thread::get_id();
        hub.bound = true;
        hub.closed = false;
        hub.waker = waker;
        delete std::exchange(hub.nextWake, new QEvent(Waker::WakeEvent));
        hub.wakePosted = false;
        if (!hub.jobs.empty()) {
            PostWakeLocked(hub); // posted before there was a loop to wake
        }
    }
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { Close(); });
    // Runs first thing in the application's destructor, before it waits for
    // the global thread pool, whose tasks may be waiting here.
    qAddPostRoutine(&Close);
}

void Close()
{
    Hub& hub = TheHub();
    std::deque<Job*> dropped;
    Waker* waker = nullptr;
    {
        std::lock_guard lock(hub.mutex);
        if (hub.closed) {
            return;
        }
        hub.closed = true;
        hub.wakePosted = false;
        waker = std::exchange(hub.waker, nullptr);
        delete std::exchange(hub.nextWake, nullptr);
        dropped.swap(hub.jobs);
        for (Job*& job : dropped) {
            if (job->waiter != nullptr) {
                job->error = std::make_exception_ptr(EHandOffClosed());
                job->done = true;
                job->waiter->notify_one();
                job = nullptr; // the worker owns it again
            }
        }
        hub.uiWake.notify_all();
    }
    for (Job* job : dropped) {
        delete job; // posted work that will never run
    }
    delete waker;
}

void RunJob(Job* job)
{
    // Only a blocking job's worker is waiting for this thread meanwhile.
    const bool blocking = job->waiter != nullptr;
    if (blocking) {
        t_serving.push_back(job->requester);
    }
    try {
        (*job->work)();
    } catch (...) {
        job->error = std::current_exception();
    }
    if (blocking) {
        t_serving.pop_back();
    }
    if (job->waiter == nullptr) {
        delete job;
        return;
    }
    Hub& hub = TheHub();
    // Notified under the lock: the worker cannot return (and take its
    // condition with it) before the lock is released.
    std::lock_guard lock(hub.mutex);
    job->done = true;
    job->waiter->notify_one();
}

// Takes the oldest job, when it is older than `limit`.
Job* TakeJob(Hub& hub, std::uint64_t limit)
{
    std::lock_guard lock(hub.mutex);
    if (hub.jobs.empty() || hub.jobs.front()->sequence >= limit) {
        return nullptr;
    }
    Job* job = hub.jobs.front();
    hub.jobs.pop_front();
    return job;
}

int Drain(bool fromWake)
{
    Hub& hub = TheHub();
    std::uint64_t limit = 0;
    {
        std::lock_guard lock(hub.mutex);
        if (fromWake) {
            if (hub.nextWake == nullptr) {
                hub.nextWake = new QEvent(Waker::WakeEvent);
            }
            hub.wakePosted = false; // later arrivals post a new wake-up
        }
        limit = hub.nextSequence;
    }
    int count = 0;
    // One at a time from the shared queue: a job may itself wait for a worker
    // and run the later ones from there.
    while (Job* job = TakeJob(hub, limit)) {
        RunJob(job);
        ++count;
    }
    return count;
}

bool Waker::event(QEvent* event)
{
    if (event->type() != WakeEvent) {
        return QObject::event(event);
    }
    Drain(true);
    return true;
}

} // namespace

} // namespace Tamb

namespace {
void TambHandOffBind()
{
    Tamb::Bind();
}
} // namespace
Q_COREAPP_STARTUP_FUNCTION(TambHandOffBind)

namespace Tamb {

bool HandOff::IsUiThread()
{
    const Hub& hub = TheHub();
    // Without any application there is no UI loop to hand to: all calls are direct.
    return !hub.bound.load() || std::this_thread::get_id() == hub.uiThread.load();
}

bool HandOff::IsServing(std::thread::id worker)
{
    return std::find(t_serving.begin(), t_serving.end(), worker) != t_serving.end();
}

bool HandOff::PostToUiThread(std::function<void()> work)
{
    auto job = std::make_unique<Job>();
    job->owned = std::move(work);
    job->work = &job->owned;
    Hub& hub = TheHub();
    std::lock_guard lock(hub.mutex);
    if (hub.closed) {
        return false;
    }
    job->sequence = hub.nextSequence++;
    hub.jobs.push_back(job.release());
    PostWakeLocked(hub);
    return true;
}

void HandOff::RunOnUiThread(const std::function<void()>& work)
{
    if (IsUiThread()) {
        work();
        return;
    }
    std::condition_variable finished;
    Job job;
    job.work = &work;
    job.waiter = &finished;
    job.requester = std::this_thread::get_id();

    Hub& hub = TheHub();
    std::unique_lock lock(hub.mutex);
    if (hub.closed) {
        throw EHandOffClosed();
    }
    job.sequence = hub.nextSequence++;
    hub.jobs.push_back(&job);
    PostWakeLocked(hub);
    finished.wait(lock, [&] { return job.done; });
    lock.unlock();
    if (job.error) {
        std::rethrow_exception(job.error);
    }
}

int HandOff::ProcessPending()
{
    if (!IsUiThread()) {
        return 0;
    }
    return Drain(false);
}

void HandOff::WakeUiThread()
{
    Hub& hub = TheHub();
    std::lock_guard lock(hub.mutex);
    hub.uiNudged = true;
    if (hub.uiWaiting > 0) {
        hub.uiWake.notify_all();
    }
}

bool HandOff::WaitOnUiThread(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                             std::chrono::milliseconds poll)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // A timeout beyond what the clock can reach means no deadline.
    const auto reachable = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - start);
    const bool hasDeadline = timeout.count() >= 0 && timeout < reachable;
    const auto deadline = hasDeadline ? start + timeout : Clock::time_point::max();
    poll = std::max(poll, std::chrono::milliseconds(1));
    Hub& hub = TheHub();
    const bool onUiThread = IsUiThread();

    for (;;) {
        if (done()) {
            return true;
        }
        const auto now = Clock::now();
        if (hasDeadline && now >= deadline) {
            return false;
        }
        Job* job = nullptr;
        {
            std::unique_lock lock(hub.mutex);
            if (onUiThread && !hub.jobs.empty()) {
                job = hub.jobs.front();
                hub.jobs.pop_front();
            } else {
                const auto until = std::min(deadline, now + poll);
                ++hub.uiWaiting;
                hub.uiWake.wait_until(lock, until, [&] { return hub.uiNudged || (onUiThread && !hub.jobs.empty()); });
                --hub.uiWaiting;
                hub.uiNudged = false;
            }
        }
        if (job != nullptr) {
            RunJob(job);
        }
    }
}

} // namespace Tamb
