#pragma once

#include "shell/LogData.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Larkspan {

class IPrompts;

// The busy window: one at a time, program-wide, used from the UI thread around
// blocking work. Progress < 0 keeps the marquee bar.
class IBusyWindow {
public:
    virtual ~IBusyWindow() = default;
    virtual void Open(const QString& taskName, const QString& taskDescription, double progress = -1,
                      bool canCancel = false) = 0;
    virtual void Update(const QString& taskDescription, double progress = -1) = 0;
    virtual bool Cancelled() const = 0;
    virtual void Close() = 0;
};

// What every tool may ask of the main window. Tools never include the window.
class IShell {
public:
    virtual ~IShell() = default;

    // Any thread: the caller waits until the status panel shows the text.
    virtual void SetStatus(const QString& status) = 0;
    // Any thread.
    virtual void AddLog(const QString& text, TLogLevel level) = 0;

    virtual void ChangesMade() = 0;
    virtual bool OpenTextEditor(QStringList& edit, bool readOnly) = 0;
    virtual IPrompts& Prompts() = 0;

    virtual IBusyWindow& PleaseWait() = 0;
    // Non-modal wait for a user action: `check` is polled (it sets its
    // argument to true once resolved) until resolved or cancelled, then
    // `finalise` runs in either case.
    virtual void WaitForAction(const QString& taskName, const QString& taskDescription,
                               const std::function<void(bool& resolved)>& check,
                               const std::function<void()>& finalise) = 0;

    virtual bool DarkThemeActive() const = 0;

    // Released, in registration order, when the main window closes.
    template <class T>
    T* RegisterForRelease(std::unique_ptr<T> object)
    {
        T* raw = object.get();
        std::shared_ptr<T> owned(std::move(object));
        AddRelease([owned]() mutable { owned.reset(); });
        return raw;
    }

protected:
    virtual void AddRelease(std::function<void()> release) = 0;
};

} // namespace Larkspan
