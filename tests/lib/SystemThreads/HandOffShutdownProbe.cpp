// Plays one shutdown scenario of the UI-thread hand-off in a process of its
// own, since each one ends an application. Prints what it saw and exits 0
// when the scenario ended as it should; a hang is caught by the caller.
#include "Tamb/SystemThreads/HandOff.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>
#include <chrono>

using Tamb::EHandOffClosed;
using Tamb::HandOff;

namespace {

// Hands off until the hand-off refuses; counts what it saw.
struct Handing {
    std::atomic<int> ran{0};
    std::atomic<int> ranOnWorker{0};
    std::atomic<bool> closed{false};

    void Loop()
    {
        try {
            for (;;) {
                HandOff::RunOnUiThread([this] {
                    ++ran;
                    if (!HandOff::IsUiThread()) {
                        ++ranOnWorker;
                    }
                });
            }
        } catch (const EHandOffClosed&) {
            closed = true;
        }
    }
};

void QuitSoon(int ms)
{
    QTimer::singleShot(ms, QCoreApplication::instance(), &QCoreApplication::quit);
}

// A worker still handing off when main returns: the program must end.
int BlockedAtExit(int argc, char** argv)
{
    static Handing handing; // outlives main, as a detached worker's data would
    {
        QCoreApplication app(argc, argv);
        std::thread([] { handing.Loop(); }).detach();
        QuitSoon(50);
        QCoreApplication::exec();
    }
    std::printf("ran=%d\n", handing.ran.load() > 0 ? 1 : 0);
    return 0; // returning runs the static destructors with the worker alive
}

// A pool task hands off after the event loop has ended; the application's
// destructor waits for the pool.
int PoolAfterLoop(int argc, char** argv)
{
    std::atomic<bool> closed{false};
    {
        QCoreApplication app(argc, argv);
        QuitSoon(10);
        QCoreApplication::exec();
        QThreadPool::globalInstance()->start([&closed] {
            try {
                HandOff::RunOnUiThread([] {});
            } catch (const EHandOffClosed&) {
                closed = true;
            }
        });
    }
    std::printf("closed=%d\n", closed.load() ? 1 : 0);
    return closed ? 0 : 1;
}

// Workers wait in a hand-off when the application object is deleted without
// its loop ever running; afterwards a worker's hand-off never runs there.
int AppDeleted(int argc, char** argv)
{
    Handing handing;
    auto app = std::make_unique<QCoreApplication>(argc, argv);
    std::atomic<bool> started{false};
    std::thread worker([&] {
        started = true;
        handing.Loop();
    });
    // Let it queue and wait, unserved.
    while (!started) {
        std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    app.reset();
    worker.join();

    std::atomic<bool> refused{false};
    std::atomic<bool> isUi{true};
    std::thread late([&] {
        isUi = HandOff::IsUiThread();
        try {
            HandOff::RunOnUiThread([] {});
        } catch (const EHandOffClosed&) {
            refused = true;
        }
    });
    late.join();
    std::printf("closed=%d onworker=%d lateisui=%d refused=%d mainisui=%d\n", handing.closed ? 1 : 0,
                handing.ranOnWorker.load(), isUi ? 1 : 0, refused ? 1 : 0, HandOff::IsUiThread() ? 1 : 0);
    const bool good = handing.closed && handing.ranOnWorker == 0 && !isUi && refused && HandOff::IsUiThread();
    return good ? 0 : 1;
}

// Workers post to the UI thread non-stop while the application is destroyed.
int PostWhileDestroying(int argc, char** argv)
{
    std::atomic<bool> stop{false};
    std::atomic<long> refused{0};
    std::vector<std::thread> workers;
    {
        QCoreApplication app(argc, argv);
        for (int i = 0; i < 4; ++i) {
            workers.emplace_back([&] {
                for (long n = 0; !stop && n < 5'000'000; ++n) {
                    if (!HandOff::PostToUiThread([] {})) {
                        ++refused;
                    }
                }
            });
        }
        QuitSoon(30);
        QCoreApplication::exec();
    }
    stop = true;
    for (auto& worker : workers) {
        worker.join();
    }
    std::printf("refused=%d\n", refused > 0 ? 1 : 0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const char* scenario = argc > 1 ? argv[1] : "";
    if (std::strcmp(scenario, "blocked-at-exit") == 0) {
        return BlockedAtExit(argc, argv);
    }
    if (std::strcmp(scenario, "pool-after-loop") == 0) {
        return PoolAfterLoop(argc, argv);
    }
    if (std::strcmp(scenario, "app-deleted") == 0) {
        return AppDeleted(argc, argv);
    }
    if (std::strcmp(scenario, "post-while-destroying") == 0) {
        return PostWhileDestroying(argc, argv);
    }
    std::fprintf(stderr, "unknown scenario\n");
    return 2;
}
