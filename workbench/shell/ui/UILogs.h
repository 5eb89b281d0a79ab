#pragma once

#include "shell/LogStore.h"

#include <QString>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace Larkspan {

class TLogView;

// "Logs Viewer": the activity log, newest first, filtered by level and keyword.
// A tool window that destroys itself when closed.
class TFormLogsViewer final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormLogsViewer)

public:
    TFormLogsViewer(TLogStore& store, QWidget* mainWindow);
    ~TFormLogsViewer() override;

    // Rebuilds the view from the store with the present filters.
    void ReloadLogs();
    // Puts entries added since the last reload on top; the same result as
    // ReloadLogs, at the cost of the new entries only. Reloads fully when the
    // store has been cleared meanwhile.
    void ShowNewLogs();

    int LevelMask() const;
    // The normalised keyword in force.
    QString LogFilter() const;
    TLogView* View() const;

signals:
    // "Clear logs" emptied the store; the counters need showing again.
    void LogsCleared();

private:
    QWidget* CreateFilters();
    void ApplySearch();
    void ClearLogs();

    TLogStore& m_store;
    TLogView* m_view = nullptr;
    QButtonGroup* m_levels = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_clear = nullptr;
    QCheckBox* m_echoDate = nullptr;

    QString m_logFilter;
    quint64 m_shownEpoch = 0;
    qsizetype m_shownStoreCount = 0;
};

} // namespace Larkspan
