// The WebSocket client against the python3-websockets echo server on
// loopback, with a python3-websockets client on the same server measured in
// the same run as the reference (median of 5 alternating runs each):
//
//   bench ws_roundtrip_vs_python_ratio = X (goal 1.2)      10,000 sequential echoes of 16-byte text:
//                                                          the python client's time over ours
//   bench ws_64k_roundtrip_vs_python_ratio = X (goal 1.2)  the same with 1,000 messages of 64 KiB
//
// Ours goes through the engine with a packet list and a console shown, so
// every message is also stored, listed and logged.

#include "BenchSupport.h"
#include "HttpPeers.h"

#include "shell/ui/shared/Console.h"
#include "sockets/RequestList.h"
#include "sockets/WebSocketClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QVBoxLayout>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

using namespace Larkspan;
using namespace Larkspan::Bench;

namespace {

// Lines go to a console on screen; each message read also wakes the bench.
class TBenchView final : public IWebSocketView {
public:
    explicit TBenchView(TConsole* console)
        : m_console(console)
    {
    }
    void WriteLog(const QString& title, quint32 colour, const QString& text) override
    {
        EditorWriteLog(m_console, title, QColor::fromRgba(colour), text);
        if (title.startsWith(QStringLiteral("READ"))) {
            {
                std::lock_guard lock(m_mutex);
                ++m_read;
            }
            m_wake.notify_one();
        }
    }
    void AddLog(const QString& text, TLogLevel) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void ConnectFinished(bool upgraded) override { m_upgraded = upgraded; m_finished = true; }
    void ConnectionEnded() override {}

    bool WaitRead(long count)
    {
        std::unique_lock lock(m_mutex);
        return m_wake.wait_for(lock, std::chrono::seconds(30), [&] { return m_read >= count; });
    }
    long Read()
    {
        std::lock_guard lock(m_mutex);
        return m_read;
    }
    bool m_finished = false;
    bool m_upgraded = false;

private:
    TConsole* m_console;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    long m_read = 0;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct TSetup {
    TBenchView* view;
    TWebSocketClient* client;
    TRequestList* packets;
    quint16 port;
};

// Seconds for `count` sequential echoes of `size` bytes through our client.
double Ours(TSetup& setup, int count, int size)
{
    const QByteArray message(size, 'm');
    long expected = setup.view->Read();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        setup.client->SendText(message);
        if (!setup.view->WaitRead(++expected)) {
            std::fprintf(stderr, "echo %d did not come back\n", i);
            return -1;
        }
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    // The window takes in what was recorded before the next run.
    RunUntil([&] { return true; });
    setup.packets->Clear();
    return seconds;
}

double Python(quint16 port, int count, int size)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(LARKSPAN_BENCH_DIR "/ws-roundtrips.py"), QStringLiteral("127.0.0.1"),
                   QString::number(port), QString::number(count), QString::number(size)});
    if (!process.waitForFinished(300000) || process.exitCode() != 0) {
        std::fprintf(stderr, "python client failed: %s\n", process.readAllStandardError().constData());
        return -1;
    }
    return process.readAllStandardOutput().trimmed().toDouble();
}

void Ratio(TSetup& setup, const char* key, int count, int size)
{
    std::vector<double> ours;
    std::vector<double> python;
    for (int run = 0; run < 5; ++run) {
        ours.push_back(Ours(setup, count, size));
        python.push_back(Python(setup.port, count, size));
    }
    const double ourTime = Median(ours);
    const double pythonTime = Median(python);
    std::printf("bench %s = %.2f (goal 1.2)\n", key, ourTime > 0 && pythonTime > 0 ? pythonTime / ourTime : 0.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList keys = app.arguments().mid(1);
    const bool small = Wanted(keys, {"ws_roundtrip_vs_python_ratio"});
    const bool large = Wanted(keys, {"ws_64k_roundtrip_vs_python_ratio"});
    if (!small && !large) {
        return 0;
    }
    LarkspanTest::TPeerProcess server;
    if (!server.Start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(LARKSPAN_PEERS_DIR "/ws-echo.py"), QStringLiteral("127.0.0.1"),
                       QStringLiteral("--no-limits")})) {
        std::fprintf(stderr, "could not start ws-echo.py\n");
        return 1;
    }
    const quint16 port = static_cast<quint16>(server.ReadLine(20000).trimmed().toUInt());

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* console = new TConsole(&window);
    layout->addWidget(console);
    TRequestList packets(TRequestList::TRowKind::Plain);
    TBenchView view(console);
    TWebSocketClient client(view, packets);
    if (!ShowWidget(window, 800, 600)) {
        return 1;
    }
    client.SetHost(QStringLiteral("127.0.0.1"));
    client.SetPort(port);
    client.Connect();
    RunUntil([&] { return view.m_finished; });
    if (!view.m_upgraded) {
        std::fprintf(stderr, "could not connect to ws-echo.py on port %d\n", port);
        return 1;
    }
    TSetup setup{&view, &client, &packets, port};
    if (small) {
        Ratio(setup, "ws_roundtrip_vs_python_ratio", 10000, 16);
    }
    if (large) {
        Ratio(setup, "ws_64k_roundtrip_vs_python_ratio", 1000, 64 * 1024);
    }
    client.Disconnect();
    return 0;
}
