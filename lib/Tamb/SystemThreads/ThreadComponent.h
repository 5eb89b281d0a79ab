#pragma once

#include "Tamb/SystemTypes/ThreadState.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace Tamb {

class TThreadComponent;

// The worker thread of a TThreadComponent: created for one run, its body is
// the component's ThreadExec.
class TCustomComponentThread final : public QThread {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCustomComponentThread)

public:
    explicit TCustomComponentThread(TThreadComponent& component);

    void RequestStop() { m_stopRequested = true; }
    bool StopRequested() const { return m_stopRequested; }

protected:
    void run() override;

private:
    TThreadComponent& m_component;
    std::atomic<bool> m_stopRequested{false};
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
    // Polled by the work. On the worker thread it also holds while paused.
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
    void ReleasePause();

    std::unique_ptr<TCustomComponentThread> m_thread;
    std::atomic<TThreadState> m_state{TThreadState::Stopped};
    std::atomic<bool> m_destroyed{false};
    QThread::Priority m_priority = QThread::NormalPriority;

    std::mutex m_pauseMutex;
    std::condition_variable m_pauseChanged;
};

} // namespace Tamb
