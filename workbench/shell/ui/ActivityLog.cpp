#include "shell/ui/ActivityLog.h"

#include "shell/ui/ConsoleMenu.h"
#include "shell/ui/LogView.h"
#include "shell/ui/UILogs.h"

#include <Tamb/SystemThreads/HandOff.h>

#include <QLabel>

#include <algorithm>

namespace Larkspan {

TActivityLog::TActivityLog(QWidget* mainWindow, QLabel* counterPanel)
    : m_mainWindow(mainWindow)
    , m_counterPanel(counterPanel)
    , m_self(this)
{
    UpdateCounters();
}

TActivityLog::~TActivityLog()
{
    // The viewer reads the store, which goes with this object.
    delete m_viewer.data();
}

void TActivityLog::Add(const QString& text, TLogLevel level)
{
    m_store.Add(text, level);
    const quint64 ticket = m_added.fetch_add(1) + 1;
    if (Tamb::HandOff::IsUiThread()) {
        Refresh();
        return;
    }
    if (m_viewerShown.load()) {
        WaitUntilShown(ticket);
        return;
    }
    ScheduleCounterUpdate();
}

void TActivityLog::WaitUntilShown(quint64 ticket)
{
    std::unique_lock lock(m_showMutex);
    while (m_shownTicket < ticket) {
        if (m_refreshRunning) {
            // Another worker's hand-off is under way; it may cover this entry.
            m_showChanged.wait(lock);
            continue;
        }
        m_refreshRunning = true;
        lock.unlock();
        try {
            Tamb::HandOff::RunOnUiThread([this] { Refresh(); });
        } catch (...) {
            // Showing the log must never fail the caller; the entry is stored.
            std::lock_guard relock(m_showMutex);
            m_shownTicket = std::max(m_shownTicket, ticket);
        }
        lock.lock();
        m_refreshRunning = false;
        m_showChanged.notify_all();
    }
}

void TActivityLog::Refresh()
{
    const quint64 upTo = m_added.load();
    UpdateCounters();
    if (ViewerVisible()) {
        m_viewer->ShowNewLogs();
    }
    std::lock_guard lock(m_showMutex);
    m_shownTicket = std::max(m_shownTicket, upTo);
}

void TActivityLog::ScheduleCounterUpdate()
{
    if (m_counterUpdateQueued.exchange(true)) {
        return; // an update is on its way and will read the latest counts
    }
    // Through the program's own hand-off queue, whose locking every thread
    // sees, rather than Qt's posted events; once the event loop has ended
    // nothing is left to update.
    Tamb::HandOff::PostToUiThread([self = m_self] {
        if (!self) {
            return;
        }
        self->m_counterUpdateQueued.store(false);
        // Refresh, not just the counters: a viewer that opened after the
        // worker looked for one may have missed the entry.
        self->Refresh();
    });
}

void TActivityLog::ShowViewer()
{
    if (ViewerVisible()) {
        return;
    }
    delete m_viewer.data(); // a hidden one left over from closing
    m_viewer = new TFormLogsViewer(m_store, m_mainWindow);
    if (m_viewMenu != nullptr) {
        m_viewMenu->Attach(m_viewer->View());
    }
    connect(m_viewer, &TFormLogsViewer::LogsCleared, this, &TActivityLog::UpdateCounters);
    connect(m_viewer, &QObject::destroyed, this, [this] { m_viewerShown.store(false); });
    m_viewer->show();
    m_viewerShown.store(true);
}

TFormLogsViewer* TActivityLog::Viewer() const
{
    return m_viewer.data();
}

TLogStore& TActivityLog::Store()
{
    return m_store;
}

void TActivityLog::SetCounterPanel(QLabel* counterPanel)
{
    m_counterPanel = counterPanel;
    UpdateCounters();
}

void TActivityLog::SetViewMenu(TConsoleMenu* menu)
{
    m_viewMenu = menu;
    if (m_viewer != nullptr && menu != nullptr) {
        menu->Attach(m_viewer->View());
    }
}

void TActivityLog::UpdateCounters()
{
    if (m_counterPanel != nullptr) {
        m_counterPanel->setText(m_store.CounterText());
    }
}

bool TActivityLog::ViewerVisible() const
{
    return m_viewer != nullptr && m_viewer->isVisible();
}

} // namespace Larkspan
