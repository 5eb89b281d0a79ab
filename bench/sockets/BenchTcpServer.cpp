// The TCP server in its tab, against clients on loopback, with socat
// measured in the same run as the reference peer:
//
//   bench tcp_accept_1000_s = X s (goal 5)           1,000 concurrent clients accepted and listed as connected
//   bench tcp_accept_ui_gap_ms = X ms (goal 100)      longest gap of a 10 ms UI timer meanwhile
//   bench tcp_accept_1000_socat_s = X s (goal none)   the same 1,000 clients served by a forking socat
//   bench tcp_log_10mb_ui_gap_ms = X ms (goal 100)    longest UI gap while a client's 10 MB are read with
//                                                     "Log in console" (each packet dumped as text)
//   bench tcp_mirror_vs_socat_ratio = X (goal 0.7)    "Reply mirrored data" echo throughput of one client
//                                                     sending 100 MB, over socat's as an echo server
//   bench mapper_tcp_relay_vs_socat_ratio = X (goal 1.0)  100 MB echoed by a socat destination through
//                                                     "Redirect to mapper" and the TCP mapper, over the same
//                                                     through a forking socat relay; median of 5 alternating runs
//
// The tab is shown with its console and packet list, so every packet is also
// stored, listed and logged. Needs a display (run under xvfb-run -a), socat.

#include "BenchSupport.h"
#include "BenchTabWindow.h"
#include "TestClient.h"

#include "shell/Shell.h"
#include "sockets/RequestList.h"
#include "shell/StopAll.h"
#include "sockets/TcpConnectionListModel.h"
#include "sockets/TcpMapper.h"
#include "sockets/TcpServerConnection.h"
#include "sockets/ui/TCPServerTab.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <sys/resource.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Larkspan;
using namespace Larkspan::Bench;
using SocketTest::TTestClient;

