#pragma once

#include "Tamb/SystemTypes/ThreadState.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Tamb {

class TThreadComponent;

// The worker thread of a TThreadComponent: made for one run, its body is the
// component's ThreadExec. A plain std::thread, so that joining it orders the
// worker's last writes before whatever the owner does next.
class TCustomComponentThread final {
public:
    explicit TCustomComponentThread(TThreadComponent& component);
    ~TCustomComponentThread();
    TCustomComponentThread(const TCustomComponentThread&) = delete;
    TCustomComponentThread& operator=(const TCustomComponentThread&) = delete;

    void Start(QThread::Priority priority);
    // On the worker only; a no-op when the priority is already in force.
    void ApplyPriority(QThread::Priority priority);
    bool Started() const { return m_thread.joinable(); }
    bool IsCurrent() const { return std::this_thread::get_id() == m_id.load(); }

    void RequestStop() { m_stopRequested = true; }
    bool StopRequested() const { return m_stopRequested; }

    // Set as the body's last step.
    bool Done() const { return m_done.load(std::memory_order_acquire); }
    void Join();

private:
    TThreadComponent& m_component;
    std::thread m_thread;
    std::atomic<std::thread::id> m_id{};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_done{false};
    QThread::Priority m_applied = QThread::InheritPriority; // worker's own
};

// One worker thread behind three events: OnStart prepares the window (on the
// caller's thread), OnThread does the work (on the worker), OnEnd restores the
// window (on the UI thread, the worker waiting). Stop requests are cooperative:
// the work polls Terminated().
//
// Pausing is cooperative as well, since a POSIX thread cannot be suspended from
// outside: Pause marks the component Paused at once, and the worker holds at
// its next Terminated() poll until Resume, Terminate or Stop.
//
// Destroying the component while work runs asks it to stop, waits for it (the
// UI thread keeps running hand-offs meanwhile) and fires no further events.
class TThreadComponent final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TThreadComponent)

public:
    using TNotifyEvent = std::function<void(TThreadComponent* sender)>;

    explicit TThreadComponent(QObject* owner = nullptr);
    ~TThreadComponent() override;

    void Start();
    void Terminate();
    void Stop();
    void Pause();
    void Resume();
    // Ends the current run. A thread cannot be ended from outside safely here,
    // so this is a stop request followed by a wait, like Stop.
    void KillThread();

    bool Running() const { return ThreadState() == TThreadState::Running; }
    bool Paused() const { return ThreadState() == TThreadState::Paused; }
    // Polled by the work. On the worker thread it also holds while paused and
    // applies a priority changed meanwhile.
    bool Terminated();

    TThreadState ThreadState() const { return m_state.load(); }
    TCustomComponentThread* ThreadObject() const { return m_thread.get(); }

    QThread::Priority Priority() const { return m_priority; }
    void SetPriority(QThread::Priority priority);

    bool CallEndOnTerminated = true;
    TNotifyEvent OnStart;
    TNotifyEvent OnThread;
    TNotifyEvent OnEnd;
    TNotifyEvent OnException;
    TNotifyEvent OnTerminated;

private:
    friend class TCustomComponentThread;

    void ThreadExec();
    void ThreadStopped();
    // Runs an event on the UI thread and waits; skipped once destruction began,
    // and when `onlyWithEndOnTerminated` is set and CallEndOnTerminated is off.
    void FireOnUiThread(TNotifyEvent TThreadComponent::*event, bool onlyWithEndOnTerminated = false);
    void WaitForThread();
    // Joins workers of earlier runs that were still delivering their end
    // events when a new run started; with `wait`, all of them.
    void JoinRetired(bool wait);
    void ReleasePause();

    std::unique_ptr<TCustomComponentThread> m_thread;
    std::vector<std::unique_ptr<TCustomComponentThread>> m_retired;
    std::atomic<TThreadState> m_state{TThreadState::Stopped};
    std::atomic<bool> m_destroyed{false};
    std::atomic<QThread::Priority> m_priority{QThread::NormalPriority};

    std::mutex m_pauseMutex;
    std::condition_variable m_pauseChanged;
};

} // namespace Tamb
