#pragma once

#include "shell/LogData.h"

#include <QString>

#include <functional>

namespace Larkspan {

// What a socket client reports to the window that shows it.
class ISocketClientView {
public:
    virtual ~ISocketClientView() = default;
    // Any thread, without waiting: a console line (an empty title gives none).
    virtual void WriteLog(const QString& title, quint32 colour, const QString& text) = 0;
    // User-interface thread.
    virtual void SetStatus(const QString& status) = 0;
    virtual void AddLog(const QString& text, TLogLevel level) = 0;
};

// Runs a connect attempt while the window waits (the busy window, in the
// program); returns when the attempt is over.
using TAttemptRunner = std::function<void(const std::function<void()>& attempt)>;

// The console lines both clients share, and their colours.
namespace ClientLines {
inline constexpr quint32 ColourError = 0xFF000000;
inline constexpr quint32 ColourConnected = 0xFF32CD32;
inline constexpr quint32 ColourDisconnected = 0xFFFF0000;
inline constexpr quint32 ColourReadData = 0xFFFFA500;
} // namespace ClientLines

} // namespace Larkspan
