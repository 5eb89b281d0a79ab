#include "Tamb/SystemThreads/ThreadComponent.h"

#include "Tamb/SystemThreads/HandOff.h"

namespace Tamb {

TCustomComponentThread::TCustomComponentThread(TThreadComponent& component)
    : m_component(component)
{
}

TCustomComponentThread::~TCustomComponentThread()
{
    Join();
}

void TCustomComponentThread::Start(QThread::Priority priority)
{
    m_thread = std::thread([this, priority] {
        m_id = std::this_thread::get_id();
        ApplyPriority(priority);
        m_component.ThreadExec();
        m_done.store(true, std::memory_order_release);
    });
}

void TCustomComponentThread::ApplyPriority(QThread::Priority priority)
{
    // Only the thread itself can reach its QThread wrapper, so a change made
    // from outside is applied at the worker's next Terminated() poll.
    if (IsCurrent() && priority != QThread::InheritPriority && priority != m_applied) {
        QThread::currentThread()->setPriority(priority);
        m_applied = priority;
    }
}

void TCustomComponentThread::Join()
{
    if (m_thread.joinable() && !IsCurrent()) {
        m_thread.join();
    }
}

TThreadComponent::TThreadComponent(QObject* owner)
    : QObject(owner)
{
}

TThreadComponent::~TThreadComponent()
{
    m_destroyed = true;
    if (Running() || Paused()) {
        Stop();
    }
    WaitForThread();
    m_thread.reset();
    JoinRetired(true);
}

void TThreadComponent::Start()
{
    if (Running()) {
        return;
    }
    if (Paused()) {
        Resume();
        return;
    }
    if (m_thread && m_thread->Started() && !m_thread->Done()) {
        // Started again from the last run's OnTerminated or OnEnd: that worker
        // is waiting for the handler to return, so it cannot be waited for
        // here. It is joined once it has finished.
        m_retired.push_back(std::move(m_thread));
    } else {
        WaitForThread();
    }
    JoinRetired(false);
    m_thread = std::make_unique<TCustomComponentThread>(*this);
    if (OnStart) {
        OnStart(this);
    }
    m_state = TThreadState::Running;
    m_thread->Start(m_priority);
}

void TThreadComponent::Terminate()
{
    if (!(Running() || Paused()) || !m_thread) {
        return;
    }
    m_thread->RequestStop();
    ReleasePause();
}

void TThreadComponent::Stop()
{
    if (!(Running() || Paused())) {
        return;
    }
    Terminate();
    WaitForThread();
}

void TThreadComponent::KillThread()
{
    Stop();
}

void TThreadComponent::Pause()
{
    if (!Running()) {
        return;
    }
    std::lock_guard lock(m_pauseMutex);
    m_state = TThreadState::Paused;
}

void TThreadComponent::Resume()
{
    if (!Paused()) {
        return;
    }
    {
        std::lock_guard lock(m_pauseMutex);
        m_state = TThreadState::Running;
    }
    m_pauseChanged.notify_all();
}

void TThreadComponent::ReleasePause()
{
    // A paused worker must wake to see the stop request.
    { std::lock_guard lock(m_pauseMutex); }
    m_pauseChanged.notify_all();
}

bool TThreadComponent::Terminated()
{
    TCustomComponentThread* thread = m_thread.get();
    if (thread == nullptr) {
        return false;
    }
    if (thread->IsCurrent()) {
        thread->ApplyPriority(m_priority);
        std::unique_lock lock(m_pauseMutex);
        m_pauseChanged.wait(lock, [&] { return m_state != TThreadState::Paused || thread->StopRequested(); });
    }
    return thread->StopRequested();
}

void TThreadComponent::SetPriority(QThread::Priority priority)
{
    m_priority = priority;
    if ((Running() || Paused()) && m_thread) {
        m_thread->ApplyPriority(priority); // takes effect at once when called from the work itself
    }
}

void TThreadComponent::ThreadExec()
{
    if (OnThread) {
        try {
            OnThread(this);
        } catch (...) {
            // The error stops here; the owner only learns that one happened.
            if (!m_destroyed) {
                FireOnUiThread(&TThreadComponent::OnException);
            }
        }
    }
    ThreadStopped();
}

void TThreadComponent::ThreadStopped()
{
    const bool stoppedEarly = m_thread && m_thread->StopRequested();
    m_state = TThreadState::Stopped;
    if (m_destroyed) {
        return;
    }
    if (stoppedEarly) {
        FireOnUiThread(&TThreadComponent::OnTerminated);
    }
    FireOnUiThread(&TThreadComponent::OnEnd, !stoppedEarly);
}

void TThreadComponent::FireOnUiThread(TNotifyEvent TThreadComponent::*event, bool onlyWithEndOnTerminated)
{
    // The handlers belong to the UI thread (the owner may detach OnEnd while a
    // run ends), so they are read there, not on the worker.
    HandOff::RunOnUiThread([this, event, onlyWithEndOnTerminated] {
        if (m_destroyed || !(this->*event) || (onlyWithEndOnTerminated && !CallEndOnTerminated)) {
            return;
        }
        (this->*event)(this);
    });
}

void TThreadComponent::JoinRetired(bool wait)
{
    for (auto it = m_retired.begin(); it != m_retired.end();) {
        TCustomComponentThread* thread = it->get();
        if (wait && HandOff::IsUiThread()) {
            HandOff::WaitOnUiThread([thread] { return thread->Done(); });
        }
        if (wait || thread->Done()) {
            thread->Join();
            it = m_retired.erase(it);
        } else {
            ++it;
        }
    }
}

void TThreadComponent::WaitForThread()
{
    TCustomComponentThread* thread = m_thread.get();
    if (thread == nullptr || !thread->Started() || thread->IsCurrent()) {
        return;
    }
    if (HandOff::IsUiThread()) {
        HandOff::WaitOnUiThread([thread] { return thread->Done(); });
    }
    thread->Join();
}

} // namespace Tamb
