// Benchmarks of the TCP and UDP clients:
//   bench clients_idle_cpu_percent = X % (goal 1)   both clients connected to idle peers for 10 s:
//                                                   the process's CPU time over the wall time, the
//                                                   readers blocking on their sockets; beside it the
//                                                   idle socat peer's own share in the same run
//   bench tcp_client_send_vs_socat_ratio = X (goal 1.0)  256 sends of 1 MB into a "socat -b 1048576" sink,
//                                                   recorded as the tab records them, over socat sending
//                                                   the same 256 MB from tmpfs; median of 5 alternating runs
//   bench tcp_client_recv_vs_socat_ratio = X (goal 1.0)  256 MB from a socat source recorded by the reader,
//                                                   over socat saving the same to tmpfs; median of 5

#include "BenchSupport.h"

#include "sockets/PayloadPool.h"
#include "sockets/RequestList.h"
#include "sockets/TcpClient.h"
#include "sockets/UdpClient.h"

#include "platform/UdpSockets.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace Larkspan;

class TQuietView final : public ISocketClientView {
public:
    void WriteLog(const QString& title, quint32, const QString&) override
    {
        if (title == QLatin1String("DISCONNECTED")) {
            disconnected = true;
        }
    }
    void SetStatus(const QString&) override {}
    void AddLog(const QString& text, TLogLevel) override { std::fprintf(stderr, "log: %s\n", qPrintable(text)); }
    std::atomic<bool> disconnected{false};
};

double CpuSeconds(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The socat's CPU seconds so far, from /proc.
double ProcessCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? (fields[11].toDouble() + fields[12].toDouble()) / ::sysconf(_SC_CLK_TCK) : 0;
}

