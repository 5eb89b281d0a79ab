// Benchmarks of the TCP and UDP clients:
//   bench clients_idle_cpu_percent = X % (goal 1)   both clients connected to idle peers for 10 s:
//                                                   the process's CPU time over the wall time, the
//                                                   readers blocking on their sockets; beside it the
//                                                   idle socat peer's own share in the same run

#include "BenchSupport.h"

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

#include <cstdio>

namespace {

using namespace Larkspan;

class TQuietView final : public ISocketClientView {
public:
    void WriteLog(const QString&, quint32, const QString&) override {}
    void SetStatus(const QString&) override {}
    void AddLog(const QString& text, TLogLevel) override { std::fprintf(stderr, "log: %s\n", qPrintable(text)); }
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList keys = app.arguments().mid(1);
    if (Larkspan::Bench::Wanted(keys, {"clients_idle_cpu_percent"})) {
        BenchIdle();
    }
    return 0;
}
