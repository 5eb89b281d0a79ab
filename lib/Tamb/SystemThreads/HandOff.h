#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

namespace Tamb {

// Thrown in a worker whose hand-off can no longer run because the
// user-interface thread has left its event loop for good (the program is
// closing). Workers let it end their work; nothing was run for them.
class EHandOffClosed final : public std::runtime_error {
public:
    EHandOffClosed();
};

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
//
// Shutdown: once the application's event loop has ended (or the application
// object goes away), hand-offs still waiting and every later one from a worker
// fail with EHandOffClosed instead of hanging; the UI thread stays the UI
// thread, so nothing meant for it ever runs on a worker.
class HandOff final {
public:
    HandOff() = delete;

    static void RunOnUiThread(const std::function<void()>& work);

    // Queues work for the UI thread and returns at once. An exception thrown
    // by the work has nobody to go to and is dropped, so the work should
    // handle its own errors. Returns false, dropping the work, once the
    // program is closing.
    static bool PostToUiThread(std::function<void()> work);

    // Runs the hand-offs queued before the call (not those that arrive while
    // it runs, so a busy producer cannot hold the UI thread). UI thread only;
    // returns how many ran.
    static int ProcessPending();

    // Waits until `done` returns true, running hand-offs in between. With a
    // timeout, returns false when it passed first. UI thread only. `done` and
    // the deadline are checked between single hand-offs, whenever one arrives,
    // whenever a worker calls WakeUiThread, and at least every `poll`.
    static bool WaitOnUiThread(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout = std::chrono::milliseconds(-1),
                               std::chrono::milliseconds poll = std::chrono::milliseconds(5));

    // Makes a UI thread blocked in WaitOnUiThread check its condition now. A
    // worker calls it when it has changed what the UI thread may wait for
    // (typically: it has finished).
    static void WakeUiThread();

    static bool IsUiThread();

    // True while the calling thread is running a blocking hand-off issued by
    // `worker`: waiting for that worker from here would wait for itself.
    static bool IsServing(std::thread::id worker);
};

} // namespace Tamb
