#pragma once

#include "shell/LogData.h"
#include "shell/LogStore.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <mutex>

class QLabel;
class QWidget;

namespace Larkspan {

class TConsoleMenu;
class TFormLogsViewer;

// The main window's activity log: the store, the error and warning counters
// in the status bar, and the one "Logs Viewer" window. Add may be called from
// any thread; everything else belongs to the user-interface thread.
class TActivityLog final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TActivityLog)

public:
    // `mainWindow` centres and owns the viewer; `counterPanel` shows the counters.
    TActivityLog(QWidget* mainWindow, QLabel* counterPanel);
    ~TActivityLog() override;

    // Appends an entry and brings the counters and an open viewer up to date.
    // A worker waits while an open viewer takes the entry; otherwise the
    // counters follow on the user-interface thread without holding it up.
    void Add(const QString& text, TLogLevel level);

    // The "Log Viewer" command: opens the viewer unless one is open and visible.
    void ShowViewer();
    TFormLogsViewer* Viewer() const;

    TLogStore& Store();
    void SetCounterPanel(QLabel* counterPanel);
    // The context menu given to every viewer's log view.
    void SetViewMenu(TConsoleMenu* menu);
    void UpdateCounters();

private:
    bool ViewerVisible() const;
    void ScheduleCounterUpdate();
    // Worker side: returns once the viewer has shown the `ticket`-th addition.
    void WaitUntilShown(quint64 ticket);
    // UI thread: counters and viewer catch up with every addition so far.
    void Refresh();

    QWidget* m_mainWindow;
    QPointer<QLabel> m_counterPanel;
    QPointer<TConsoleMenu> m_viewMenu;
    TLogStore m_store;
    QPointer<TFormLogsViewer> m_viewer;
    // Read by workers to decide whether to wait for the viewer.
    std::atomic<bool> m_viewerShown{false};
    std::atomic<bool> m_counterUpdateQueued{false};
    // Made on the user-interface thread; workers copy it into their hand-offs.
    QPointer<TActivityLog> m_self;

    // Additions are numbered; workers wait for the viewer by number, and one
    // hand-off at a time brings it up to date for all of them.
    std::atomic<quint64> m_added{0};
    std::mutex m_showMutex;
    std::condition_variable m_showChanged;
    quint64 m_shownTicket = 0;
    bool m_refreshRunning = false;
};

} // namespace Larkspan
