// The port scanner against nmap and fping, each measured in the same run
// (median of 3, the scan timed until its run has ended):
//
//   bench scan_65535_vs_nmap_ratio = X (goal 1.0)      TCP, ping off, limit 255, default timeouts,
//                                                      127.0.0.1:1-65535 with a silent and a greeting
//                                                      listener, over nmap -sT -p- -T5 -n 127.0.0.1
//   bench scan_254_hosts_vs_nmap_ratio = X (goal 1.0)  127.0.0.1-254, ports 1-1024 and a 0.0.0.0
//                                                      listener's, over nmap -sT -Pn -T5 -n
//   bench udp_scan_65535_vs_nmap_ratio = X (goal 1.0)  "UDP (limited)", 127.0.0.1:1-65535 with a
//                                                      responder, over nmap -sU -p- -T5 -n 127.0.0.1
//   bench discovery_254_vs_fping_ratio = X (goal 1.0)  discovery, no ports, ping timeout 100, limit
//                                                      255, 127.0.0.1-254 in a namespace where every
//                                                      even address drops echo requests, over fping
//   bench scan_20_hosts_ping_on_found_ratio = X (goal 1.0)
//                                                      default settings (ping on, limit 8, ping timeout
//                                                      100 ms), 127.0.0.10-29 with ports 1-1024,3389,8000
//                                                      in a namespace where every fourth address drops echo
//                                                      requests and ports 9-12 and 113 are filtered: hosts
//                                                      found over hosts fping finds (median of 5 alternating)
//
// Open ports (and answering hosts) found must equal the peer's; a difference
// is reported on stderr. Usage: bench_port_scan [KEY...]

#include "discovery/PortScanner.h"

#include "Tamb/SystemThreads/HandOff.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

using namespace Larkspan;

namespace {

// Counts what a run finds.
class TFoundView final : public IPortScanView {
public:
    // Progress, thread counts and status text play no part in the figures, so these overrides drop
    // them; only rows and error logs are used.
    void ShowProgress(const TScanProgress&) override {}
    void ShowActiveThreads(int) override {}
    void AddRow(TScanRow row) override
    {
        // The lock lets rows be added on one thread while Found() is called from another. Rows go
        // into a set, so a port reported twice counts once.
        std::lock_guard lock(m_mutex);
        m_found.insert(row.groupKey == QStringLiteral("DISCOVERY") ? row.port : row.address + u':' + row.port);
    }
    void SetStatus(const QString&) override {}
    void AddLog(const QString& text, TLogLevel level) override
    {
        // Errors go to stderr so that stdout carries just the bench lines; other log levels are
        // dropped.
        if (level == TLogLevel::Error) {
            std::fprintf(stderr, "scanner error: %s\n", qPrintable(text));
        }
    }
    QSet<QString> Found()
    {
        // The copy is made under the lock, so the caller gets a snapshot that a later AddRow does
        // not change.
        std::lock_guard lock(m_mutex);
        return m_found;
    }

private:
    std::mutex m_mutex;
    QSet<QString> m_found;
};

// Times one complete scan. View and scanner are new on every call, so repeated runs start from an
// empty result. *found is overwritten: after Median3 it holds what the last of the three runs
// found, which need not be the run whose time is reported.
double ScanSeconds(const TPortScanSettings& settings, QSet<QString>* found)
{
    auto view = std::make_shared<TFoundView>();
    TPortScanner scanner(nullptr);
    bool ended = false;
    // The callback is set before Start, so even a scan that ends at once is noticed. It writes to
    // a local variable, which ties it to this call.
    scanner.ScannerThread().OnEnd = [&ended](Tamb::TThreadComponent*) { ended = true; };
    QElapsedTimer timer;
    timer.start();
    scanner.Start(settings, view);
    // Blocks until OnEnd has set the flag, with ten minutes as the limit. Waiting for the end of
    // the run, not for the last row, makes the figure include the scanner's own wind-down.
    Tamb::HandOff::WaitOnUiThread([&ended] { return ended; }, std::chrono::minutes(10));
    // The clock is read before the results are copied, so copying a large set is not charged to
    // the scanner.
    const double seconds = timer.nsecsElapsed() / 1e9;
    *found = view->Found();
    return seconds;
}

// Times a peer from before its process starts until it has exited, so process start-up is part of
// the peer's figure. *output is replaced on each call, so after Median3 it holds the last run's
// text.
double ProcessSeconds(const QString& program, const QStringList& arguments, QByteArray* output)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    // The exit code is not looked at: fping, for one, exits with a nonzero code when some hosts do
    // not answer, which is the normal case here.
    process.waitForFinished(10 * 60 * 1000);
    const double seconds = timer.nsecsElapsed() / 1e9;
    *output = process.readAllStandardOutput();
    return seconds;
}

