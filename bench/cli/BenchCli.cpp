// larkspan as scripts run it, each figure against a peer measured in the same
// run, five alternating runs each and the median taken:
//
//   bench cli_start_ms = X ms (goal 20)                     "larkspan --version", start to exit
//   bench cli_http_get_vs_curl_ratio = X (goal 1.2)          100 sequential "larkspan http" processes of one
//                                                            GET each from nginx, over the same with curl
//   bench cli_scan_65535_vs_nmap_ratio = X (goal 1.0)        a TCP scan of every port of 127.0.0.1, over nmap's
//   bench cli_tcp_server_mirror_vs_socat_ratio = X (goal 1.0) echo throughput of "tcp-server --action mirror"
//                                                            for one client sending 100 MB, over socat's
//
// Needs curl, nginx, nmap and socat.

#include "HttpPeers.h"
#include "TestClient.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <initializer_list>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int Runs = 5;
constexpr qsizetype MirrorBytes = 100LL * 1024 * 1024;
constexpr qsizetype Chunk = 64 * 1024;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

bool Wanted(const QStringList& keys, const char* key)
{
    return keys.isEmpty() || keys.contains(QLatin1String(key));
}

// Starts `arguments` with output to /dev/null; the child's pid, or -1.
pid_t Spawn(const QStringList& arguments)
{
    std::vector<QByteArray> bytes;
    for (const QString& argument : arguments) {
        bytes.push_back(argument.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& argument : bytes) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Runs `arguments` `times` times in a row; seconds for all, -1 when one failed to run.
double TimeRuns(const QStringList& arguments, int times)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < times; ++i) {
        const pid_t pid = Spawn(arguments);
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
            return -1;
        }
    }
    return timer.nsecsElapsed() / 1e9;
}

// Alternating runs of ours and theirs; the medians, or false when one failed.
bool Alternate(const std::function<double()>& ours, const std::function<double()>& theirs, double& mine,
               double& reference)
{
    std::vector<double> a;
    std::vector<double> b;
    for (int run = 0; run < Runs; ++run) {
        a.push_back(ours());
        b.push_back(theirs());
        if (a.back() <= 0 || b.back() <= 0) {
            std::fprintf(stderr, "a run failed (ours %.3f s, theirs %.3f s)\n", a.back(), b.back());
            return false;
        }
    }
    mine = Median(a);
    reference = Median(b);
    return true;
}

QString Cli()
{
    return QStringLiteral(LARKSPAN_CLI);
}

void BenchStart()
{
    constexpr int Starts = 20;
    double mine = 0;
    double reference = 0;
    if (!Alternate([] { return TimeRuns({Cli(), QStringLiteral("--version")}, Starts); },
                   [] { return TimeRuns({QStringLiteral("curl"), QStringLiteral("--version")}, Starts); }, mine,
                   reference)) {
        return;
    }
    std::printf("bench cli_start_ms = %.1f ms (goal 20; curl --version %.1f ms)\n", mine * 1000 / Starts,
                reference * 1000 / Starts);
    std::fflush(stdout);
}

void BenchHttp()
{
    constexpr int Requests = 100;
    LarkspanTest::TNginxPeer nginx;
    const QString error = nginx.Start({{QStringLiteral("page.html"), QByteArray(4096, 'x')}});
    if (!error.isEmpty()) {
        std::fprintf(stderr, "nginx did not start: %s\n", qPrintable(error));
        return;
    }
    const QString url = nginx.Url(QStringLiteral("/page.html"));
    double mine = 0;
    double reference = 0;
    if (!Alternate([&] { return TimeRuns({Cli(), QStringLiteral("http"), url}, Requests); },
                   [&] { return TimeRuns({QStringLiteral("curl"), QStringLiteral("-s"), url}, Requests); }, mine,
                   reference)) {
        return;
    }
    std::printf("bench cli_http_get_vs_curl_ratio = %.2f (goal 1.2; %d GETs: %.0f ms against curl's %.0f ms)\n",
                mine / reference, Requests, mine * 1000, reference * 1000);
    std::fflush(stdout);
}

