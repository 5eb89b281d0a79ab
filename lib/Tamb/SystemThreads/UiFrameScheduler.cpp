#include "Tamb/SystemThreads/UiFrameScheduler.h"

#include "Tamb/SystemThreads/HandOff.h"
#include "Tamb/SystemThreads/UiBatch.h"

#include <atomic>

namespace Tamb {

TUiFrameScheduler::TUiFrameScheduler(std::function<void()> deliver, std::chrono::milliseconds frame,
                                     QObject* parent)
    : QObject(parent)
    , m_deliver(std::move(deliver))
    , m_frame(frame)
    , m_self(this)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TUiFrameScheduler::OnRequest);
}

void TUiFrameScheduler::Request()
{
    if (HandOff::IsUiThread()) {
        OnRequest();
        return;
    }
    // Nothing to do once the program is closing: nobody will look any more.
    HandOff::PostToUiThread([self = m_self] {
        if (self) {
            self->OnRequest();
        }
    });
}

void TUiFrameScheduler::OnRequest()
{
    if (m_timer.isActive()) {
        return;
    }
    // Timers may fire a little early; the frame is counted in full.
    const auto since = m_sinceDelivery.isValid() ? std::chrono::nanoseconds(m_sinceDelivery.nsecsElapsed())
                                                 : std::chrono::nanoseconds(m_frame);
    if (since >= m_frame) {
        DeliverNow();
    } else {
        m_timer.start(std::chrono::ceil<std::chrono::milliseconds>(m_frame - since));
    }
}

void TUiFrameScheduler::DeliverNow()
{
    m_timer.stop();
    m_deliver();
    // Counted from the end, so the UI thread always keeps a frame for itself.
    m_sinceDelivery.restart();
}

} // namespace Tamb

namespace Tamb::Detail {

std::size_t ProducerSlot()
{
    static std::atomic<std::size_t> next{0};
    thread_local const std::size_t slot = next.fetch_add(1, std::memory_order_relaxed);
    return slot;
}

} // namespace Tamb::Detail