// The three measurements run one after the other, and the middle one of the sorted values is
// returned. Times of 4.1, 3.2 and 3.9 s give 3.9, so a single slow run does not move the result.
double Median3(const std::function<double()>& measure)
{
    std::vector<double> values{measure(), measure(), measure()};
    std::sort(values.begin(), values.end());
    return values[1];
}

// Median of 3 runs of nmap with `arguments`, its grepable output in `output`.
double NmapSeconds(QStringList arguments, QByteArray* output)
{
    // These options are common to the nmap benchmarks: no name lookups, the fastest timing
    // template, and grepable output on stdout, which NmapOpen parses. The list is a by-value copy,
    // so the caller's arguments stay as they were.
    arguments << QStringLiteral("-n") << QStringLiteral("-T5") << QStringLiteral("-oG") << QStringLiteral("-");
    return Median3([&] { return ProcessSeconds(QStringLiteral("nmap"), arguments, output); });
}

// "address:port" of every open port in nmap's grepable output.
QSet<QString> NmapOpen(const QByteArray& output)
{
    QSet<QString> open;
    // A host takes several lines in this output, and just the one with a "Ports:" part matches;
    // "Status: Up" lines and the "#" lines are skipped. The first group is the address, the second
    // the port list.
    const QRegularExpression host(QStringLiteral("^Host: (\\S+) .*Ports: (.*)$"));
    // The slashes on both sides make the state exact: "22/open/tcp" matches, while
    // "53/open|filtered/udp" and "80/closed/tcp" do not.
    const QRegularExpression port(QStringLiteral("(\\d+)/open/"));
    for (const QString& line : QString::fromUtf8(output).split(u'\n')) {
        const QRegularExpressionMatch match = host.match(line);
        if (!match.hasMatch()) {
            continue;
        }
        auto ports = port.globalMatch(match.captured(2));
        while (ports.hasNext()) {
            open.insert(match.captured(1) + u':' + ports.next().captured(1));
        }
    }
    return open;
}

// Prints the ratio of our time to the peer's, so below 1 means the scanner was faster: 2.0 s
// against 2.5 s gives 0.80. The ratio goes to stdout, the times behind it and a mismatch to
// stderr. A mismatch does not change the exit code.
void Report(const char* key, double scan, double peer, const QSet<QString>& found, const QSet<QString>& expected,
            const char* peerName)
{
    std::printf("bench %s = %.2f (goal 1.0)\n", key, scan / peer);
    // Flushed at once because stdout is buffered when it goes to a pipe, and the line would
    // otherwise appear after the stderr details that follow.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: scan %.2f s, %s %.2f s, %lld found\n", key, scan, peerName, peer,
                 static_cast<long long>(found.size()));
    if (found != expected) {
        // subtract() changes the set it is called on, hence the copies. With ours {a, b} and the
        // peer's {b, c}, extra is {a} and missing is {c}.
        const QSet<QString> extra = QSet<QString>(found).subtract(expected);
        const QSet<QString> missing = QSet<QString>(expected).subtract(found);
        std::fprintf(stderr, "%s: results differ from %s: only ours %s; only %s's %s\n", key, peerName,
                     qPrintable(QStringList(extra.cbegin(), extra.cend()).join(u' ')), peerName,
                     qPrintable(QStringList(missing.cbegin(), missing.cend()).join(u' ')));
    }
}