namespace {

constexpr int Clients = 1000;
constexpr qsizetype MirrorBytes = 100LL * 1024 * 1024;
constexpr qsizetype Chunk = 64 * 1024;

void RaiseDescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Opens `count` connections from a thread of its own; `connected` counts them.
std::thread ConnectMany(const QString& host, quint16 port, std::vector<std::unique_ptr<TTestClient>>& clients,
                        std::atomic<int>& connected)
{
    clients.clear();
    for (int i = 0; i < Clients; ++i) {
        clients.push_back(std::make_unique<TTestClient>());
    }
    return std::thread([&clients, &connected, host, port] {
        for (auto& client : clients) {
            if (client->Connect(host, port)) {
                ++connected;
            }
        }
    });
}

void BenchAccept(TTabWindow<TTCPServerTab>& window)
{
    TTCPServer& server = window.tab->Server();
    server.SetMaxConnections(Clients + 100);
    // A thousand connects at once need a queue to wait in.
    server.SetListenQueue(1024);
    window.tab->SwitchServer(true);
    if (!server.Active()) {
        std::fprintf(stderr, "server did not start\n");
        return;
    }
    std::vector<std::unique_ptr<TTestClient>> clients;
    std::atomic<int> connected{0};
    TTCPConnectionListModel& rows = server.ConnectionList();
    QElapsedTimer timer;
    timer.start();
    std::thread connecting = ConnectMany(QStringLiteral("127.0.0.1"), server.ListeningPort(), clients, connected);
    int shown = 0;
    const double gap = RunUntil([&] {
        // Listed in the tab: a row per client, each showing it connected.
        while (shown < rows.Count() && rows.Record(shown)->Status() == TConnectionStatus::Connected) {
            ++shown;
        }
        return shown == Clients || timer.elapsed() > 60000;
    });
    const double seconds = timer.nsecsElapsed() / 1e9;
    connecting.join();
    std::printf("bench tcp_accept_1000_s = %.2f s (goal 5)\n", seconds);
    std::printf("bench tcp_accept_ui_gap_ms = %.1f ms (goal 100)\n", gap);
    std::fflush(stdout);
    clients.clear();
    window.tab->SwitchServer(false);

    // socat, one process per connection; each client waits for its echo.
    TSocat socat;
    if (!socat.Start({QStringLiteral("fork"), QStringLiteral("backlog=1024")}, QStringLiteral("PIPE"))) {
        std::fprintf(stderr, "socat did not start\n");
        return;
    }
    connected = 0;
    timer.restart();
    std::thread socatClients = ConnectMany(QStringLiteral("127.0.0.1"), socat.port, clients, connected);
    socatClients.join();
    int served = 0;
    for (auto& client : clients) {
        client->Send("x");
        served += client->Receive(1, std::chrono::seconds(30)).size();
    }
    std::printf("bench tcp_accept_1000_socat_s = %.2f s (goal none, %d of %d served)\n", timer.nsecsElapsed() / 1e9,
                served, Clients);
}

// Seconds to send MirrorBytes through an echo at `port` and read them back.
double EchoSeconds(quint16 port, const std::function<void()>& waitWhile, std::atomic<bool>& done,
                   qint64 total = MirrorBytes)
{
    TTestClient client;
    if (!client.Connect(QStringLiteral("127.0.0.1"), port)) {
        return -1;
    }
    const QByteArray chunk(Chunk, 'm');
    qsizetype echoed = 0;
    done = false;
    QElapsedTimer timer;
    timer.start();
    std::thread reader([&] {
        while (echoed < total) {
            const QByteArray got = client.Receive(std::min<qsizetype>(Chunk, total - echoed), std::chrono::seconds(30));
            if (got.isEmpty()) {
                client.FinishSending(); // a stalled peer: the writer's send gives up too
                break;
            }
            echoed += got.size();
        }
        done = true;
    });
    std::thread writer([&] {
        for (qsizetype sent = 0; sent < total; sent += Chunk) {
            if (!client.Send(chunk)) {
                break;
            }
        }
    });
    waitWhile();
    writer.join();
    reader.join();
    const double seconds = timer.nsecsElapsed() / 1e9;
    return echoed == total ? seconds : -1;
}

// Our echo through "Reply mirrored data" in the tab, then socat's, five
// times each in turn; the median of each.
void BenchMirror(TTabWindow<TTCPServerTab>& window)
{
    TTCPServer& server = window.tab->Server();
    server.SetDefaultAction(TDataAction::ReplyMirror);
    TSocat socat;
    if (!socat.Start({QStringLiteral("fork")}, QStringLiteral("PIPE"))) {
        std::fprintf(stderr, "socat did not start\n");
        return;
    }
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int run = 0; run < 5; ++run) {
        window.tab->SwitchServer(true);
        std::atomic<bool> done{false};
        // The window runs meanwhile: lines and rows are put in place as usual.
        ours.push_back(EchoSeconds(server.ListeningPort(), [&] { RunUntil([&] { return done.load(); }); }, done));
        window.tab->SwitchServer(false);
        window.packets.Clear();
        theirs.push_back(EchoSeconds(socat.port, [&] {
            while (!done.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }, done));
        if (ours.back() <= 0 || theirs.back() <= 0) {
            std::fprintf(stderr, "an echo did not complete (ours %.2f s, socat %.2f s)\n", ours.back(), theirs.back());
            return;
        }
    }
    const double mine = Median(ours);
    const double reference = Median(theirs);
    std::printf("bench tcp_mirror_vs_socat_ratio = %.2f (goal 1.0; median of 5: %.0f MB/s against socat's %.0f MB/s)\n",
                reference / mine, MirrorBytes / 1048576.0 / mine, MirrorBytes / 1048576.0 / reference);
    std::fflush(stdout);
}

// Peak resident memory while 1 GB streams through "Reply mirrored data"
// with the default packet memory budget.
void BenchMirrorMemory(TTabWindow<TTCPServerTab>& window)
{
    TTCPServer& server = window.tab->Server();
    server.SetDefaultAction(TDataAction::ReplyMirror);
    window.packets.Clear();
    window.tab->SwitchServer(true);
    ResetPeakRss();
    const double before = PeakRssMb();
    std::atomic<bool> done{false};
    const double seconds = EchoSeconds(server.ListeningPort(), [&] { RunUntil([&] { return done.load(); }); }, done,
                                       1LL << 30);
    RunUntil([] { return true; });
    const double peak = PeakRssMb();
    window.tab->SwitchServer(false);
    const double budget = window.packets.Pool().Budget() / 1048576.0;
    std::printf("bench tcp_mirror_1gb_peak_rss_mb = %.0f MB (goal %.0f; %.0f MB at start, 2 GB recorded in %.1f s)\n",
                peak, budget + 64, before, seconds);
    window.packets.Clear();
    std::fflush(stdout);
}

// How long "Send to all" holds the window with ten peers that read nothing.
void BenchSendToAllStalled(TTabWindow<TTCPServerTab>& window)
{
    TTCPServer& server = window.tab->Server();
    server.SetDefaultAction(TDataAction::Ignore);
    window.tab->SwitchServer(true);
    std::vector<std::unique_ptr<TTestClient>> peers;
    for (int i = 0; i < 10; ++i) {
        peers.push_back(std::make_unique<TTestClient>());
        peers.back()->Connect(QStringLiteral("127.0.0.1"), server.ListeningPort());
    }
    RunUntil([&] { return server.LiveConnections() == 10; });
    const QByteArray data(16 << 20, 's');
    QElapsedTimer timer;
    timer.start();
    server.SendToAll(data);
    const double call = timer.nsecsElapsed() / 1e6;
    // The window's longest gap while the sends run into the stalled peers.
    timer.restart();
    const double gap = RunUntil([&] { return timer.elapsed() > 2000; });
    std::printf("bench send_to_all_stalled_ui_block_ms = %.1f ms (goal 50; the call took %.1f ms)\n",
                std::max(call, gap), call);
    window.tab->SwitchServer(false);
    std::fflush(stdout);
}

void BenchLog(TTabWindow<TTCPServerTab>& window)
{
    TTCPServer& server = window.tab->Server();
    server.SetDefaultAction(TDataAction::Log);
    window.tab->SwitchServer(true);
    TTestClient client;
    if (!client.Connect(QStringLiteral("127.0.0.1"), server.ListeningPort())) {
        return;
    }
    const QByteArray big(10 * 1024 * 1024, 'L');
    std::thread writer([&] { client.Send(big); });
    TTCPConnectionListModel& rows = server.ConnectionList();
    QElapsedTimer timer;
    timer.start();
    const double gap = RunUntil([&] {
        return (rows.Count() == 1 && rows.Record(0)->BytesRead() == static_cast<std::uint64_t>(big.size()))
               || timer.elapsed() > 60000;
    });
    writer.join();
    std::printf("bench tcp_log_10mb_ui_gap_ms = %.1f ms (goal 100; read in %.2f s)\n", gap, timer.nsecsElapsed() / 1e9);
    std::fflush(stdout);
    window.tab->SwitchServer(false);
    server.SetDefaultAction(TDataAction::Ignore);
}

} // namespace

