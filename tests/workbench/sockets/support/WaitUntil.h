#pragma once

#include <Tamb/SystemThreads/HandOff.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace SocketTest {

// Runs the user-interface thread's work (hand-offs, timers, posted events)
// until `done` or the time is up; true when `done` came first.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        Tamb::HandOff::ProcessPending();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        Tamb::HandOff::WaitOnUiThread([] { return false; }, std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace SocketTest