// A loopback port nobody uses right now.
quint16 FreePort(bool udp)
{
    // Binding to port 0 lets the system choose a free port. The socket closes on return, so the
    // peer process that is given the number can bind it. UDP and TCP ports are separate, so the
    // socket type must match the peer's.
    if (udp) {
        QUdpSocket socket;
        socket.bind(QHostAddress::LocalHost, 0);
        return socket.localPort();
    }
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Peers of one benchmark, stopped when it ends.
class TPeers final {
public:
    // Processes are killed and waited for before the members are destroyed, so no peer is still
    // running when the temporary folder with its payload is removed.
    ~TPeers()
    {
        for (auto& process : m_processes) {
            process->kill();
            process->waitForFinished(5000);
        }
        for (const int fd : m_sockets) {
            ::close(fd);
        }
    }
    // Listens on bind:port with a long queue and never accepts: a silent
    // open port whatever the scanner's pace.
    quint16 Silent(const char* bind)
    {
        // Close-on-exec keeps the socket out of socat, nmap and other child processes; a child
        // that inherited it would hold the port open after the destructor closed it here.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed address leaves the port at 0, so bind picks a free one. getsockname then
        // fills in the number chosen, in network byte order, and the return value is converted
        // back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        ::inet_pton(AF_INET, bind, &address.sin_addr);
        socklen_t length = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, 4096);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_sockets.push_back(fd);
        return ntohs(address.sin_port);
    }
    // Starts a peer and keeps it until the destructor. Its output goes to the null device, so it
    // neither mixes with the bench lines nor gathers in this process.
    void Start(const QString& program, const QStringList& arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(program, arguments);
        process->waitForStarted(5000);
        m_processes.push_back(std::move(process));
        QThread::msleep(300); // until it listens
    }
    // Writes a file that a peer can read and returns its path. The content is flushed when the
    // local QFile is destroyed on return. The name is fixed, so a second call on the same object
    // overwrites the first file.
    QString File(const QByteArray& content)
    {
        QFile file(m_folder.filePath(QStringLiteral("payload")));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return file.fileName();
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
    std::vector<int> m_sockets;
    // The folder and its contents are deleted with this object, so a path from File() is valid
    // just as long as the TPeers lives.
    QTemporaryDir m_folder;
};

// The full-range settings shared by the TCP and the UDP benchmark, which differ in the protocol
// alone.
TPortScanSettings AllPorts(TPortScanProtocol protocol)
{
    TPortScanSettings settings;
    settings.addresses = {QStringLiteral("127.0.0.1")};
    // The counter is an int on purpose: a quint16 would wrap from 65535 to 0 and the loop would
    // never end.
    for (int port = 1; port <= 65535; ++port) {
        settings.ports.append(static_cast<quint16>(port));
    }
    settings.threadLimit = 255;
    settings.protocol = protocol;
    settings.ping = false;
    return settings;
}

void BenchTcpAllPorts()
{
    TPeers peers;
    peers.Silent("127.0.0.1");
    // fork makes socat go on listening after the first connection, which the repeated scans by
    // both sides need. Each connection runs "echo hello" and gets its line as the greeting.
    peers.Start(QStringLiteral("socat"), {QStringLiteral("TCP4-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork")
                                              .arg(FreePort(false)),
                                          QStringLiteral("SYSTEM:echo hello")});
    const TPortScanSettings settings = AllPorts(TPortScanProtocol::TCP);
    QSet<QString> found;
    QByteArray output;
    // The three scans finish before the first nmap run starts, so the two never compete for the
    // machine. The peers, declared first, stay up through both.
    const double scan = Median3([&] { return ScanSeconds(settings, &found); });
    const double nmap =
        NmapSeconds({QStringLiteral("-sT"), QStringLiteral("-p-"), QStringLiteral("127.0.0.1")}, &output);
    Report("scan_65535_vs_nmap_ratio", scan, nmap, found, NmapOpen(output), "nmap");
}

void BenchTcpHosts()
{
    TPeers peers;
    // Bound to every local address, this one socket is an open port on all 254 hosts, so at least
    // 254 entries are expected. At one connection per host and run, three scans and three nmap
    // runs queue 254 * 6 = 1524 connections, within the 4096 that Silent asks for.
    const quint16 listener = peers.Silent("0.0.0.0");
    TPortScanSettings settings;
    for (int host = 1; host <= 254; ++host) {
        settings.addresses.append(QStringLiteral("127.0.0.%1").arg(host));
    }
    for (int port = 1; port <= 1024; ++port) {
        settings.ports.append(static_cast<quint16>(port));
    }
    // With the listener's port, 1025 ports on 254 hosts make 260,350 probes per run. nmap gets the
    // same list as "1-1024,N".
    settings.ports.append(listener);
    settings.threadLimit = 255;
    settings.ping = false;
    QSet<QString> found;
    QByteArray output;
    const double scan = Median3([&] { return ScanSeconds(settings, &found); });
    // -Pn makes nmap skip its host discovery, the counterpart of ping = false, so both sides probe
    // the ports straight away.
    const double nmap = NmapSeconds({QStringLiteral("-sT"), QStringLiteral("-Pn"), QStringLiteral("-p"),
                                     QStringLiteral("1-1024,%1").arg(listener), QStringLiteral("127.0.0.1-254")},
                                    &output);
    Report("scan_254_hosts_vs_nmap_ratio", scan, nmap, found, NmapOpen(output), "nmap");
}

void BenchUdpAllPorts()
{
    TPeers peers;
    // The number is fixed before the responder starts because it is passed to it as an argument.
    const quint16 port = FreePort(true);
    peers.Start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(LARKSPAN_PEERS_DIR "/udp-responder.py"),
                                                     QStringLiteral("127.0.0.1"), QString::number(port),
                                                     peers.File("hello\n")});
    const TPortScanSettings settings = AllPorts(TPortScanProtocol::UDP);
    QSet<QString> found;
    QByteArray output;
    const double scan = Median3([&] { return ScanSeconds(settings, &found); });
    const double nmap =
        NmapSeconds({QStringLiteral("-sU"), QStringLiteral("-p-"), QStringLiteral("127.0.0.1")}, &output);
    // nmap counts a port that answered as open; silent ones are open|filtered.
    Report("udp_scan_65535_vs_nmap_ratio", scan, nmap, found, NmapOpen(output), "nmap");
}

