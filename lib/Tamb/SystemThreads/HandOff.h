#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>

namespace Tamb {

// Runs work on the user-interface thread on behalf of a worker and waits for it.
//
// A worker calls RunOnUiThread; the call runs at once when already on the UI
// thread. Otherwise the function is queued, the UI thread is woken, and the
// worker blocks until the function has run there. A UI thread that itself waits
// for a worker (stopping a server, a scan, a thread component) must use
// WaitOnUiThread, which keeps running queued hand-offs while it waits, so the
// two never deadlock.
//
// Exceptions thrown by the function are carried back to the calling worker.
class HandOff final {
public:
    HandOff() = delete;

    static void RunOnUiThread(const std::function<void()>& work);

    // Queues work for the UI thread and returns at once. An exception thrown
    // by the work has nobody to go to and is dropped, so the work should
    // handle its own errors.
    static void PostToUiThread(const std::function<void()>& work);

    // Runs every hand-off queued so far. UI thread only; returns how many ran.
    static int ProcessPending();

    // Waits until `done` returns true, running hand-offs in between. With a
    // timeout, returns false when it passed first. UI thread only; `done` is
    // polled at least every `poll` and whenever a hand-off arrives.
    static bool WaitOnUiThread(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout = std::chrono::milliseconds(-1),
                               std::chrono::milliseconds poll = std::chrono::milliseconds(5));

    static bool IsUiThread();
};

} // namespace Tamb
