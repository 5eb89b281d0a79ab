#pragma once

#include "shell/ScriptedPrompts.h"
#include "shell/Shell.h"
#include "shell/ui/PointerState.h"

#include <QPoint>

#include <functional>
#include <vector>

namespace LayoutTest {

// Busy window that only counts.
class TNullBusyWindow final : public Larkspan::IBusyWindow {
public:
    void Open(const QString&, const QString&, double, bool) override { ++opened; }
    void Update(const QString&, double) override {}
    bool Cancelled() const override { return false; }
    void Close() override {}
    int opened = 0;
};

// IShell for the layout tests. The wait for an action runs its check step on
// a script: before each poll `onPoll(i)` may change the world (the fake
// pointer); after `maxPolls` unresolved polls the wait counts as cancelled.
class TFakeShell final : public Larkspan::IShell {
public:
    ~TFakeShell() override
    {
        for (auto& release : m_releases)
            release();
    }

    void SetStatus(const QString& status) override { statuses.push_back(status); }
    void AddLog(const QString& text, Larkspan::TLogLevel) override { logs.push_back(text); }
    void ChangesMade() override { ++changes; }

    bool OpenTextEditor(QStringList& edit, bool readOnly) override
    {
        editorCalls.push_back({edit, readOnly});
        if (!editorSaves)
            return false;
        edit = editorResult;
        return true;
    }

    Larkspan::IPrompts& Prompts() override { return prompts; }
    Larkspan::IBusyWindow& PleaseWait() override { return busy; }

    void WaitForAction(const QString& taskName, const QString& taskDescription,
                       const std::function<void(bool& resolved)>& check,
                       const std::function<void()>& finalise) override
    {
        waits.push_back({taskName, taskDescription});
        bool resolved = false;
        for (int i = 0; i < maxPolls && !resolved; ++i) {
            if (onPoll)
                onPoll(i);
            check(resolved);
        }
        lastWaitResolved = resolved;
        finalise();
    }

    bool DarkThemeActive() const override { return false; }

    struct TWait {
        QString task;
        QString description;
    };
    struct TEditorCall {
        QStringList lines;
        bool readOnly;
    };

    Larkspan::TScriptedPrompts prompts;
    TNullBusyWindow busy;
    std::vector<QString> statuses;
    std::vector<QString> logs;
    int changes = 0;

    std::vector<TEditorCall> editorCalls;
    bool editorSaves = false;
    QStringList editorResult;

    int maxPolls = 20;
    std::function<void(int)> onPoll;
    std::vector<TWait> waits;
    bool lastWaitResolved = false;

protected:
    void AddRelease(std::function<void()> release) override { m_releases.push_back(std::move(release)); }

private:
    std::vector<std::function<void()>> m_releases;
};

// A pointer the test moves by hand. `releaseAfter` lets the button go up by
// itself after that many more queries of its state (-1: never).
class TFakePointer final : public Larkspan::IPointerState {
public:
    bool LeftButtonDown() const override
    {
        ++queries;
        if (left && releaseAfter >= 0 && releaseAfter-- == 0)
            left = false;
        return left;
    }
    QPoint Position() const override { return position; }

    mutable bool left = false;
    mutable int releaseAfter = -1;
    mutable int queries = 0;
    QPoint position;
};

} // namespace LayoutTest
