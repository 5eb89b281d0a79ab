// The UDP server in its tab, shown, echoing through "Reply mirrored data",
// against socat's UDP echo measured in the same run:
//
//   bench udp_mirror_vs_socat_ratio = X (goal 1.0)   a client keeps 32 datagrams of 64 bytes in flight,
//                                                    200,000 in all; echoed bytes/s over socat's (bytes,
//                                                    since socat merges datagrams); median of 5 alternating runs
//   bench udp_mirror_lost_at_socat_rate = N (goal 0) 100,000 datagrams paced at 90% of socat's rate above;
//                                                    datagrams that never came back
//
// Needs a display (run under xvfb-run -a) and socat.

#include "BenchSupport.h"
#include "BenchTabWindow.h"

#include "sockets/UdpServer.h"
#include "sockets/ui/UDPServerTab.h"

#include "platform/SocketAddress.h"
#include "platform/UdpSockets.h"

#include <QApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

using namespace Larkspan;
using namespace Larkspan::Bench;

namespace {

constexpr int DatagramSize = 64;
constexpr int InFlight = 32;
constexpr qint64 EchoDatagrams = 200000;
constexpr qint64 PacedDatagrams = 100000;

// `warmUp`: wait for one echo first (for a peer in another process; ours
// answers from this thread's event loop, which does not turn meanwhile).
std::unique_ptr<Platform::TUdpSocket> ClientTo(quint16 port, bool warmUp)
{
    QString error;
    auto socket = Platform::TUdpSocket::Open(Platform::TIpFamily::IPv4, error);
    const auto addresses = Platform::ResolveAddresses(QStringLiteral("127.0.0.1"), port, Platform::TIpFamily::IPv4, error);
    if (socket == nullptr || addresses.empty() || !socket->Connect(addresses.front(), error)) {
        std::fprintf(stderr, "no client socket: %s\n", qPrintable(error));
        return nullptr;
    }
    socket->SetReceiveBufferSize(8 << 20);
    if (!warmUp) {
        return socket;
    }
    // One echo before the clock starts: socat's UDP listener takes the first
    // sender as its peer and drops what came before it had settled.
    QByteArray answer;
    for (int attempt = 0; attempt < 5; ++attempt) {
        qint64 size = 0;
        socket->Send("warm-up", error);
        if (socket->Receive(answer, 65536, 1000, size, error) == Platform::TUdpSocket::TReceive::Datagram) {
            return socket;
        }
    }
    std::fprintf(stderr, "no echo from port %u\n", port);
    return nullptr;
}

// Echoed bytes, counted on a thread of their own until `expected` came back
// or nothing came for a second.
std::thread CountEchoes(Platform::TUdpSocket& socket, qint64 expected, std::atomic<qint64>& echoed,
                        std::atomic<bool>& done, const std::function<void(qint64)>& onEcho = {})
{
    return std::thread([&socket, expected, &echoed, &done, onEcho] {
        QByteArray buffer;
        QString error;
        while (echoed < expected) {
            qint64 size = 0;
            const auto got = socket.Receive(buffer, 65536, 1000, size, error);
            if (got == Platform::TUdpSocket::TReceive::Datagram) {
                echoed += size;
                if (onEcho) {
                    onEcho(size);
                }
            } else if (got != Platform::TUdpSocket::TReceive::Failed) {
                break;
            }
        }
        done = true;
    });
}

// Seconds for EchoDatagrams to come back with InFlight of them outstanding;
// -1 when they did not all come back.
double InFlightSeconds(quint16 port, bool warmUp, const std::function<void(std::atomic<bool>&)>& waitWhile)
{
    const auto socket = ClientTo(port, warmUp);
    if (socket == nullptr) {
        return -1;
    }
    const QByteArray datagram(DatagramSize, 'u');
    const qint64 expected = EchoDatagrams * DatagramSize;
    std::atomic<qint64> echoed{0};
    std::atomic<qint64> sent{0};
    std::atomic<bool> done{false};
    QString error;
    const auto sendOne = [&] {
        if (sent.fetch_add(1) < EchoDatagrams) {
            socket->Send(datagram, error);
        }
    };
    QElapsedTimer timer;
    timer.start();
    // Each echoed datagram's worth of bytes lets one more go.
    std::thread counter = CountEchoes(*socket, expected, echoed, done, [&](qint64 size) {
        for (qint64 i = 0; i < size / DatagramSize; ++i) {
            sendOne();
        }
    });
    for (int i = 0; i < InFlight; ++i) {
        sendOne();
    }
    waitWhile(done);
    counter.join();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (echoed != expected) {
        std::fprintf(stderr, "%lld of %lld bytes came back\n", static_cast<long long>(echoed.load()),
                     static_cast<long long>(expected));
        return -1;
    }
    return seconds;
}

// Datagrams of PacedDatagrams sent at `perSecond` that never came back.
qint64 LostAtRate(quint16 port, double perSecond, const std::function<void(std::atomic<bool>&)>& waitWhile)
{
    const auto socket = ClientTo(port, false);
    if (socket == nullptr) {
        return -1;
    }
    const QByteArray datagram(DatagramSize, 'p');
    std::atomic<qint64> echoed{0};
    std::atomic<bool> done{false};
    std::thread counter = CountEchoes(*socket, PacedDatagrams * DatagramSize, echoed, done);
    std::thread sender([&] {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        QString error;
        for (qint64 i = 0; i < PacedDatagrams; ++i) {
            const auto due = start + std::chrono::nanoseconds(static_cast<qint64>(i * 1e9 / perSecond));
            while (Clock::now() < due) {
                std::this_thread::yield();
            }
            socket->Send(datagram, error);
        }
    });
    waitWhile(done);
    sender.join();
    counter.join();
    return PacedDatagrams - echoed / DatagramSize;
}

void BenchMirror(TTabWindow<TUDPServerTab>& window, bool ratio, bool lost)
{
    TUDPServer& server = window.tab->Server();
    server.SetDefaultAction(TDataAction::ReplyMirror);
    server.SetDefaultPort(0);
    // Ours runs with the window's event loop turning; socat's while we wait.
    const auto withWindow = [](std::atomic<bool>& done) { RunUntil([&] { return done.load(); }); };
    const auto plainWait = [](std::atomic<bool>& done) {
        while (!done.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int run = 0; run < 5; ++run) {
        // socat's UDP listener serves the first sender only: a new one each run.
        TSocat socat;
        socat.listen = QStringLiteral("UDP4-LISTEN");
        if (!socat.Start({}, QStringLiteral("PIPE"))) {
            std::fprintf(stderr, "socat did not start\n");
            return;
        }
        theirs.push_back(InFlightSeconds(socat.port, true, plainWait));
        window.tab->SwitchServer(true);
        ours.push_back(InFlightSeconds(server.ListeningPort(), false, withWindow));
        window.tab->SwitchServer(false);
        window.packets.Clear();
        if (ours.back() <= 0 || theirs.back() <= 0) {
            std::fprintf(stderr, "an echo did not complete (ours %.2f s, socat %.2f s)\n", ours.back(), theirs.back());
            return;
        }
    }
    const double mine = Median(ours);
    const double reference = Median(theirs);
    const double bytes = static_cast<double>(EchoDatagrams * DatagramSize);
    if (ratio) {
        std::printf("bench udp_mirror_vs_socat_ratio = %.2f (goal 1.0; median of 5: %.1f MB/s against socat's %.1f MB/s)\n",
                    reference / mine, bytes / mine / 1048576, bytes / reference / 1048576);
        std::fflush(stdout);
    }
    if (lost) {
        const double rate = 0.9 * EchoDatagrams / reference;
        window.tab->SwitchServer(true);
        const qint64 missing = LostAtRate(server.ListeningPort(), rate, withWindow);
        window.tab->SwitchServer(false);
        std::printf("bench udp_mirror_lost_at_socat_rate = %lld (goal 0; %lld datagrams at %.0f a second)\n",
                    static_cast<long long>(missing), static_cast<long long>(PacedDatagrams), rate);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList keys = app.arguments().mid(1);
    const bool ratio = Wanted(keys, {"udp_mirror_vs_socat_ratio"});
    const bool lost = Wanted(keys, {"udp_mirror_lost_at_socat_rate"});
    if (!ratio && !lost) {
        return 0;
    }
    TTabWindow<TUDPServerTab> window;
    if (!ShowWidget(window.window, 1200, 800)) {
        return 1;
    }
    BenchMirror(window, ratio, lost);
    return 0;
}
