// The HTTP tool's client against curl, both fetching from the same local nginx
// in the same run: a 1 GB download kept in memory by both (the client's
// response stream, curl's file on a tmpfs; throughput ratio and the memory it
// takes beyond the body), and 1,000 small GETs in a row. Each ratio is the
// median of alternating runs. Before those, a gzip bomb from the echo peer
// under a 64 MB response limit: the peak memory it costs.
#include "HttpPeers.h"

#include "http/HeaderLines.h"
#include "http/HttpClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Larkspan;

namespace {

// 1,073,741,824 bytes. The 64-bit type matters because sums with this size, such as the peak over
// the body, go past the range of an int.
constexpr qint64 kLargeSize = 1024LL * 1024 * 1024;
constexpr int kSmallGets = 1000;
// Both run counts are odd, so Median returns a real middle value.
constexpr int kRuns = 3;
constexpr int kDownloadRuns = 5;
constexpr int kBombLimitMB = 64;

// Times `work` and folds its result into `ok`, which stays false once a call has failed.
double Seconds(const std::function<bool()>& work, bool& ok)
{
    QElapsedTimer timer;
    timer.start();
    // work() stands first so that it runs even when ok is already false; the other way round, &&
    // would skip it and the time would be that of nothing.
    ok = work() && ok;
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// Takes a copy, so the caller's order is kept. The list must not be empty. Five values give index
// 2, three give index 1.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Resident set size now and at its peak, in bytes.
qint64 StatusBytes(const char* field)
{
    // `field` is the line's start including the colon. For "VmRSS:   123456 kB" the rest is
    // trimmed, cut at the space and multiplied by 1024, giving 126,418,944 bytes. An unreadable
    // file or an absent field gives -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(static_cast<qsizetype>(qstrlen(field))).trimmed().split(' ').first().toLongLong() * 1024;
        }
    }
    return -1;
}

// True when curl exited by itself with code 0 within ten minutes. The wait comes first because the
// exit status means something only after the process has ended.
bool Curl(const QStringList& arguments)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"), arguments);
    return curl.waitForFinished(600000) && curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0;
}

// One GET with default settings, the body going into `response`. The client comes from the caller,
// so a series of requests can share one. The spaces around 200 keep it from matching part of a
// longer number.
bool EngineGet(THttpClient& client, const QString& url, QByteArray& response)
{
    const QList<QByteArray> headers = HeaderLines::SendList({}, {});
    const THttpExchange exchange = client.Perform(TWorkType::Get, url.toLatin1(), headers, {}, {}, response);
    return exchange.Ok && exchange.StatusLine.contains(" 200 ");
}

