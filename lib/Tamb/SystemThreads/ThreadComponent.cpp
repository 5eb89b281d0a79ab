#include "Tamb/SystemThreads/ThreadComponent.h"

#include "Tamb/SystemThreads/HandOff.h"

namespace Tamb {

TCustomComponentThread::TCustomComponentThread(TThreadComponent& component)
    : m_component(component)
{
}

void TCustomComponentThread::run()
{
    m_component.ThreadExec();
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
    WaitForThread();
    m_thread = std::make_unique<TCustomComponentThread>(*this);
    if (OnStart) {
        OnStart(this);
    }
    m_state = TThreadState::Running;
    m_thread->start(m_priority);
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
    if (QThread::currentThread() == thread) {
        std::unique_lock lock(m_pauseMutex);
        m_pauseChanged.wait(lock, [&] { return m_state != TThreadState::Paused || thread->StopRequested(); });
    }
    return thread->StopRequested();
}

void TThreadComponent::SetPriority(QThread::Priority priority)
{
    m_priority = priority;
    if ((Running() || Paused()) && m_thread) {
        m_thread->setPriority(priority);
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

void TThreadComponent::WaitForThread()
{
    TCustomComponentThread* thread = m_thread.get();
    if (thread == nullptr || QThread::currentThread() == thread) {
        return;
    }
    if (HandOff::IsUiThread()) {
        HandOff::WaitOnUiThread([thread] { return thread->isFinished() || !thread->isRunning(); });
    }
    thread->wait();
}

} // namespace Tamb