void BenchScan()
{
    double mine = 0;
    double reference = 0;
    if (!Alternate(
            [] {
                return TimeRuns({Cli(), QStringLiteral("scan"), QStringLiteral("127.0.0.1"), QStringLiteral("1-65535"),
                                 QStringLiteral("--no-ping"), QStringLiteral("--threads"), QStringLiteral("255")},
                                1);
            },
            [] {
                return TimeRuns({QStringLiteral("nmap"), QStringLiteral("-n"), QStringLiteral("-Pn"),
                                 QStringLiteral("-p1-65535"), QStringLiteral("127.0.0.1")},
                                1);
            },
            mine, reference)) {
        return;
    }
    // nmap as root sends bare SYN packets; its connect scan probes as the scanner does.
    const double connectScan = TimeRuns({QStringLiteral("nmap"), QStringLiteral("-sT"), QStringLiteral("-n"),
                                         QStringLiteral("-Pn"), QStringLiteral("-p1-65535"), QStringLiteral("127.0.0.1")},
                                        1);
    std::printf("bench cli_scan_65535_vs_nmap_ratio = %.2f (goal 1.0; %.2f s against nmap's %.2f s; nmap -sT %.2f s)\n",
                mine / reference, mine, reference, connectScan);
    std::fflush(stdout);
}

// A free loopback TCP port.
quint16 FreePort()
{
    SocketTest::TPortHolder holder;
    return holder.Port();
}

// An echo server process on `port`; waits until it listens.
struct TEchoProcess {
    pid_t pid = -1;
    bool Start(const QStringList& arguments, quint16 port)
    {
        pid = Spawn(arguments);
        for (int i = 0; pid > 0 && i < 500; ++i) {
            SocketTest::TTestClient probe;
            if (probe.Connect(QStringLiteral("127.0.0.1"), port)) {
                return true;
            }
            QThread::msleep(10);
        }
        return false;
    }
    ~TEchoProcess()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }
};

// Seconds to send MirrorBytes through the echo at `port` and read them back; -1 when they did not all come.
double EchoSeconds(quint16 port)
{
    SocketTest::TTestClient client;
    if (!client.Connect(QStringLiteral("127.0.0.1"), port)) {
        return -1;
    }
    const QByteArray chunk(Chunk, 'm');
    qsizetype echoed = 0;
    QElapsedTimer timer;
    timer.start();
    std::thread reader([&] {
        while (echoed < MirrorBytes) {
            const QByteArray got =
                client.Receive(std::min<qsizetype>(Chunk, MirrorBytes - echoed), std::chrono::seconds(30));
            if (got.isEmpty()) {
                break;
            }
            echoed += got.size();
        }
    });
    for (qsizetype sent = 0; sent < MirrorBytes; sent += Chunk) {
        if (!client.Send(chunk)) {
            break;
        }
    }
    reader.join();
    const double seconds = timer.nsecsElapsed() / 1e9;
    return echoed == MirrorBytes ? seconds : -1;
}

void BenchMirror()
{
    const auto echo = [](const QStringList& arguments, quint16 port) {
        TEchoProcess server;
        return server.Start(arguments, port) ? EchoSeconds(port) : -1;
    };
    double mine = 0;
    double reference = 0;
    if (!Alternate(
            [&] {
                const quint16 port = FreePort();
                return echo({Cli(), QStringLiteral("tcp-server"), QStringLiteral("--port"), QString::number(port),
                             QStringLiteral("--action"), QStringLiteral("mirror")},
                            port);
            },
            [&] {
                const quint16 port = FreePort();
                return echo({QStringLiteral("socat"), QStringLiteral("TCP4-LISTEN:%1,reuseaddr,fork,bind=127.0.0.1").arg(port),
                             QStringLiteral("PIPE")},
                            port);
            },
            mine, reference)) {
        return;
    }
    std::printf("bench cli_tcp_server_mirror_vs_socat_ratio = %.2f (goal 1.0; %.0f MB/s against socat's %.0f MB/s)\n",
                reference / mine, MirrorBytes / 1048576.0 / mine, MirrorBytes / 1048576.0 / reference);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QStringList keys;
    for (int i = 1; i < argc; ++i) {
        keys.append(QString::fromLocal8Bit(argv[i]));
    }
    if (Wanted(keys, "cli_start_ms")) {
        BenchStart();
    }
    if (Wanted(keys, "cli_http_get_vs_curl_ratio")) {
        BenchHttp();
    }
    if (Wanted(keys, "cli_scan_65535_vs_nmap_ratio")) {
        BenchScan();
    }
    if (Wanted(keys, "cli_tcp_server_mirror_vs_socat_ratio")) {
        BenchMirror();
    }
    return 0;
}
