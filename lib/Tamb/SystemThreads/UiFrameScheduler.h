#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

namespace Tamb {

// Calls `deliver` on the UI thread soon after a request, but never twice
// within one frame: the first request after a quiet spell is served at once,
// later ones are gathered until the frame has passed. Requests may come from
// any thread and never wait for the UI thread. Lives on the UI thread.
class TUiFrameScheduler final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TUiFrameScheduler)

public:
    explicit TUiFrameScheduler(std::function<void()> deliver,
                               std::chrono::milliseconds frame = std::chrono::milliseconds(16),
                               QObject* parent = nullptr);

    // Any thread. Callers coalesce: one request per batch that became non-empty.
    void Request();
    // UI thread: deliver now, whatever the frame says.
    void DeliverNow();

private:
    void OnRequest();

    std::function<void()> m_deliver;
    std::chrono::milliseconds m_frame;
    QTimer m_timer;
    QElapsedTimer m_sinceDelivery;
    QPointer<TUiFrameScheduler> m_self; // copied by workers; read on the UI thread
};

} // namespace Tamb