bool Wanted(const QStringList& wanted, const char* key)
{
    return wanted.isEmpty() || wanted.contains(QString::fromLatin1(key));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList wanted = QCoreApplication::arguments().mid(1);
    // Both download figures come from the same runs, so asking for either one does the whole
    // download part; the prints below pick which to show.
    const bool download = Wanted(wanted, "http_download_vs_curl_ratio") || Wanted(wanted, "http_download_peak_mb_over_body");
    const bool gets = Wanted(wanted, "http_1000_gets_vs_curl_ratio");
    const bool bomb = Wanted(wanted, "http_gzip_bomb_peak_mb");
    // Keys that name none of these figures end the program successfully before a server is
    // started.
    if (!download && !gets && !bomb) {
        return 0;
    }
    bool ok = true;
    // First: the peak only counts from the process start.
    if (bomb) {
        LarkspanTest::TEchoPeer echo;
        if (const QString failed = echo.Start(); !failed.isEmpty()) {
            std::fprintf(stderr, "bench_http: %s\n", qPrintable(failed));
            return 1;
        }
        THttpClient client;
        THttpClientSettings settings;
        settings.MaxResponseMB = kBombLimitMB;
        // Memory already in use is taken as the baseline, so the figure is what the request adds
        // at its peak.
        const qint64 before = StatusBytes("VmRSS:");
        QByteArray response;
        const THttpExchange exchange = client.Perform(TWorkType::Get, echo.Url(QStringLiteral("/gzip-bomb")).toLatin1(),
                                                      HeaderLines::SendList({}, {}), {}, settings, response);
        const double peakMB = static_cast<double>(StatusBytes("VmHWM:") - before) / (1024.0 * 1024.0);
        // Success here means being refused: the client must stop with the size error. A response
        // that came through whole, or another error, counts as a failure.
        ok = exchange.Error.startsWith(QStringLiteral("Response larger than")) && ok;
        std::printf("bench http_gzip_bomb_peak_mb = %.1f MB (goal %d)\n", std::max(0.0, peakMB), kBombLimitMB + 32);
        std::fflush(stdout);
    }
    if (!download && !gets) {
        // With the bomb alone requested, nginx is never started.
        return ok ? 0 : 1;
    }
    LarkspanTest::TNginxPeer nginx;
    const QString started = nginx.Start({{"small.txt", QByteArray(512, 's')}});
    if (!started.isEmpty()) {
        std::fprintf(stderr, "bench_http: %s\n", qPrintable(started));
        return 1;
    }
    if (download) {
        if (!nginx.AddFile(QStringLiteral("large.bin"), kLargeSize)) {
            std::fprintf(stderr, "bench_http: cannot write the 1 GB file\n");
            return 1;
        }
        const QString url = nginx.Url(QStringLiteral("/large.bin"));
        std::vector<double> ratios;
        double peakOverBody = 0;
        // curl keeps the body in memory too: a file on a tmpfs.
        const QString kept = QStringLiteral("/dev/shm/bench_http_%1.bin").arg(QCoreApplication::applicationPid());
        for (int run = 0; run < kDownloadRuns; ++run) {
            const double curlSeconds =
                Seconds([&] { return Curl({QStringLiteral("-s"), QStringLiteral("-o"), kept, url}); }, ok);
            // The copy is removed before the client runs, so a 1 GB file on the tmpfs does not
            // take up memory during the other side's turn.
            QFile::remove(kept);
            THttpClient client;
            const qint64 before = StatusBytes("VmRSS:");
            qint64 peak = 0;
            const double engineSeconds = Seconds(
                [&] {
                    QByteArray response;
                    // The size is compared as well as the status, so a download that was cut short
                    // fails the run instead of counting as a fast one.
                    const bool got = EngineGet(client, url, response) && response.size() == kLargeSize;
                    peak = StatusBytes("VmHWM:");
                    return got;
                },
                ok);
            // Curl's time over ours equals our throughput over curl's, so higher is better: 0.9 s
            // against 1.0 s gives 0.9. The small GETs below use the opposite ratio.
            ratios.push_back(curlSeconds / engineSeconds);
            // The peak counts from the process start; the first run sets it.
            if (run == 0) {
                // With 40 MB in use before and a peak of 1084 MB, the 1024 MB body leaves 20 MB. A
                // bomb run earlier in the process does not disturb this as long as its peak stays
                // below that of the download.
                peakOverBody = static_cast<double>(peak - before - kLargeSize) / (1024.0 * 1024.0);
            }
        }
        if (Wanted(wanted, "http_download_vs_curl_ratio")) {
            std::printf("bench http_download_vs_curl_ratio = %.3f ratio (goal 0.9)\n", Median(ratios));
        }
        if (Wanted(wanted, "http_download_peak_mb_over_body")) {
            std::printf("bench http_download_peak_mb_over_body = %.1f MB (goal 64)\n", std::max(0.0, peakOverBody));
        }
        std::fflush(stdout);
        // Frees the 1 GB before the small GETs start.
        QFile::remove(nginx.Root() + QStringLiteral("/large.bin"));
    }
    if (gets) {
        const QString url = nginx.Url(QStringLiteral("/small.txt"));
        QTemporaryDir dir;
        QFile config(dir.filePath(QStringLiteral("urls.conf")));
        if (!config.open(QIODevice::WriteOnly)) {
            return 1;
        }
        // One config file with 1,000 URLs lets a single curl process fetch them in a row, so its
        // start-up is paid once, not per request. Each url has its own output line, which keeps
        // the bodies off stdout.
        for (int i = 0; i < kSmallGets; ++i) {
            config.write(("url = \"" + url + "\"\noutput = \"/dev/null\"\n").toLatin1());
        }
        // Closing flushes the buffer; curl would otherwise read a config without its last entries.
        config.close();
        std::vector<double> ratios;
        for (int run = 0; run < kRuns; ++run) {
            const double curlSeconds =
                Seconds([&] { return Curl({QStringLiteral("-s"), QStringLiteral("-K"), config.fileName()}); }, ok);
            // One client serves the 1,000 requests of a run, as one curl process does, and the
            // next run starts with a new one.
            THttpClient client;
            const double engineSeconds = Seconds(
                [&] {
                    for (int i = 0; i < kSmallGets; ++i) {
                        QByteArray response;
                        // The first bad answer ends the series. 512 is the size of small.txt as
                        // written at nginx's start, and the two must change together.
                        if (!EngineGet(client, url, response) || response.size() != 512) {
                            return false;
                        }
                    }
                    return true;
                },
                ok);
            // Our time over curl's, so lower is better: 0.24 s against 0.20 s gives 1.2.
            ratios.push_back(engineSeconds / curlSeconds);
        }
        std::printf("bench http_1000_gets_vs_curl_ratio = %.3f ratio (goal 1.2)\n", Median(ratios));
        std::fflush(stdout);
    }
    // The figures are printed even when a transfer failed; the exit code is what tells a caller
    // not to rely on them.
    if (!ok) {
        std::fprintf(stderr, "bench_http: a transfer failed\n");
        return 1;
    }
    return 0;
}
