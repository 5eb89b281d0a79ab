// Activity log under load: four workers add 100,000 entries while the viewer
// is open, then the viewer reloads all of them.
//
//   bench log_reload_ms = X ms (goal 1000)
//
// Needs a display (run under xvfb-run -a).

#include "shell/ui/ActivityLog.h"
#include "shell/ui/LogView.h"
#include "shell/ui/UILogs.h"

#include <Tamb/SystemThreads/HandOff.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

using namespace Larkspan;

namespace {

// CPU time of the calling thread, to tell the work apart from waiting for a
// busy machine.
double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList keys = app.arguments().mid(1);
    if (!keys.isEmpty() && !keys.contains(QStringLiteral("log_reload_ms"))) {
        return 0;
    }

    QWidget mainWindow;
    mainWindow.resize(1000, 700);
    auto* panel = new QLabel(&mainWindow);
    mainWindow.show();
    TActivityLog log(&mainWindow, panel);
    log.ShowViewer();
    TFormLogsViewer* viewer = log.Viewer();
    if (!QTest::qWaitForWindowExposed(viewer)) {
        std::fprintf(stderr, "the viewer window was not shown\n");
        return 1;
    }

    constexpr int Threads = 4;
    constexpr int Total = 100000;
    std::atomic<int> finished{0};
    QElapsedTimer adding;
    adding.start();
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t) {
        workers.emplace_back([&log, &finished, t] {
            for (int i = t; i < Total; i += Threads) {
                log.Add(QStringLiteral("Worker %1 reached step %2 of the request to 127.0.0.1:8080").arg(t).arg(i),
                        static_cast<TLogLevel>(i % 3));
            }
            finished.fetch_add(1);
        });
    }
    Tamb::HandOff::WaitOnUiThread([&finished] { return finished.load() == Threads; });
    for (std::thread& worker : workers) {
        worker.join();
    }
    const qint64 addMs = adding.elapsed();
    QApplication::processEvents();

    QElapsedTimer reload;
    const double cpuStart = ThreadCpuMs();
    reload.start();
    viewer->ReloadLogs();
    viewer->View()->viewport()->repaint();
    viewer->View()->Margin()->repaint();
    const qint64 reloadMs = reload.elapsed();
    const double reloadCpuMs = ThreadCpuMs() - cpuStart;

    if (viewer->View()->LineCount() != Total) {
        std::fprintf(stderr, "expected %d lines, the view has %d\n", Total, viewer->View()->LineCount());
        return 1;
    }
    std::fprintf(stderr,
                 "adding %d entries from %d threads with the viewer open: %lld ms; counters: %s; "
                 "reload CPU time %.0f ms\n",
                 Total, Threads, static_cast<long long>(addMs), qPrintable(panel->text()), reloadCpuMs);
    std::printf("bench log_reload_ms = %lld ms (goal 1000)\n", static_cast<long long>(reloadMs));
    return 0;
}
