#pragma once

// A socket tool's tab shown in a window of its own, with the shell services
// it needs answering nothing.

#include "BenchSupport.h"

#include "shell/Shell.h"
#include "shell/StopAll.h"
#include "sockets/RequestList.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <vector>

namespace Larkspan::Bench {

class TNoBusyWindow final : public IBusyWindow {
public:
    void Open(const QString&, const QString&, double, bool) override {}
    void Update(const QString&, double) override {}
    bool Cancelled() const override { return false; }
    void Close() override {}
};

// The shell services the tab needs; nothing is asked or kept.
class TBenchShell final : public IShell {
public:
    void SetStatus(const QString&) override {}
    void AddLog(const QString& text, TLogLevel) override { std::fprintf(stderr, "log: %s\n", qPrintable(text)); }
    void ChangesMade() override {}
    bool OpenTextEditor(QStringList&, bool) override { return false; }
    IPrompts& Prompts() override { return m_prompts; }
    IBusyWindow& PleaseWait() override { return m_busy; }
    void WaitForAction(const QString&, const QString&, const std::function<void(bool&)>&,
                       const std::function<void()>& finalise) override
    {
        finalise();
    }
    bool DarkThemeActive() const override { return false; }

protected:
    void AddRelease(std::function<void()> release) override { m_releases.push_back(std::move(release)); }

private:
    TSilentPrompts m_prompts;
    TNoBusyWindow m_busy;
    std::vector<std::function<void()>> m_releases;
};

// A socket tool's tab in a window of its own, settings column beside it.
template <typename TTab>
struct TTabWindow {
    TBenchShell shell;
    TStopAll stopAll;
    TRequestList packets{TRequestList::TRowKind::WithHost};
    QWidget window;
    QWidget* column = nullptr;
    TTab* tab = nullptr;

    TTabWindow()
    {
        auto* layout = new QHBoxLayout(&window);
        column = new QWidget(&window);
        new QVBoxLayout(column);
        layout->addWidget(column);
        tab = new TTab(shell, stopAll, packets, column, &window);
        layout->addWidget(tab, 1);
    }
};

} // namespace Larkspan::Bench