// The server and its mapper without a window: what they say goes nowhere.
class TQuietServerView final : public ITCPServerView {
public:
    void WriteLog(const QString&, quint32, const QString&) override {}
    void WriteRaw(const QString&) override {}
    void SetStatus(const QString&) override {}
    void AddLog(const QString& text, TLogLevel) override { std::fprintf(stderr, "log: %s\n", qPrintable(text)); }
    TReplyAnswer AskReply(const QByteArray&, const TPeer&) override { return {}; }
    QByteArray TakeAwaitReply() override { return {}; }
};

class TQuietMapperView final : public ITCPMapperView {
public:
    void WriteLog(const QString&, quint32, const QString&) override {}
    void AddLog(const QString& text, TLogLevel) override { std::fprintf(stderr, "log: %s\n", qPrintable(text)); }
    void ShowWarning(const QString& text) override { std::fprintf(stderr, "warning: %s\n", qPrintable(text)); }
    void RunConnecting(const std::function<void()>& attempt) override { attempt(); }
    void MapperTurnedOff() override {}
};

// 100 MB through "Redirect to mapper" to a socat echo and back, then the same
// through a socat relay to that echo, five times each in turn.
void BenchMapperRelay()
{
    TSocat destination;
    TSocat relay;
    // Blocks of one pipe buffer at most: with socat's default 8 KiB, a PIPE
    // echo behind a relay now and then blocks writing into its own full
    // pipe and stalls for good.
    if (!destination.Start({QStringLiteral("fork")}, QStringLiteral("PIPE"), {QStringLiteral("-b"), QStringLiteral("4096")})
        || !relay.Start({QStringLiteral("fork")}, QStringLiteral("TCP:127.0.0.1:%1").arg(destination.port))) {
        std::fprintf(stderr, "socat did not start\n");
        return;
    }
    TQuietServerView view;
    TRequestList packets(TRequestList::TRowKind::WithHost);
    TTCPServer server(view, packets);
    server.SetDefaultPort(0);
    server.SetDefaultAction(TDataAction::RedirectMapper);
    TQuietMapperView mapperView;
    TTCPMapper mapper(mapperView, server);
    // The mapper first: its reader starts with the server.
    if (!mapper.SetEnabled(true, QStringLiteral("127.0.0.1"), destination.port) || !server.SetActive(true)) {
        std::fprintf(stderr, "the server or its mapper did not start\n");
        server.ShutDown();
        return;
    }
    std::vector<double> ours;
    std::vector<double> theirs;
    std::atomic<bool> done{false};
    for (int run = 0; run < 5; ++run) {
        ours.push_back(EchoSeconds(server.ListeningPort(), [&] { RunUntil([&] { return done.load(); }); }, done));
        packets.Clear();
        theirs.push_back(EchoSeconds(relay.port, [&] {
            while (!done.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }, done));
        if (ours.back() <= 0 || theirs.back() <= 0) {
            std::fprintf(stderr, "a relay did not complete (ours %.2f s, socat %.2f s)\n", ours.back(), theirs.back());
            server.ShutDown();
            return;
        }
    }
    server.ShutDown(); // no worker is inside the mapper when it goes
    const double mine = Median(ours);
    const double reference = Median(theirs);
    std::printf("bench mapper_tcp_relay_vs_socat_ratio = %.2f (goal 1.0; median of 5: %.0f MB/s against socat's %.0f MB/s)\n",
                reference / mine, MirrorBytes / 1048576.0 / mine, MirrorBytes / 1048576.0 / reference);
    std::fflush(stdout);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList keys = app.arguments().mid(1);
    const bool accept = Wanted(keys, {"tcp_accept_1000_s", "tcp_accept_ui_gap_ms", "tcp_accept_1000_socat_s"});
    const bool mirror = Wanted(keys, {"tcp_mirror_vs_socat_ratio"});
    const bool log = Wanted(keys, {"tcp_log_10mb_ui_gap_ms"});
    const bool memory = Wanted(keys, {"tcp_mirror_1gb_peak_rss_mb"});
    const bool stalled = Wanted(keys, {"send_to_all_stalled_ui_block_ms"});
    if (Wanted(keys, {"mapper_tcp_relay_vs_socat_ratio"})) {
        BenchMapperRelay();
    }
    if (!accept && !mirror && !log && !memory && !stalled) {
        return 0;
    }
    RaiseDescriptorLimit();
    TTabWindow<TTCPServerTab> window;
    if (!ShowWidget(window.window, 1400, 850)) {
        return 1;
    }
    if (accept) {
        BenchAccept(window);
    }
    if (log) {
        BenchLog(window);
    }
    if (memory) {
        BenchMirrorMemory(window);
    }
    if (stalled) {
        BenchSendToAllStalled(window);
    }
    if (mirror) {
        BenchMirror(window);
    }
    std::fflush(stdout);
    return 0;
}
