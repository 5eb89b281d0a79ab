// Registering and unregistering 50 TCP ports on a real miniupnpd (in private
// network namespaces made by tests/peers/upnp-gateway, which this program
// re-runs itself through), against miniupnpc's own client doing the same.
// Prints the median of three runs of each ratio, and the time 50 ports take
// when no gateway answers.
#include "discovery/UPnPPortsModel.h"
#include "discovery/UPnPRegistration.h"
#include "shell/Shell.h"

#include "Tamb/Internet/Internet.h"
#include "platform/MiniUPnPGateway.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <signal.h>
#include <unistd.h>
#include <vector>

namespace {

// The registration needs a busy window to report to. This one shows nothing and never cancels, so
// all ports are worked through and no drawing is timed.
class TSilentBusyWindow final : public Larkspan::IBusyWindow {
public:
    void Open(const QString&, const QString&, double, bool) override {}
    void Update(const QString&, double) override {}
    bool Cancelled() const override { return false; }
    void Close() override {}
};

constexpr quint16 kFirstPort = 20000;
constexpr int kPorts = 50;

Larkspan::TPortList Ports()
{
    Larkspan::TPortList ports;
    for (int i = 0; i < kPorts; ++i) {
        ports.append(static_cast<quint16>(kFirstPort + i));
    }
    return ports;
}

// True only when upnpc ended within 60 seconds with exit code 0. The call blocks, so timing it
// covers the start of the process too.
bool Upnpc(const QStringList& arguments)
{
    QProcess upnpc;
    upnpc.start(QStringLiteral("upnpc"), arguments);
    return upnpc.waitForFinished(60000) && upnpc.exitCode() == 0;
}

double Seconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// With -u the gateway's description address is given directly, so upnpc skips its own discovery;
// one call removes one TCP mapping.
QStringList DeleteArguments(quint16 port)
{
    return {QStringLiteral("-u"), qEnvironmentVariable("UPNP_ROOT_DESCRIPTION"), QStringLiteral("-d"),
            QString::number(port), QStringLiteral("TCP")};
}

void RemoveAll()
{
    for (quint16 port : Ports()) {
        Upnpc(DeleteArguments(port));
    }
}

// Ours and upnpc's times for one register and one unregister round.
std::pair<double, double> Round(bool unregister)
{
    TSilentBusyWindow busy;
    Larkspan::TUPnPPortsModel model;
    const auto ports = Ports();
    if (unregister) {
        // The gateway object is made and used once before the clock starts, so the lookup is
        // already paid for and the timed part measures the removals alone.
        Platform::TMiniUPnPGateway gateway({}, &Tamb::GetLocalAddress);
        Larkspan::TUPnPRegistration(gateway, model, busy)
            .RegisterPorts(false, ports, Larkspan::TUPnPChoice::TCP, QStringLiteral("bench"));
        const double ours = Seconds([&] {
            Larkspan::TUPnPRegistration(gateway, model, busy)
                .RegisterPorts(true, ports, Larkspan::TUPnPChoice::TCP, QStringLiteral("bench"));
        });
        // The timed removal took the mappings away, so they are put back for upnpc to have the
        // same 50 to delete.
        Larkspan::TUPnPRegistration(gateway, model, busy)
            .RegisterPorts(false, ports, Larkspan::TUPnPChoice::TCP, QStringLiteral("bench"));
        const double theirs = Seconds([&] {
            for (quint16 port : ports) {
                Upnpc(DeleteArguments(port));
            }
        });
        return {ours, theirs};
    }
    // Here the gateway object is made inside the timed part, since upnpc also has to find the
    // gateway on its registering run.
    const double ours = Seconds([&] {
        Platform::TMiniUPnPGateway gateway({}, &Tamb::GetLocalAddress); // first command: lookup included
        Larkspan::TUPnPRegistration(gateway, model, busy)
            .RegisterPorts(false, ports, Larkspan::TUPnPChoice::TCP, QStringLiteral("bench"));
    });
    // Without this upnpc would register ports that are already mapped, which is not the work ours
    // was timed on.
    RemoveAll();
    // After -r upnpc takes pairs of port and protocol, such as 20000 TCP 20001 TCP, so one process
    // registers all 50.
    QStringList arguments{QStringLiteral("-e"), QStringLiteral("bench"), QStringLiteral("-r")};
    for (quint16 port : ports) {
        arguments << QString::number(port) << QStringLiteral("TCP");
    }
    const double theirs = Seconds([&] { Upnpc(arguments); });
    RemoveAll();
    return {ours, theirs};
}

// 50 ports with "Both" while the gateway does not answer at all (frozen): one
// discovery, then every row says why. upnpc doing the same is printed beside it.
void NoGateway()
{
    QFile pidFile(qEnvironmentVariable("UPNP_GATEWAY_PIDFILE"));
    // An unreadable file or text that is not a number gives 0. That must not reach kill, where 0
    // means the caller's whole process group and a negative number a group or every process.
    const pid_t pid = pidFile.open(QIODevice::ReadOnly) ? pidFile.readAll().trimmed().toInt() : 0;
    if (pid <= 0 || ::kill(pid, SIGSTOP) != 0) {
        std::fprintf(stderr, "bench upnp_no_gateway_50_ports_s skipped: cannot freeze the gateway\n");
        return;
    }
    TSilentBusyWindow busy;
    Larkspan::TUPnPPortsModel model;
    Platform::TMiniUPnPGateway gateway({}, &Tamb::GetLocalAddress);
    const double ours = Seconds([&] {
        Larkspan::TUPnPRegistration(gateway, model, busy)
            .RegisterPorts(false, Ports(), Larkspan::TUPnPChoice::Both, QStringLiteral("bench"));
    });
    QStringList arguments{QStringLiteral("-e"), QStringLiteral("bench"), QStringLiteral("-r")};
    for (quint16 port : Ports()) {
        arguments << QString::number(port) << QStringLiteral("TCP") << QString::number(port) << QStringLiteral("UDP");
    }
    const double theirs = Seconds([&] { Upnpc(arguments); });
    ::kill(pid, SIGCONT);
    std::printf("bench upnp_no_gateway_50_ports_s = %.3f s (goal 10) [upnpc: %.3f s]\n", ours, theirs);
    std::fflush(stdout);
}

// Each round divides two times taken one after the other, so a slow spell of the machine tends to
// hit both. Of ratios such as 1.4, 0.9 and 1.1 the sorted middle one, 1.1, is returned; index 1
// fits three rounds only.
double MedianRatio(bool unregister)
{
    std::vector<double> ratios;
    for (int i = 0; i < 3; ++i) {
        const auto [ours, theirs] = Round(unregister);
        ratios.push_back(ours / theirs);
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios[1];
}

} // namespace

int main(int argc, char** argv)
{
    // Neither variable set means this is the first start: the program replaces itself with the
    // wrapper, which is given this program's path and arguments. The wrapper has to set one of the
    // two, otherwise the program would run itself again without end.
    if (!qEnvironmentVariableIsSet("UPNP_ROOT_DESCRIPTION") && !qEnvironmentVariableIsSet("UPNP_GATEWAY_MISSING")) {
        // readlink does not end the text with a zero; the zeroed buffer, one byte larger than what
        // may be written, does.
        char self[4096] = {};
        if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
            std::perror("bench_upnp: cannot find its own program");
            return 1;
        }
        std::vector<char*> arguments{const_cast<char*>(LARKSPAN_GATEWAY_WRAPPER), self};
        for (int i = 1; i < argc; ++i) {
            arguments.push_back(argv[i]);
        }
        arguments.push_back(nullptr);
        ::execv(arguments[0], arguments.data());
        std::perror("bench_upnp: cannot run the gateway wrapper");
        return 1;
    }
    QCoreApplication app(argc, argv);
    struct TFigure {
        const char* key;
        bool unregister;
    };
    const TFigure figures[] = {{"upnp_register_50_vs_upnpc_ratio", false},
                               {"upnp_unregister_50_vs_upnpc_ratio", true}};
    const QStringList wanted = QCoreApplication::arguments().mid(1);
    const QString noGateway = QStringLiteral("upnp_no_gateway_50_ports_s");
    for (const TFigure& figure : figures) {
        if (!wanted.isEmpty() && !wanted.contains(QString::fromLatin1(figure.key))) {
            continue;
        }
        // A missing gateway is reported on stderr with its reason and the exit code stays 0, so
        // the figure counts as skipped and not as failed.
        if (qEnvironmentVariableIsSet("UPNP_GATEWAY_MISSING")) {
            std::fprintf(stderr, "bench %s skipped: %s\n", figure.key, qgetenv("UPNP_GATEWAY_MISSING").constData());
            continue;
        }
        std::printf("bench %s = %.3f ratio (goal 1.0)\n", figure.key, MedianRatio(figure.unregister));
        std::fflush(stdout);
    }
    if (wanted.isEmpty() || wanted.contains(noGateway)) {
        if (qEnvironmentVariableIsSet("UPNP_GATEWAY_MISSING")) {
            std::fprintf(stderr, "bench upnp_no_gateway_50_ports_s skipped: %s\n",
                         qgetenv("UPNP_GATEWAY_MISSING").constData());
        } else {
            NoGateway();
        }
    }
    return 0;
}
