#include "Tamb/SystemThreads/HandOff.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

namespace Tamb {
namespace {

struct Job {
    std::function<void()> work;
    std::exception_ptr error;
    bool done = false;
    bool posted = false; // nobody waits for it
};

struct Queue {
    std::mutex mutex;
    std::condition_variable changed; // a job finished, or a job was queued
    std::deque<std::shared_ptr<Job>> jobs;
};

Queue& TheQueue()
{
    static Queue queue;
    return queue;
}

void RunJob(Job& job)
{
    try {
        job.work();
    } catch (...) {
        job.error = std::current_exception();
    }
}

} // namespace

bool HandOff::IsUiThread()
{
    auto* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

namespace {

void Enqueue(const std::shared_ptr<Job>& job)
{
    Queue& queue = TheQueue();
    {
        std::lock_guard lock(queue.mutex);
        queue.jobs.push_back(job);
    }
    queue.changed.notify_all();
    // Wake the event loop; if the UI thread is inside WaitOnUiThread it has
    // already been notified above and runs the job from there. The queued call
    // carries no data: the job itself travels under the queue's lock.
    if (auto* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, [] { HandOff::ProcessPending(); }, Qt::QueuedConnection);
    }
}

} // namespace

void HandOff::PostToUiThread(const std::function<void()>& work)
{
    auto job = std::make_shared<Job>();
    job->work = work;
    job->posted = true;
    Enqueue(job);
}

void HandOff::RunOnUiThread(const std::function<void()>& work)
{
    if (IsUiThread()) {
        work();
        return;
    }
    auto job = std::make_shared<Job>();
    job->work = work;
    Queue& queue = TheQueue();
    Enqueue(job);

    std::unique_lock lock(queue.mutex);
    queue.changed.wait(lock, [&] { return job->done; });
    lock.unlock();
    if (job->error) {
        std::rethrow_exception(job->error);
    }
}

int HandOff::ProcessPending()
{
    Queue& queue = TheQueue();
    int count = 0;
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::lock_guard lock(queue.mutex);
            if (queue.jobs.empty()) {
                break;
            }
            job = queue.jobs.front();
            queue.jobs.pop_front();
        }
        RunJob(*job);
        {
            std::lock_guard lock(queue.mutex);
            job->done = true;
            // The waiting worker keeps the job (and any error in it) from here;
            // letting go under the lock orders its release after this thread's
            // last use.
            job.reset();
        }
        queue.changed.notify_all();
        ++count;
    }
    return count;
}

bool HandOff::WaitOnUiThread(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                             std::chrono::milliseconds poll)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    Queue& queue = TheQueue();
    for (;;) {
        ProcessPending();
        if (done()) {
            return true;
        }
        if (timeout.count() >= 0 && Clock::now() >= deadline) {
            return false;
        }
        std::unique_lock lock(queue.mutex);
        queue.changed.wait_for(lock, poll, [&] { return !queue.jobs.empty(); });
    }
}

} // namespace Tamb
