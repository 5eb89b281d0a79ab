#pragma once

// What the socket benchmarks share: prompts nobody answers, a window shown
// and an event loop whose longest gap tells how responsive it stayed.

#include "shell/Prompts.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>

namespace Larkspan::Bench {

// Prompts nobody answers: the benchmarks ask nothing.
class TSilentPrompts final : public IPrompts {
public:
    void Error(const QString&) override {}
    TPromptAnswer Warning(const QString&, TPromptButtons) override { return TPromptAnswer::Cancel; }
    TPromptAnswer Information(const QString&, TPromptButtons) override { return TPromptAnswer::Cancel; }
    TPromptAnswer Question(const QString&, TPromptButtons) override { return TPromptAnswer::Cancel; }
    std::optional<QString> Input(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> OpenFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> SaveFile(const QString&, const QString&, const QString&) override { return {}; }
    bool EditText(QStringList&, bool) override { return false; }
};

// Runs the event loop until `done`, with a 10 ms timer whose longest gap
// tells how responsive the window stayed. Returns that gap in ms.
inline double RunUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QElapsedTimer sinceTick;
    sinceTick.start();
    double longestGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        longestGap = std::max(longestGap, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
        if (done()) {
            loop.quit();
        }
    });
    ticker.start(10);
    loop.exec();
    return longestGap;
}

// Shows `widget` at the size given and waits until it is on screen.
inline bool ShowWidget(QWidget& widget, int width, int height)
{
    widget.resize(width, height);
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget)) {
        std::fprintf(stderr, "%s was not shown\n", widget.metaObject()->className());
        return false;
    }
    return true;
}

// Whether a benchmark runs: all run without keys, else those whose key is named.
// The median of a few measurements.
inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Starts the process's peak resident memory over from what it holds now.
inline void ResetPeakRss()
{
    if (FILE* file = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", file);
        std::fclose(file);
    }
}

// The process's peak resident memory (VmHWM) in megabytes.
inline double PeakRssMb()
{
    double kb = 0;
    if (FILE* file = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, file) != nullptr) {
            if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) {
                break;
            }
        }
        std::fclose(file);
    }
    return kb / 1024.0;
}

// A socat listening on a port the system picks, with `address` as its other
// end; its port comes from its own report of the listening address, in a log
// file (a pipe nobody reads would fill up with a forking socat's notices and
// stop it). `socatOptions` go before the addresses (e.g. "-u", "-b", "N").
struct TSocat {
    QProcess process;
    QTemporaryDir folder;
    quint16 port = 0;
    QString listen = QStringLiteral("TCP4-LISTEN"); // or "UDP4-LISTEN"

    bool Start(const QStringList& listenOptions, const QString& address, const QStringList& socatOptions = {})
    {
        const QString log = folder.filePath(QStringLiteral("socat.log"));
        QStringList options = listenOptions;
        options.prepend(listen + QStringLiteral(":0,reuseaddr,bind=127.0.0.1"));
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(QStringLiteral("/usr/bin/socat"), QStringList{QStringLiteral("-d"), QStringLiteral("-d"),
                                                                    QStringLiteral("-lf"), log}
                                                            + socatOptions + QStringList{options.join(u','), address});
        if (!process.waitForStarted(5000)) {
            return false;
        }
        // "... N listening on AF=2 127.0.0.1:PORT"
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            QFile file(log);
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray said = file.readAll();
                const qsizetype at = said.indexOf("listening on");
                const qsizetype end = at >= 0 ? said.indexOf('\n', at) : -1;
                if (end > at) {
                    const QByteArray line = said.mid(at, end - at);
                    port = static_cast<quint16>(line.mid(line.lastIndexOf(':') + 1).trimmed().toUInt());
                    return port != 0;
                }
            }
            QThread::msleep(10);
        }
        return false;
    }
    ~TSocat()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

inline bool Wanted(const QStringList& keys, std::initializer_list<const char*> own)
{
    if (keys.isEmpty()) {
        return true;
    }
    return std::any_of(own.begin(), own.end(), [&keys](const char* key) { return keys.contains(QLatin1String(key)); });
}

} // namespace Larkspan::Bench