// Inside the namespace that tests/peers/ping-namespace makes.
void BenchDiscoveryInside()
{
    // The variable's text is the reason why no namespace could be made. It is printed, and no
    // bench line appears for this key.
    if (qEnvironmentVariableIsSet("PING_NAMESPACE_MISSING")) {
        std::fprintf(stderr, "discovery_254_vs_fping_ratio skipped: %s\n",
                     qPrintable(qEnvironmentVariable("PING_NAMESPACE_MISSING")));
        return;
    }
    TPortScanSettings settings;
    for (int host = 1; host <= 254; ++host) {
        settings.addresses.append(QStringLiteral("127.0.0.%1").arg(host));
    }
    settings.threadLimit = 255;
    settings.ping = true;
    // The port list stays empty: hosts are what is looked for, and the rows come back as discovery
    // rows.
    settings.discovery = true;
    settings.pingTimeout = 100;
    QSet<QString> found;
    QByteArray output;
    const double scan = Median3([&] { return ScanSeconds(settings, &found); });
    const double fping = Median3([&] {
        // The options match the scanner's settings: one probe per host without retries and a 100
        // ms timeout. Probes are sent 1 ms apart, so 254 hosts take about 254 ms to send and up to
        // 100 ms more to wait for the last.
        return ProcessSeconds(QStringLiteral("fping"),
                              {QStringLiteral("-a"), QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("0"),
                               QStringLiteral("-t"), QStringLiteral("100"), QStringLiteral("-i"), QStringLiteral("1"),
                               QStringLiteral("-g"), QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.254")},
                              &output);
    });
    QSet<QString> alive;
    for (const QString& line : QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts)) {
        alive.insert(line.trimmed());
    }
    Report("discovery_254_vs_fping_ratio", scan, fping, found, alive, "fping");
}

