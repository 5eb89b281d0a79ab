/*
 * Stands in for the application's shell in tests: it keeps status texts and log lines in memory
 * and answers the other calls with fixed values or empty bodies. One mutex guards both lists, and
 * readers get copies, so a test can look at them while other threads still write.
 */
#pragma once

#include "shell/ScriptedPrompts.h"
#include "shell/Shell.h"

#include <QStringList>

#include <mutex>

namespace HttpTest {

// Never reports a cancel, so work that polls it runs to its end.
class TNullBusy final : public Larkspan::IBusyWindow {
public:
    void Open(const QString&, const QString&, double, bool) override {}
    void Update(const QString&, double) override {}
    bool Cancelled() const override { return false; }
    void Close() override {}
};

// Records status texts and log entries ("[ERROR] text" style), from any thread.
class TRecordingShell final : public Larkspan::IShell {
public:
    void SetStatus(const QString& status) override
    {
        std::lock_guard lock(m_mutex);
        m_statuses.append(status);
    }
    void AddLog(const QString& text, Larkspan::TLogLevel level) override
    {
        // Indexed by the numeric value of the level, so the order here must follow TLogLevel:
        // value 1 gives "[WARN] ".
        static const char* const kLevels[] = {"[ERROR] ", "[WARN] ", "[INFO] "};
        std::lock_guard lock(m_mutex);
        m_logs.append(QString::fromLatin1(kLevels[static_cast<int>(level)]) + text);
    }
    void ChangesMade() override {}
    bool OpenTextEditor(QStringList&, bool) override { return false; }
    Larkspan::IPrompts& Prompts() override { return m_prompts; }
    Larkspan::IBusyWindow& PleaseWait() override { return m_busy; }
    void WaitForAction(const QString&, const QString&, const std::function<void(bool&)>&,
                       const std::function<void()>& finalise) override
    {
        // The action itself is not run; finalise is called at once, before this returns.
        finalise();
    }
    bool DarkThemeActive() const override { return false; }

    QStringList Statuses()
    {
        std::lock_guard lock(m_mutex);
        return m_statuses;
    }
    QStringList Logs()
    {
        std::lock_guard lock(m_mutex);
        return m_logs;
    }
    void Forget()
    {
        std::lock_guard lock(m_mutex);
        m_statuses.clear();
        m_logs.clear();
    }

protected:
    void AddRelease(std::function<void()>) override {}

private:
    std::mutex m_mutex;
    QStringList m_statuses;
    QStringList m_logs;
    Larkspan::TScriptedPrompts m_prompts;
    TNullBusy m_busy;
};

} // namespace HttpTest
