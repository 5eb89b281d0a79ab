#include "sockets/ui/ConnectingServer.h"

#include "shell/Shell.h"

#include <Tamb/SystemThreads/HandOff.h>

#include <QCoreApplication>

#include <atomic>
#include <thread>

namespace Larkspan {

void OpenConnectingWindow(IBusyWindow& busy)
{
    busy.Open(QStringLiteral("Conecting to server"),
              QStringLiteral("Please wait while the application connects to the target server. The program may freeze "
                             "while this runs"));
}

void ConnectingServer(IShell& shell, const std::function<void()>& attempt)
{
    IBusyWindow& busy = shell.PleaseWait();
    OpenConnectingWindow(busy);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        attempt();
        done.store(true);
        Tamb::HandOff::WakeUiThread();
    });
    // The attempt never waits for this thread; the window paints meanwhile,
    // but takes no input while the busy window is up.
    while (!done.load()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        Tamb::HandOff::WaitOnUiThread([&] { return done.load(); }, std::chrono::milliseconds(10));
    }
    worker.join();
    busy.Close();
}

} // namespace Larkspan
