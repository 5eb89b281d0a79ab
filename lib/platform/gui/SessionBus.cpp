#include "platform/gui/SessionBus.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Platform {

bool SessionBusUnreachable(const QString& address, const QString& runtimeDir, const QString& path)
{
    if (!address.isEmpty()) {
        return false;
    }
    if (!runtimeDir.isEmpty() && QFileInfo::exists(QDir(runtimeDir).filePath(QStringLiteral("bus")))) {
        return false;
    }
    const QStringList folders = path.split(QDir::listSeparator(), Qt::SkipEmptyParts);
    // An empty list would make findExecutable search the process's own PATH
    // instead; the path given is the only one that counts.
    if (folders.isEmpty()) {
        return true;
    }
    return QStandardPaths::findExecutable(QStringLiteral("dbus-launch"), folders).isEmpty();
}

void SkipUnreachableSessionBus()
{
    if (SessionBusUnreachable(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), qEnvironmentVariable("XDG_RUNTIME_DIR"),
                              qEnvironmentVariable("PATH"))) {
        // A transport D-Bus does not know: connecting fails at once.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
}

} // namespace Platform
