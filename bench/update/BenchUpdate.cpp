// The update check and the installer download against curl in the same run:
// - update_check_vs_curl_ratio: median full check (new TLS connection, POST,
//   parse) against the local update service, divided by curl's own time for
//   posting the same body (curl's -w time_total, so its start-up is not counted);
// - update_download_vs_curl_ratio: speed of downloading a 1 GB installer from a
//   local nginx over TLS, divided by curl -o's speed;
// - update_download_peak_mb: how much the peak resident memory grows meanwhile.
#include "Tamb/APIUpdate/StandardVersionChecker.h"
#include "Tamb/APIUpdate/UpdateRequest.h"
#include "Tamb/Internet/DownloadFile.h"

#include "TestEnvironment.h"
#include "UpdatePeers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using LarkspanTest::TestCertificates;

double Seconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// curl's own measure of the whole transfer, in seconds; negative on failure.
double CurlSeconds(const QStringList& arguments)
{
    QProcess curl;
    curl.start(QStringLiteral("/usr/bin/curl"),
               QStringList{QStringLiteral("-s"), QStringLiteral("--fail"), QStringLiteral("--cacert"),
                           TestCertificates().CaFile, QStringLiteral("-w"), QStringLiteral("%{time_total}")}
                   + arguments);
    if (!curl.waitForFinished(600000) || curl.exitCode() != 0) {
        return -1;
    }
    return QString::fromLatin1(curl.readAllStandardOutput()).trimmed().toDouble();
}

// Peak resident memory in kB (VmHWM); writing 5 to clear_refs starts it anew.
long PeakKb(bool reset)
{
    if (reset) {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly)) {
            clear.write("5");
        }
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QString key = QStringLiteral("VmHWM:");
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key.toLatin1())) {
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
        }
    }
    return 0;
}

bool Wanted(const QStringList& keys, const char* key)
{
    return keys.isEmpty() || keys.contains(QString::fromLatin1(key));
}

void BenchCheck()
{
    LarkspanTest::TUpdateService service;
    if (!service.Started()) {
        std::fputs("bench_update: the update service did not start\n", stderr);
        return;
    }
    const QByteArray reply = R"({"result":true,"version":"1.5.0.1","updateurl":"https://127.0.0.1/installer.exe"})";
    const QString endpoint = service.ReplyUrl(reply);
    Tamb::THttpsOptions options;
    options.CaFile = TestCertificates().CaFile;
    const QByteArray body = Tamb::UpdateRequestBody(QStringLiteral("larkspan"), Tamb::TVersion::Create(1, 5, 0, 0), {});
    constexpr int kRounds = 21;
    std::vector<double> ours;
    std::vector<double> curl;
    for (int i = 0; i < kRounds; ++i) {
        // A new checker each time: a new TLS connection, as at every check.
        Tamb::TStandardVersionChecker checker(QStringLiteral("larkspan"), Tamb::TVersion::Create(1, 5, 0, 0), endpoint,
                                              options);
        ours.push_back(Seconds([&] { checker.Load(); }));
        curl.push_back(CurlSeconds({QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-X"),
                                    QStringLiteral("POST"), QStringLiteral("-H"),
                                    QStringLiteral("Content-Type: application/json"), QStringLiteral("--data-binary"),
                                    QString::fromLatin1(body), endpoint}));
    }
    const double curlMedian = Median(curl);
    std::printf("bench update_check_vs_curl_ratio = %.3f ratio (goal <= 1.2)\n",
                curlMedian > 0 ? Median(ours) / curlMedian : 0.0);
    std::fflush(stdout);
}

void BenchDownload(const QStringList& keys)
{
    QTemporaryDir root;
    // Downloads land in memory where there is a memory file system, so the
    // disk's write-back does not decide the figures.
    QTemporaryDir target((QFileInfo::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm")
                                                                           : QDir::tempPath())
                         + QStringLiteral("/larkspan-bench-XXXXXX"));
    constexpr qint64 kSize = 1024LL * 1024 * 1024;
    QFile installer(root.filePath(QStringLiteral("installer.exe")));
    // Sparse: nginx reads it from the page cache, so the disk does not decide.
    if (!installer.open(QIODevice::WriteOnly) || !installer.resize(kSize)) {
        std::fputs("bench_update: could not make the 1 GB installer\n", stderr);
        return;
    }
    installer.close();
    LarkspanTest::TNginxServer nginx(root.path(), TestCertificates().ServerCert, TestCertificates().ServerKey);
    if (!nginx.Started()) {
        std::fputs("bench_update: nginx did not start\n", stderr);
        return;
    }
    const QString url = nginx.Url(QStringLiteral("/installer.exe"));
    const QString oursPath = target.filePath(QStringLiteral("ours"));
    const QString curlPath = target.filePath(QStringLiteral("curl"));
    Tamb::THttpsOptions options;
    options.CaFile = TestCertificates().CaFile;

    const auto runOurs = [&](std::vector<double>& times, long& growthKb) {
        QFile::remove(oursPath);
        const long before = PeakKb(true);
        Tamb::THTTPDownloadWorkGroup progress;
        progress.P = [](bool&, qint64, qint64) {};
        bool downloaded = false;
        times.push_back(Seconds([&] { downloaded = Tamb::DownloadFile(url, oursPath, &progress, options); }));
        growthKb = std::max(growthKb, PeakKb(false) - before);
        QFile::remove(oursPath);
        return downloaded;
    };
    const auto runCurl = [&](std::vector<double>& times) {
        times.push_back(CurlSeconds({QStringLiteral("-o"), curlPath, url}));
        QFile::remove(curlPath);
    };

    // One round of each to warm the caches, then alternating order so that
    // neither always runs on the other's leftovers.
    std::vector<double> ours;
    std::vector<double> curl;
    std::vector<double> warmUp;
    long growthKb = 0;
    runCurl(warmUp);
    if (!runOurs(warmUp, growthKb)) {
        std::fputs("bench_update: the download failed\n", stderr);
        return;
    }
    for (int i = 0; i < 5; ++i) {
        if (i % 2 == 0) {
            runOurs(ours, growthKb);
            runCurl(curl);
        } else {
            runCurl(curl);
            runOurs(ours, growthKb);
        }
    }
    if (Wanted(keys, "update_download_vs_curl_ratio")) {
        const double oursMedian = Median(ours);
        std::printf("bench update_download_vs_curl_ratio = %.3f ratio (goal >= 0.9)\n",
                    oursMedian > 0 ? Median(curl) / oursMedian : 0.0);
    }
    if (Wanted(keys, "update_download_peak_mb")) {
        std::printf("bench update_download_peak_mb = %.1f MB (goal <= 16)\n", growthKb / 1024.0);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    LarkspanTest::IsolateEnvironment();
    QCoreApplication app(argc, argv);
    QStringList keys = QCoreApplication::arguments().mid(1);
    const QStringList own = {QStringLiteral("update_check_vs_curl_ratio"), QStringLiteral("update_download_vs_curl_ratio"),
                             QStringLiteral("update_download_peak_mb")};
    if (!keys.isEmpty() && std::none_of(keys.begin(), keys.end(), [&](const QString& k) { return own.contains(k); })) {
        return 0;
    }
    if (TestCertificates().CaFile.isEmpty()) {
        std::fputs("bench_update: openssl could not make the test certificates\n", stderr);
        return 1;
    }
    if (Wanted(keys, "update_check_vs_curl_ratio")) {
        BenchCheck();
    }
    if (Wanted(keys, "update_download_vs_curl_ratio") || Wanted(keys, "update_download_peak_mb")) {
        BenchDownload(keys);
    }
    return 0;
}
