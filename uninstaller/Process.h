#pragma once

#include <QList>
#include <QString>

namespace Uninstaller {

// One entry of the process list.
struct TProcess {
    QString Module;   // executable file name
    QString FileName; // full executable path, when it could be read
    QString Command;  // command line, when it could be read
    qint32 PID = 0;
    qint32 ParentPID = 0;
    qint32 Modules = 0; // no module ids on this platform: always 0
    qint32 Threads = 0;
    qint32 Priority = 0;
    qint32 Flags = 0;
    // Who runs it and when it started, so that a kill reaches only this very process.
    quint32 OwnerUID = 0;
    quint64 StartTicks = 0;
};

QList<TProcess> GetProcessList();

// The first process whose Module equals `moduleName` exactly (case-sensitive).
bool FindProcessByModule(const QString& moduleName, TProcess& process);

// Ends the process found by a lookup, provided it still is that process and it
// belongs to the user. Returns whether it was signalled.
bool KillProcess(const TProcess& process);

} // namespace Uninstaller
