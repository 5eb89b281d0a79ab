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

namespace Detail {
struct TComponentCore;
struct TComponentRun;
} // namespace Detail

// The worker thread of a TThreadComponent: made for one run, its body is the
// component's ThreadExec. A plain std::thread, so that joining it orders the
// worker's last writes before whatever the owner does next.
class TCustomComponentThread final {
public:
    TCustomComponentThread(std::shared_ptr<Detail::TComponentCore> core, std::shared_ptr<Detail::TComponentRun> run);
    ~TCustomComponentThread();
    TCustomComponentThread(const TCustomComponentThread&) = delete;
    TCustomComponentThread& operator=(const TCustomComponentThread&) = delete;

    void Start(); // the worker applies the component's priority itself
    bool Started() const { return m_thread.joinable(); }
    bool IsCurrent() const;

    void RequestStop();
    bool StopRequested() const;

    // True once the worker has delivered its last event and touches nothing
    // of the component any more.
    bool Done() const;
    void Join();
    // Lets the worker finish on its own (the component is going away from
    // inside one of its own events and cannot wait for it).
    void Detach();

    const std::shared_ptr<Detail::TComponentRun>& Run() const { return m_run; }

private:
    std::shared_ptr<Detail::TComponentCore> m_core;
    std::shared_ptr<Detail::TComponentRun> m_run;
    std::thread m_thread;
};

// One worker thread behind three events: OnStart prepares the window (on the
// caller's thread), OnThread does the work (on the worker), OnEnd restores the
// window (on the UI thread, the worker waiting). Stop requests are cooperative:
// the work polls Terminated().
//
// The component counts as running until the run's OnEnd has been delivered, so
// the events of one run never mix with the next: Start from an end handler
// starts the next run once that handler has returned.
//
// Pausing is cooperative as well, since a POSIX thread cannot be suspended from
// outside: Pause marks the component Paused at once, and the worker holds at
// its next Terminated() poll until Resume, Terminate or Stop.
//
// Stop and destruction wait for the worker (the UI thread keeps running
// hand-offs meanwhile), except from inside the component's own events or its
// work's hand-offs, where the worker is waiting for the caller: there they only
// ask the run to end, and it finishes once control returns to the worker.
// Destruction fires no further events.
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

    TThreadState ThreadState() const;
    TCustomComponentThread* ThreadObject() const { return m_thread.get(); }

    QThread::Priority Priority() const;
    void SetPriority(QThread::Priority priority);

    bool CallEndOnTerminated = true;
    TNotifyEvent OnStart;
    TNotifyEvent OnThread;
    TNotifyEvent OnEnd;
    TNotifyEvent OnException;
    TNotifyEvent OnTerminated;

private:
    friend struct Detail::TComponentCore;

    void StartRun();
    // On the UI thread, in the worker's last hand-off: the run's end events,
    // then Stopped, then a run asked for meanwhile.
    void FinishRun(bool stoppedEarly);
    void RaiseException();
    // Waiting for the current worker from here would wait for itself.
    bool WaitingWouldDeadlock() const;
    void WaitForThread();
    // Joins workers of earlier runs that have finished; with `wait`, all.
    void JoinRetired(bool wait);

    std::shared_ptr<Detail::TComponentCore> m_core;
    std::unique_ptr<TCustomComponentThread> m_thread;
    std::vector<std::unique_ptr<TCustomComponentThread>> m_retired;
    bool m_finishing = false;       // inside FinishRun
    bool m_restartRequested = false; // Start called from an end handler
};

} // namespace Tamb