void BenchIdle()
{
    QString error;
    auto udpPeer = Platform::TUdpSocket::Open(Platform::TIpFamily::IPv4, error);
    udpPeer->Bind(0, error);
    auto probe = Platform::TUdpSocket::Open(Platform::TIpFamily::IPv4, error);
    probe->Bind(0, error);
    const quint16 tcpPort = probe->LocalPort(); // a port free right now (UDP and TCP ports rarely clash)
    QProcess socat;
    socat.start(QStringLiteral("/usr/bin/socat"),
                {QStringLiteral("TCP4-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(tcpPort), QStringLiteral("PIPE")});
    probe.reset();
    if (!socat.waitForStarted()) {
        std::fprintf(stderr, "socat did not start\n");
        return;
    }
    TQuietView view;
    TRequestList tcpPackets(TRequestList::TRowKind::Plain);
    TRequestList udpPackets(TRequestList::TRowKind::Plain);
    TTCPClient tcp(view, tcpPackets);
    TUDPClient udp(view, udpPackets);
    tcp.SetHost(QStringLiteral("127.0.0.1"));
    tcp.SetPort(tcpPort);
    udp.SetHost(QStringLiteral("127.0.0.1"));
    udp.SetPort(udpPeer->LocalPort());
    for (int attempt = 0; attempt < 100 && !tcp.SetConnected(true); ++attempt) {
        QThread::msleep(20);
    }
    if (!tcp.IsOpen() || !udp.SetConnected(true)) {
        std::fprintf(stderr, "the clients did not connect\n");
        return;
    }
    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    const double peerBefore = ProcessCpuSeconds(socat.processId());
    QElapsedTimer timer;
    timer.start();
    // Nothing else runs meanwhile: what the process spends is the readers'.
    QThread::sleep(10);
    const double wall = timer.nsecsElapsed() / 1e9;
    const double percent = (CpuSeconds(RUSAGE_SELF) - cpuBefore) / wall * 100;
    const double peerPercent = (ProcessCpuSeconds(socat.processId()) - peerBefore) / wall * 100;
    std::printf("bench clients_idle_cpu_percent = %.2f %% (goal 1; the idle socat peer used %.2f %%)\n", percent,
                peerPercent);
    tcp.SetConnected(false);
    udp.SetConnected(false);
    socat.kill();
    socat.waitForFinished();
}

constexpr qint64 BlockSize = 1 << 20;
constexpr int Blocks = 256;

QByteArray Block(int index)
{
    QByteArray block(BlockSize, Qt::Uninitialized);
    for (qsizetype i = 0; i < block.size(); ++i) {
        block[i] = static_cast<char>((i * 31 + index) & 0xFF);
    }
    return block;
}

// The 256 MB both sides move, in tmpfs.
bool WriteSource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    for (int i = 0; i < Blocks; ++i) {
        file.write(Block(i));
    }
    return file.size() == BlockSize * Blocks;
}

// Runs socat to its end; its seconds, or -1 when it failed.
double RunSocat(const QStringList& arguments)
{
    QElapsedTimer timer;
    timer.start();
    QProcess socat;
    socat.setStandardErrorFile(QProcess::nullDevice());
    socat.start(QStringLiteral("/usr/bin/socat"), arguments);
    if (!socat.waitForFinished(120000) || socat.exitCode() != 0) {
        return -1;
    }
    return timer.nsecsElapsed() / 1e9;
}

// The packet list as the tab has it: payloads within the default budget.
std::unique_ptr<TRequestList> TabPackets()
{
    return std::make_unique<TRequestList>(TRequestList::TRowKind::Plain, std::make_shared<TPayloadPool>());
}

// Our TCP client to 127.0.0.1:`port` with the tab's packet list.
struct TBenchClient {
    TQuietView view;
    std::unique_ptr<TRequestList> packets = TabPackets();
    TTCPClient client{view, *packets};

    explicit TBenchClient(quint16 port)
    {
        client.SetHost(QStringLiteral("127.0.0.1"));
        client.SetPort(port);
    }
};

qint64 RecordedBytes(TRequestList& packets, TRequestMode mode)
{
    packets.Flush();
    qint64 total = 0;
    for (int i = 0; i < packets.Count(); ++i) {
        const TServerRequest request = packets.GetRequest(i);
        total += request.Mode == mode ? request.Data.size() : 0;
    }
    return total;
}

// Our client's 256 sends into a socat sink, until the sink has them all.
double OurSendSeconds()
{
    Bench::TSocat sink;
    if (!sink.Start({}, QStringLiteral("OPEN:/dev/null"), {QStringLiteral("-u"), QStringLiteral("-b"), QStringLiteral("1048576")})) {
        return -1;
    }
    std::vector<QByteArray> blocks;
    for (int i = 0; i < Blocks; ++i) {
        blocks.push_back(Block(i));
    }
    TBenchClient ours(sink.port);
    TTCPClient& client = ours.client;
    QElapsedTimer timer;
    timer.start();
    if (!client.SetConnected(true)) {
        return -1;
    }
    QString error;
    for (const QByteArray& block : blocks) {
        if (!client.Send(block, error)) {
            return -1;
        }
    }
    while (client.QueuedSends() > 0) {
        QThread::usleep(200);
    }
    client.SetConnected(false); // the sink ends once it has read everything
    if (!sink.process.waitForFinished(60000)) {
        return -1;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    return RecordedBytes(*ours.packets, TRequestMode::Send) == BlockSize * Blocks ? seconds : -1;
}

double SocatSendSeconds(const QString& source)
{
    Bench::TSocat sink;
    if (!sink.Start({}, QStringLiteral("OPEN:/dev/null"), {QStringLiteral("-u"), QStringLiteral("-b"), QStringLiteral("1048576")})) {
        return -1;
    }
    QElapsedTimer timer;
    timer.start();
    if (RunSocat({QStringLiteral("-u"), QStringLiteral("-b"), QStringLiteral("1048576"), QStringLiteral("OPEN:") + source,
                  QStringLiteral("TCP4:127.0.0.1:%1").arg(sink.port)}) < 0
        || !sink.process.waitForFinished(60000)) {
        return -1;
    }
    return timer.nsecsElapsed() / 1e9;
}

// A socat source sending the 256 MB to whoever connects.
bool StartSource(Bench::TSocat& source, const QString& path)
{
    return source.Start({}, QStringLiteral("OPEN:") + path, {QStringLiteral("-U"), QStringLiteral("-b"), QStringLiteral("1048576")});
}

double OurReceiveSeconds(const QString& path)
{
    Bench::TSocat source;
    if (!StartSource(source, path)) {
        return -1;
    }
    TBenchClient ours(source.port);
    QElapsedTimer timer;
    timer.start();
    ours.client.SetConnected(true); // it may be over before this returns
    while (!ours.view.disconnected) {
        QThread::usleep(200);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    ours.client.SetConnected(false);
    return RecordedBytes(*ours.packets, TRequestMode::Recieve) == BlockSize * Blocks ? seconds : -1;
}

double SocatReceiveSeconds(const QString& path, const QString& target)
{
    Bench::TSocat source;
    if (!StartSource(source, path)) {
        return -1;
    }
    const double seconds = RunSocat({QStringLiteral("-u"), QStringLiteral("-b"), QStringLiteral("1048576"),
                                     QStringLiteral("TCP4:127.0.0.1:%1").arg(source.port),
                                     QStringLiteral("CREATE:") + target});
    QFile::remove(target);
    return seconds;
}

void PrintRatio(const char* key, const std::vector<double>& ours, const std::vector<double>& theirs)
{
    if (std::find(ours.begin(), ours.end(), -1.0) != ours.end()
        || std::find(theirs.begin(), theirs.end(), -1.0) != theirs.end()) {
        std::fprintf(stderr, "%s: a run did not complete\n", key);
        return;
    }
    const double mine = Bench::Median(ours);
    const double reference = Bench::Median(theirs);
    const double mb = static_cast<double>(BlockSize * Blocks) / (1 << 20);
    std::printf("bench %s = %.2f (goal 1.0; median of 5: %.0f MB/s against socat's %.0f MB/s)\n", key,
                reference / mine, mb / mine, mb / reference);
}

void BenchThroughput(bool send, bool receive)
{
    QTemporaryDir shm(QStringLiteral("/dev/shm/larkspan-bench-XXXXXX"));
    const QString source = shm.filePath(QStringLiteral("source"));
    if (!shm.isValid() || !WriteSource(source)) {
        std::fprintf(stderr, "could not write the 256 MB source in /dev/shm\n");
        return;
    }
    std::vector<double> ours, theirs;
    if (send) {
        for (int run = 0; run < 5; ++run) {
            ours.push_back(OurSendSeconds());
            theirs.push_back(SocatSendSeconds(source));
        }
        PrintRatio("tcp_client_send_vs_socat_ratio", ours, theirs);
    }
    if (receive) {
        ours.clear();
        theirs.clear();
        for (int run = 0; run < 5; ++run) {
            ours.push_back(OurReceiveSeconds(source));
            theirs.push_back(SocatReceiveSeconds(source, shm.filePath(QStringLiteral("saved"))));
        }
        PrintRatio("tcp_client_recv_vs_socat_ratio", ours, theirs);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList keys = app.arguments().mid(1);
    if (Larkspan::Bench::Wanted(keys, {"clients_idle_cpu_percent"})) {
        BenchIdle();
    }
    const bool send = Larkspan::Bench::Wanted(keys, {"tcp_client_send_vs_socat_ratio"});
    const bool receive = Larkspan::Bench::Wanted(keys, {"tcp_client_recv_vs_socat_ratio"});
    if (send || receive) {
        BenchThroughput(send, receive);
    }
    return 0;
}
