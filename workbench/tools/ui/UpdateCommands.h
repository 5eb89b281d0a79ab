#pragma once

#include "tools/UpdateChecker.h"

#include <QDateTime>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace Larkspan {

class TFormNewVersion;
class TMain;

// The update check of the main window: the automatic check at start (on a
// background thread), the "&Check for updates..." command and the
// new-version window they lead to.
class TUpdateCommands final : public std::enable_shared_from_this<TUpdateCommands> {
public:
    // Shows the new-version window; modal by default. Tests drive the window
    // through its own hooks instead.
    using TShowWindow = std::function<void(TFormNewVersion& form)>;

    TUpdateCommands(TMain& main, std::unique_ptr<TUpdateChecker> checker);
    ~TUpdateCommands();
    TUpdateCommands(const TUpdateCommands&) = delete;
    TUpdateCommands& operator=(const TUpdateCommands&) = delete;

    // For the program: an instance released with the main window, the menu
    // command connected and the automatic check started when it is due.
    static std::shared_ptr<TUpdateCommands> Install(TMain& main);

    void SetShowWindow(TShowWindow show) { m_showWindow = std::move(show); }

    // Starts the automatic check when the settings ask for it, an update
    // service is configured and the interval has passed (a last check in the
    // future is reported and forgotten first). True when it started.
    bool StartupCheck(const QDateTime& now = QDateTime::currentDateTime());
    // The menu command: checks behind the busy window (the request itself
    // runs on another thread) and reports the outcome in a box. Without an
    // update service it only says so.
    void ManualCheck();
    // True when a newer version was found and offered. A version the user
    // skipped is offered again only when `manual`.
    bool ShowUpdateIfNewer(bool manual = true);

    // Whether the automatic check's thread is still running.
    bool StartupCheckRunning() const { return m_startupThread.joinable() && !m_startupDone.load(); }
    // Ends a running check and waits for it; nothing reaches the window after.
    void Shutdown();

    TUpdateChecker& Checker() { return *m_checker; }

private:
    // Whether an update service was named (config.ini or the environment).
    bool ServiceConfigured() const;
    void RunStartupCheck();
    void PresentStartupResult();

    TMain& m_main;
    std::unique_ptr<TUpdateChecker> m_checker;
    TShowWindow m_showWindow;
    std::thread m_startupThread;
    std::atomic<bool> m_startupDone{false};
    std::atomic<bool> m_shutDown{false};
};

} // namespace Larkspan
