#include "Tamb/SystemThreads/UiFrameScheduler.h"

#include "Tamb/SystemThreads/HandOff.h"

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
    connect(&m_timer, &QTimer::timeout, this, &TUiFrameScheduler::DeliverNow);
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
    const auto since = std::chrono::milliseconds(m_sinceDelivery.isValid() ? m_sinceDelivery.elapsed() : m_frame.count());
    if (since >= m_frame) {
        DeliverNow();
    } else {
        m_timer.start(m_frame - since);
    }
}

void TUiFrameScheduler::DeliverNow()
{
    m_timer.stop();
    m_sinceDelivery.restart();
    m_deliver();
}

} // namespace Tamb
