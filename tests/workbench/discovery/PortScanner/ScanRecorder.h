#pragma once

#include "discovery/PortScanSettings.h"
#include "discovery/PortScanView.h"

#include <QList>
#include <QString>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace Larkspan {
class TPortScanner;
}

namespace LarkspanTest {

// Records everything a run reports, from any thread.
class TScanRecorder final : public Larkspan::IPortScanView {
public:
    void ShowProgress(const Larkspan::TScanProgress& progress) override;
    void ShowActiveThreads(int count) override;
    void AddRow(Larkspan::TScanRow row) override;
    void SetStatus(const QString& text) override;
    void AddLog(const QString& text, Larkspan::TLogLevel level) override;

    std::vector<Larkspan::TScanRow> Rows() const;
    QList<std::pair<QString, Larkspan::TLogLevel>> Logs() const;
    QStringList LogsAt(Larkspan::TLogLevel level) const;
    QStringList Statuses() const;
    Larkspan::TScanProgress LastProgress() const;
    int ProgressCalls() const;
    int MaxActive() const;
    int MinActive() const;
    int LastActive() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Larkspan::TScanRow> m_rows;
    QList<std::pair<QString, Larkspan::TLogLevel>> m_logs;
    QStringList m_statuses;
    Larkspan::TScanProgress m_progress;
    int m_progressCalls = 0;
    int m_maxActive = 0;
    int m_minActive = 0;
    int m_lastActive = 0;
};

// Runs one scan to its end (bounded by `limitSeconds`) with a fresh scanner;
// `whileRunning` is called on the test's thread every few milliseconds until
// the run ends. Returns false when the run did not end in time.
bool RunScan(const Larkspan::TPortScanSettings& settings, TScanRecorder& recorder, int limitSeconds = 120,
             const std::function<void(Larkspan::TPortScanner&)>& whileRunning = {});

} // namespace LarkspanTest
