#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

namespace SocketTest {

// Counts the ticks of a 10 ms timer on the window's thread while some work
// runs: a window held for the work sees a tick or two at its end, one that
// keeps its pace sees them all along.
class TPaceWatch final {
public:
    TPaceWatch()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_ticks; });
        m_took.start();
        m_timer.start();
    }

    // Stops counting; true when a tick came at least every 200 ms on average.
    bool KeptPace(QString& summary)
    {
        m_timer.stop();
        const qint64 ms = m_took.elapsed();
        summary = QStringLiteral("%1 ticks in %2 ms").arg(m_ticks).arg(ms);
        return m_ticks >= ms / 200;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_took;
    int m_ticks = 0;
};

} // namespace SocketTest
