#pragma once

// What the socket benchmarks share: prompts nobody answers, a window shown
// and an event loop whose longest gap tells how responsive it stayed.

#include "shell/Prompts.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTest>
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

inline bool Wanted(const QStringList& keys, std::initializer_list<const char*> own)
{
    if (keys.isEmpty()) {
        return true;
    }
    return std::any_of(own.begin(), own.end(), [&keys](const char* key) { return keys.contains(QLatin1String(key)); });
}

} // namespace Larkspan::Bench
