#pragma once

#include <QDateTime>
#include <QStringList>

#include <cstdint>

namespace Larkspan {

// Program settings kept in config.ini and the two new-project templates. The
// values here are the defaults a fresh installation starts with.
struct TAppSettings {
    // 0 light, 1 dark, 2 follow the desktop's preference.
    std::uint8_t ThemeIndex = 0;
    bool UpdateChecking = true;
    // Days between automatic update checks.
    std::uint8_t UpdateCheckInterval = 5;
    bool LoadLastProject = false;
    // A moved splitter resizes the columns of every tab.
    bool SyncSplitSizes = false;
    bool UseEdgeWebView = true;
    // Megabytes of packet bytes the socket tools keep in memory together;
    // older ones go to a scratch file.
    int PacketMemoryMB = 256;
    static constexpr int PacketMemoryMinMB = 16;
    static constexpr int PacketMemoryMaxMB = 65536;
    // 0 "Handled by application", 1 "Quiet", 2 "Reduced".
    std::uint8_t ExceptionHandling = 2;
    // Header and body editor texts of a new project.
    QStringList DefaultHeaders;
    QStringList DefaultBody;
    // When the last update check completed; a null date-time means never.
    QDateTime LastUpdateCheck;
};

// Exception handling modes.
enum class TExceptionHandling : std::uint8_t { HandledByApplication = 0, Quiet = 1, Reduced = 2 };

} // namespace Larkspan
