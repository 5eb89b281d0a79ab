#include "Tamb/SystemThreads/ThreadComponent.h"

#include "Tamb/SystemThreads/HandOff.h"

#include <QDebug>

namespace Tamb {
namespace Detail {

// What the component and its workers share. It outlives the component while a
// worker still runs, so a component deleted from one of its own events leaves
// its worker something safe to finish with.
struct TComponentCore {
    std::mutex mutex;
    std::condition_variable changed; // state, stop requests, a run's end
    std::atomic<TThreadState> state{TThreadState::Stopped}; // written under the mutex
    TThreadComponent* owner = nullptr; // null once destruction began; under the mutex
    std::atomic<QThread::Priority> priority{QThread::NormalPriority};

    TThreadComponent* Owner()
    {
        std::lock_guard lock(mutex);
        return owner;
    }
    void SetState(TThreadState value)
    {
        {
            std::lock_guard lock(mutex);
            state = value;
        }
        changed.notify_all();
    }

    // The worker's two hand-offs, on the UI thread.
    static void Finish(TThreadComponent* owner, bool stoppedEarly) { owner->FinishRun(stoppedEarly); }
    static void RaiseException(TThreadComponent* owner) { owner->RaiseException(); }
};

struct TComponentRun {
    TThreadComponent::TNotifyEvent work; // OnThread as it was at Start
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> done{false};
    std::atomic<std::thread::id> id{};
    QThread::Priority applied = QThread::InheritPriority; // the worker's own
};

} // namespace Detail

using Detail::TComponentCore;
using Detail::TComponentRun;

namespace {

// The run of the component whose worker this thread is.
thread_local TComponentCore* t_core = nullptr;
thread_local TComponentRun* t_run = nullptr;

void ApplyPriority(TComponentRun& run, QThread::Priority priority)
{
    // Only the thread itself can reach its QThread wrapper, so a change made
    // from outside is applied at the worker's next Terminated() poll.
    if (priority != QThread::InheritPriority && priority != run.applied) {
        QThread::currentThread()->setPriority(priority);
        run.applied = priority;
    }
}

// Runs `event` with the component on the UI thread, the worker waiting.
// False when it could not run: the component is going away, or the program
// is closing and the UI thread takes no more work.
template <typename Event>
bool RunOnUi(const std::shared_ptr<TComponentCore>& core, Event event)
{
    bool ran = false;
    try {
        HandOff::RunOnUiThread([&] {
            if (TThreadComponent* owner = core->Owner()) {
                ran = true;
                event(owner);
            }
        });
    } catch (const EHandOffClosed&) {
        return false;
    } catch (const std::exception& error) {
        // An event handler failed; the worker has nobody to pass it to.
        qWarning().noquote() << "Thread component event failed:" << error.what();
    } catch (...) {
        qWarning() << "Thread component event failed.";
    }
    return ran;
}

void ThreadBody(const std::shared_ptr<TComponentCore>& core, const std::shared_ptr<TComponentRun>& run)
{
    run->id = std::this_thread::get_id();
    t_core = core.get();
    t_run = run.get();
    ApplyPriority(*run, core->priority);

    bool failed = false;
    if (run->work) {
        if (TThreadComponent* owner = core->Owner()) {
            try {
                run->work(owner);
            } catch (...) {
                // The error stops here; the owner only learns that one happened.
                failed = true;
            }
        }
    }
    if (failed) {
        RunOnUi(core, &TComponentCore::RaiseException);
    }
    const bool stoppedEarly = run->stopRequested;
    if (!RunOnUi(core, [stoppedEarly](TThreadComponent* owner) { TComponentCore::Finish(owner, stoppedEarly); })) {
        core->SetState(TThreadState::Stopped);
    }
    {
        std::lock_guard lock(core->mutex);
        run->done = true;
    }
    core->changed.notify_all();
    HandOff::WakeUiThread();
    t_core = nullptr;
    t_run = nullptr;
}

} // namespace

// ---------------------------------------------------------------------------

TCustomComponentThread::TCustomComponentThread(std::shared_ptr<TComponentCore> core,
                                               std::shared_ptr<TComponentRun> run)
    : m_core(std::move(core))
    , m_run(std::move(run))
{
}

TCustomComponentThread::~TCustomComponentThread()
{
    Join();
}

void TCustomComponentThread::Start()
{
    m_thread = std::thread([core = m_core, run = m_run] { ThreadBody(core, run); });
}

bool TCustomComponentThread::IsCurrent() const
{
    return std::this_thread::get_id() == m_run->id.load();
}

void TCustomComponentThread::RequestStop()
{
    {
        std::lock_guard lock(m_core->mutex);
        m_run->stopRequested = true;
    }
    m_core->changed.notify_all(); // a paused worker wakes to see it
}

bool TCustomComponentThread::StopRequested() const
{
    return m_run->stopRequested;
}

bool TCustomComponentThread::Done() const
{
    return !Started() || m_run->done;
}

void TCustomComponentThread::Join()
{
    if (m_thread.joinable() && !IsCurrent()) {
        m_thread.join();
    }
}

void TCustomComponentThread::Detach()
{
    if (m_thread.joinable()) {
        m_thread.detach();
    }
}

// ---------------------------------------------------------------------------

TThreadComponent::TThreadComponent(QObject* owner)
    : QObject(owner)
    , m_core(std::make_shared<TComponentCore>())
{
    m_core->owner = this;
}

TThreadComponent::~TThreadComponent()
{
    // From here on no event fires; a worker still running finds no owner.
    {
        std::lock_guard lock(m_core->mutex);
        m_core->owner = nullptr;
    }
    if (m_thread) {
        m_retired.push_back(std::move(m_thread));
    }
    for (auto& thread : m_retired) {
        thread->RequestStop();
    }
    JoinRetired(true);
}

void TThreadComponent::Start()
{
    if (m_finishing) {
        // From an end handler: the next run starts once this one has ended.
        m_restartRequested = true;
        return;
    }
    if (Running()) {
        return;
    }
    if (Paused()) {
        Resume();
        return;
    }
    StartRun();
}

void TThreadComponent::StartRun()
{
    if (m_thread) {
        // The last run's worker may still be returning from its end events.
        m_retired.push_back(std::move(m_thread));
    }
    JoinRetired(false);
    auto run = std::make_shared<TComponentRun>();
    run->work = OnThread;
    m_thread = std::make_unique<TCustomComponentThread>(m_core, std::move(run));
    if (OnStart) {
        OnStart(this);
    }
    m_core->SetState(TThreadState::Running);
    m_thread->Start();
}

void TThreadComponent::FinishRun(bool stoppedEarly)
{
    const std::shared_ptr<TComponentCore> core = m_core; // a handler may delete this component
    m_finishing = true;
    try {
        // Handlers run from copies: one may delete the component, and with it
        // the handler that is running.
        if (stoppedEarly && OnTerminated) {
            const TNotifyEvent handler = OnTerminated;
            handler(this);
        }
        if (core->Owner() != nullptr && OnEnd && (stoppedEarly || CallEndOnTerminated)) {
            const TNotifyEvent handler = OnEnd;
            handler(this);
        }
    } catch (...) {
        core->SetState(TThreadState::Stopped);
        if (core->Owner() != nullptr) {
            m_finishing = false;
            m_restartRequested = false;
        }
        throw;
    }
    core->SetState(TThreadState::Stopped);
    if (core->Owner() == nullptr) {
        return;
    }
    m_finishing = false;
    if (std::exchange(m_restartRequested, false)) {
        StartRun();
    }
}

void TThreadComponent::RaiseException()
{
    if (OnException) {
        const TNotifyEvent handler = OnException;
        handler(this);
    }
}

void TThreadComponent::Terminate()
{
    if (!(Running() || Paused()) || !m_thread) {
        return;
    }
    m_thread->RequestStop();
}

void TThreadComponent::Stop()
{
    if (!(Running() || Paused())) {
        return;
    }
    Terminate();
    if (WaitingWouldDeadlock()) {
        return; // the run ends once control returns to its worker
    }
    WaitForThread();
}

void TThreadComponent::KillThread()
{
    Stop();
}

void TThreadComponent::Pause()
{
    std::lock_guard lock(m_core->mutex);
    if (m_core->state == TThreadState::Running && !m_finishing) {
        m_core->state = TThreadState::Paused;
    }
}

void TThreadComponent::Resume()
{
    {
        std::lock_guard lock(m_core->mutex);
        if (m_core->state != TThreadState::Paused) {
            return;
        }
        m_core->state = TThreadState::Running;
    }
    m_core->changed.notify_all();
}

bool TThreadComponent::Terminated()
{
    if (t_core == m_core.get() && t_run != nullptr) {
        TComponentRun& run = *t_run;
        ApplyPriority(run, m_core->priority);
        std::unique_lock lock(m_core->mutex);
        m_core->changed.wait(lock, [&] { return m_core->state != TThreadState::Paused || run.stopRequested; });
        return run.stopRequested;
    }
    return m_thread && m_thread->StopRequested();
}

TThreadState TThreadComponent::ThreadState() const
{
    return m_core->state.load();
}

QThread::Priority TThreadComponent::Priority() const
{
    return m_core->priority;
}

void TThreadComponent::SetPriority(QThread::Priority priority)
{
    m_core->priority = priority;
    if (t_core == m_core.get() && t_run != nullptr) {
        ApplyPriority(*t_run, priority); // called from the work itself: at once
    }
}

bool TThreadComponent::WaitingWouldDeadlock() const
{
    return m_thread && (m_thread->IsCurrent() || HandOff::IsServing(m_thread->Run()->id.load()));
}

void TThreadComponent::WaitForThread()
{
    TCustomComponentThread* thread = m_thread.get();
    if (thread == nullptr || thread->IsCurrent()) {
        return;
    }
    if (!thread->Done()) {
        if (HandOff::IsUiThread()) {
            // The worker's last step wakes this wait, so it ends at once.
            HandOff::WaitOnUiThread([thread] { return thread->Done(); }, std::chrono::milliseconds(-1),
                                    std::chrono::milliseconds(50));
        } else {
            std::unique_lock lock(m_core->mutex);
            m_core->changed.wait(lock, [thread] { return thread->Done(); });
        }
    }
    thread->Join();
}

void TThreadComponent::JoinRetired(bool wait)
{
    for (auto it = m_retired.begin(); it != m_retired.end();) {
        TCustomComponentThread& thread = **it;
        if (!thread.Done() && wait) {
            if (thread.IsCurrent() || HandOff::IsServing(thread.Run()->id.load())) {
                // It waits for us: let it finish on its own.
                thread.Detach();
            } else if (HandOff::IsUiThread()) {
                HandOff::WaitOnUiThread([&thread] { return thread.Done(); }, std::chrono::milliseconds(-1),
                                        std::chrono::milliseconds(50));
            } else {
                std::unique_lock lock(m_core->mutex);
                m_core->changed.wait(lock, [&thread] { return thread.Done(); });
            }
        }
        if (thread.Done() || !thread.Started() || wait) {
            thread.Join();
            it = m_retired.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace Tamb
