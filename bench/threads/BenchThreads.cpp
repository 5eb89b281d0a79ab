// The UI-thread hand-off and the thread component under load, with the UI
// thread running its event loop as in the program:
//
//   bench handoff_64_workers_per_s = X/s (goal 40000)      blocking round trips from 64 workers
//   bench handoff_ui_max_stall_ms = X ms (goal 50)         longest gap of a 10 ms timer, 100 workers
//   bench handoff_batched_records_per_s = X/s (goal 1000000)  64 workers into a shown list model
//   bench thread_component_stop_ms = X ms (goal 1)         Stop of an idle running component (median)
//
// For comparison each figure that has one prints what a bare Qt queued call
// (QMetaObject::invokeMethod, blocking) gives on the same machine in the same run.
// Needs a display (run under xvfb-run -a). Every load is bounded in time.

#include "Tamb/SystemThreads/HandOff.h"
#include "Tamb/SystemThreads/ThreadComponent.h"
#include "Tamb/SystemThreads/UiBatch.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using Tamb::HandOff;
using Tamb::TThreadComponent;
using Tamb::TUiBatch;

namespace {

// Runs `workers` threads calling `step` until told to stop, for `ms` of the
// UI thread's event loop; returns how many steps ran.
template <typename Step>
long RunLoad(int workers, int ms, Step step, QObject* context)
{
    std::atomic<bool> stop{false};
    std::atomic<long> steps{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i) {
        threads.emplace_back([&] {
            long mine = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                step();
                ++mine;
            }
            steps += mine;
        });
    }
    QEventLoop loop;
    QTimer::singleShot(ms, context, [&] { loop.quit(); });
    loop.exec();
    stop = true;
    // Workers blocked in a hand-off or a queued call need the UI thread back.
    std::atomic<bool> joined{false};
    std::thread joiner([&] {
        for (auto& thread : threads) {
            thread.join();
        }
        joined = true;
    });
    while (!joined) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    joiner.join();
    return steps.load();
}

class TRecordModel final : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_records.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid()) {
            return {};
        }
        return QVariant::fromValue(m_records[static_cast<size_t>(index.row())]);
    }
    void Add(std::vector<qint64>&& records)
    {
        const int first = static_cast<int>(m_records.size());
        beginInsertRows({}, first, first + static_cast<int>(records.size()) - 1);
        m_records.insert(m_records.end(), records.begin(), records.end());
        endInsertRows();
    }
    size_t Size() const { return m_records.size(); }

private:
    std::vector<qint64> m_records;
};

bool Wanted(const QStringList& keys, const char* key)
{
    return keys.isEmpty() || keys.contains(QLatin1String(key));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList keys = app.arguments().mid(1);
    QObject context;

    if (Wanted(keys, "handoff_64_workers_per_s")) {
        constexpr int Ms = 2000;
        const long ours = RunLoad(64, Ms, [] { HandOff::RunOnUiThread([] {}); }, &context);
        const long qt = RunLoad(64, Ms, [&context] {
            QMetaObject::invokeMethod(&context, [] {}, Qt::BlockingQueuedConnection);
        }, &context);
        const double perSecond = ours * 1000.0 / Ms;
        std::fprintf(stderr, "bare Qt blocking queued calls: %.0f/s (ratio %.2f)\n", qt * 1000.0 / Ms,
                     qt > 0 ? static_cast<double>(ours) / static_cast<double>(qt) : 0.0);
        std::printf("bench handoff_64_workers_per_s = %.0f /s (goal 40000)\n", perSecond);
    }

    if (Wanted(keys, "handoff_ui_max_stall_ms")) {
        QElapsedTimer clock;
        qint64 last = -1;
        qint64 worst = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, &context, [&] {
            const qint64 now = clock.elapsed();
            if (last >= 0) {
                worst = std::max(worst, now - last);
            }
            last = now;
        });
        clock.start();
        ticker.start(10);
        RunLoad(100, 3000, [] { HandOff::RunOnUiThread([] {}); }, &context);
        ticker.stop();
        std::printf("bench handoff_ui_max_stall_ms = %lld ms (goal 50)\n", static_cast<long long>(worst));
    }

    if (Wanted(keys, "handoff_batched_records_per_s")) {
        TRecordModel model;
        QListView view;
        view.setUniformItemSizes(true);
        view.setModel(&model);
        view.resize(400, 600);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view)) {
            std::fprintf(stderr, "the list was not shown\n");
            return 1;
        }
        TUiBatch<qint64> batch([&](std::vector<qint64>&& records) {
            model.Add(std::move(records));
            view.scrollToBottom();
        });
        constexpr int Workers = 64;
        constexpr long PerWorker = 50000;
        QElapsedTimer clock;
        clock.start();
        std::vector<std::thread> threads;
        for (int w = 0; w < Workers; ++w) {
            threads.emplace_back([&batch, w] {
                for (long i = 0; i < PerWorker; ++i) {
                    batch.Append(w * PerWorker + i);
                }
            });
        }
        const size_t total = static_cast<size_t>(Workers) * PerWorker;
        while (model.Size() < total && clock.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        for (auto& thread : threads) {
            thread.join();
        }
        batch.Flush();
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        std::printf("bench handoff_batched_records_per_s = %.0f /s (goal 1000000)\n",
                    static_cast<double>(model.Size()) / seconds);
    }

    if (Wanted(keys, "thread_component_stop_ms")) {
        TThreadComponent component;
        component.OnThread = [](TThreadComponent* sender) {
            while (!sender->Terminated()) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        };
        std::vector<double> samples;
        for (int i = 0; i < 50; ++i) {
            component.Start();
            QTest::qWait(5); // idle and running
            QElapsedTimer clock;
            clock.start();
            component.Stop();
            samples.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        }
        std::sort(samples.begin(), samples.end());
        std::printf("bench thread_component_stop_ms = %.3f ms (goal 1)\n", samples[samples.size() / 2]);
    }
    return 0;
}