// Inside the lab namespace that tests/peers/ping-namespace makes.
void BenchHostsFoundInside()
{
    if (qEnvironmentVariableIsSet("PING_NAMESPACE_MISSING")) {
        std::fprintf(stderr, "scan_20_hosts_ping_on_found_ratio skipped: %s\n",
                     qPrintable(qEnvironmentVariable("PING_NAMESPACE_MISSING")));
        return;
    }
    TPeers peers;
    const quint16 listener = peers.Silent("0.0.0.0");
    TPortScanSettings settings; // the tab's defaults
    QStringList hosts;
    for (int host = 10; host <= 29; ++host) {
        hosts.append(QStringLiteral("127.0.0.%1").arg(host));
    }
    // The same list is given to fping and to the scanner, so both counts cover the same 20 hosts.
    settings.addresses = hosts;
    for (int port = 1; port <= 1024; ++port) {
        settings.ports.append(static_cast<quint16>(port));
    }
    // The listener's port is open on all the addresses, so a host that gets past the ping step has
    // at least one open port to be found by.
    settings.ports << 3389 << 8000 << listener;
    std::vector<double> ratios;
    QSet<QString> alive;
    QSet<QString> hostsFound;
    // fping and the scanner take turns within a run, so a change in the machine's load affects
    // both. The sets are cleared each time and describe the last run when the loop ends.
    for (int run = 0; run < 5; ++run) {
        QByteArray output;
        ProcessSeconds(QStringLiteral("fping"),
                       QStringList{QStringLiteral("-a"), QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("0"),
                                   QStringLiteral("-t"), QStringLiteral("100")}
                           + hosts,
                       &output);
        alive.clear();
        // Without SkipEmptyParts, the newline at the end would add an empty entry and 15 living
        // hosts would count as 16.
        for (const QString& line : QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts)) {
            alive.insert(line.trimmed());
        }
        QSet<QString> found;
        ScanSeconds(settings, &found);
        hostsFound.clear();
        for (const QString& entry : std::as_const(found)) {
            hostsFound.insert(entry.section(u':', 0, 0));
        }
        // 14 hosts found where fping sees 15 give 0.93, and here higher is better. When fping sees
        // none the ratio is 0, which avoids a division by zero.
        ratios.push_back(alive.isEmpty() ? 0.0 : double(hostsFound.size()) / double(alive.size()));
    }
    std::sort(ratios.begin(), ratios.end());
    // Index 2 is the middle of the five sorted ratios; it must change together with the number of
    // runs.
    std::printf("bench scan_20_hosts_ping_on_found_ratio = %.2f (goal 1.0)\n", ratios[2]);
    std::fflush(stdout);
    if (hostsFound != alive) {
        const QSet<QString> missing = QSet<QString>(alive).subtract(hostsFound);
        std::fprintf(stderr, "scan_20_hosts_ping_on_found_ratio: last run missed %s\n",
                     qPrintable(QStringList(missing.cbegin(), missing.cend()).join(u' ')));
    }
}

// Runs this same program again through the ping-namespace script, with `key` telling the inner
// process which benchmark to run. Its stderr passes straight through, while its stdout is
// collected and printed once it has finished.
void BenchInNamespace(const QString& self, const QString& mode, const QString& key)
{
    QProcess inside;
    inside.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    inside.start(QStringLiteral(LARKSPAN_PEERS_DIR "/ping-namespace"), {mode, self, key});
    inside.waitForFinished(10 * 60 * 1000);
    std::fputs(inside.readAllStandardOutput().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList keys = app.arguments().mid(1);
    // The inner keys are handled before everything else: the process inside the namespace runs its
    // one benchmark and leaves, without the tool check and without opening a namespace again.
    if (keys.contains(QStringLiteral("--discovery-inside"))) {
        BenchDiscoveryInside();
        return 0;
    }
    if (keys.contains(QStringLiteral("--hosts-found-inside"))) {
        BenchHostsFoundInside();
        return 0;
    }
    const auto wanted = [&keys](const char* key) {
        return keys.isEmpty() || keys.contains(QString::fromLatin1(key));
    };
    // All three tools are required whichever keys are given, so a missing one stops the program
    // before a long measurement begins.
    for (const char* tool : {"nmap", "fping", "socat"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(stderr, "bench_port_scan: %s is missing (scripts/install-deps installs it)\n", tool);
            return 1;
        }
    }
    if (wanted("scan_65535_vs_nmap_ratio")) {
        BenchTcpAllPorts();
    }
    if (wanted("scan_254_hosts_vs_nmap_ratio")) {
        BenchTcpHosts();
    }
    if (wanted("udp_scan_65535_vs_nmap_ratio")) {
        BenchUdpAllPorts();
    }
    if (wanted("discovery_254_vs_fping_ratio")) {
        BenchInNamespace(QCoreApplication::applicationFilePath(), QStringLiteral("halfdrop"),
                         QStringLiteral("--discovery-inside"));
    }
    if (wanted("scan_20_hosts_ping_on_found_ratio")) {
        BenchInNamespace(QCoreApplication::applicationFilePath(), QStringLiteral("lab"),
                         QStringLiteral("--hosts-found-inside"));
    }
    return 0;
}
