#pragma once

#include "shell/LogStore.h"

#include <QDateTime>
#include <QString>
#include <QTextCharFormat>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTextCursor;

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

    // "[" + EchoDateText + "]" starts an entry's line while "Echo date" is on.
    static QString EchoDateText(const QDateTime& time);
    static QString LevelTag(TLogLevel level);
    static QColor LevelColour(TLogLevel level);
    static QColor DateColour();

signals:
    // "Clear logs" emptied the store; the counters need showing again.
    void LogsCleared();

private:
    QWidget* CreateFilters();
    void ApplySearch();
    void ClearLogs();
    void PrepareFormats();
    void InsertEntries(QTextCursor& cursor, const std::vector<TLogData>& entries, bool separateLast);

    TLogStore& m_store;
    TLogView* m_view = nullptr;
    QButtonGroup* m_levels = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_clear = nullptr;
    QCheckBox* m_echoDate = nullptr;

    QString m_logFilter;
    quint64 m_shownEpoch = 0;
    qsizetype m_shownStoreCount = 0;

    // Formats of one reload, and the last formatted date (entries come in bursts).
    QTextCharFormat m_normalFormat;
    QTextCharFormat m_dateFormat;
    QTextCharFormat m_tagFormats[3];
    qint64 m_lastDateSecond = -1;
    QString m_lastDateText;
};

} // namespace Larkspan
