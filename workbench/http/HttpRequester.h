#pragma once

#include "http/HttpClient.h"
#include "http/RequestData.h"
#include "http/RequestHistory.h"
#include "http/RequestThread.h"

#include <QElapsedTimer>

#include <atomic>
#include <memory>

namespace Larkspan {

class IRequestEvents;
class IShell;

// Runs the tab's requests, one at a time, on a worker thread, and keeps the
// current request and the history. User-interface thread only, except where
// the worker reaches in (Perform).
class THttpRequester final {
public:
    THttpRequester(IShell& shell, IRequestEvents& events);
    // Cancels a running request and waits for its worker.
    ~THttpRequester();
    THttpRequester(const THttpRequester&) = delete;
    THttpRequester& operator=(const THttpRequester&) = delete;

    // Starts the worker on `input` with a cleared current request; false,
    // nothing done, while one runs.
    bool StartRequest(const TRequestInput& input);
    // Closes the running request's connection; the worker then fails with "canceled".
    void Cancel();
    // Cancel, then wait for the worker (running the hand-offs it makes).
    void Stop();
    bool Busy() const { return m_busy; }
    bool Cancelled() const { return m_cancelled; }

    TRequestData& CurrentRequest() { return m_current; }
    TRequestHistory& History() { return m_history; }
    // Phases of the last request that reached the network.
    const THttpTimings& LastTimings() const { return m_timings; }

private:
    friend class TRequestThread;
    // Worker side.
    void Perform(const TRequestInput& input);
    void Report(const std::function<void()>& step);

    IShell& m_shell;
    IRequestEvents& m_events;
    THttpClient m_client;
    TRequestData m_current;
    TRequestHistory m_history;
    THttpTimings m_timings;
    QElapsedTimer m_startTime;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_workerDone{true};
    std::unique_ptr<TRequestThread> m_thread;
};

} // namespace Larkspan
