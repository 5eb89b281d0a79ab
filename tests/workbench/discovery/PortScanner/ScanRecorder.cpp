#include "ScanRecorder.h"

#include "discovery/PortScanner.h"

#include "Tamb/SystemThreads/HandOff.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace LarkspanTest {

using namespace Larkspan;

void TScanRecorder::ShowProgress(const TScanProgress& progress)
{
    std::lock_guard lock(m_mutex);
    m_progress = progress;
    ++m_progressCalls;
}

void TScanRecorder::ShowActiveThreads(int count)
{
    std::lock_guard lock(m_mutex);
    m_maxActive = std::max(m_maxActive, count);
    m_minActive = std::min(m_minActive, count);
    m_lastActive = count;
}

void TScanRecorder::AddRow(TScanRow row)
{
    std::lock_guard lock(m_mutex);
    m_rows.push_back(std::move(row));
}

void TScanRecorder::SetStatus(const QString& text)
{
    std::lock_guard lock(m_mutex);
    m_statuses.append(text);
}

void TScanRecorder::AddLog(const QString& text, TLogLevel level)
{
    std::lock_guard lock(m_mutex);
    m_logs.append({text, level});
}

std::vector<TScanRow> TScanRecorder::Rows() const
{
    std::lock_guard lock(m_mutex);
    return m_rows;
}

QList<std::pair<QString, TLogLevel>> TScanRecorder::Logs() const
{
    std::lock_guard lock(m_mutex);
    return m_logs;
}

QStringList TScanRecorder::LogsAt(TLogLevel level) const
{
    std::lock_guard lock(m_mutex);
    QStringList texts;
    for (const auto& [text, at] : m_logs) {
        if (at == level) {
            texts.append(text);
        }
    }
    return texts;
}

QStringList TScanRecorder::Statuses() const
{
    std::lock_guard lock(m_mutex);
    return m_statuses;
}

TScanProgress TScanRecorder::LastProgress() const
{
    std::lock_guard lock(m_mutex);
    return m_progress;
}

int TScanRecorder::ProgressCalls() const
{
    std::lock_guard lock(m_mutex);
    return m_progressCalls;
}

int TScanRecorder::MaxActive() const
{
    std::lock_guard lock(m_mutex);
    return m_maxActive;
}

int TScanRecorder::MinActive() const
{
    std::lock_guard lock(m_mutex);
    return m_minActive;
}

int TScanRecorder::LastActive() const
{
    std::lock_guard lock(m_mutex);
    return m_lastActive;
}

bool RunScan(const TPortScanSettings& settings, TScanRecorder& recorder, int limitSeconds,
             const std::function<void(TPortScanner&)>& whileRunning)
{
    TPortScanner scanner(nullptr);
    bool ended = false;
    scanner.ScannerThread().OnEnd = [&ended](Tamb::TThreadComponent*) { ended = true; };
    // The scanner holds its view until the next run: hand it a non-owning one.
    scanner.Start(settings, std::shared_ptr<IPortScanView>(&recorder, [](IPortScanView*) {}));
    QElapsedTimer timer;
    timer.start();
    // The worker's hand-offs (its status texts, the end event) reach this
    // thread through its event loop, as in the program.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (ended || timer.elapsed() >= limitSeconds * 1000LL) {
            loop.quit();
        } else if (whileRunning) {
            whileRunning(scanner);
        }
    });
    poll.start(5);
    loop.exec();
    return ended;
}

} // namespace LarkspanTest
