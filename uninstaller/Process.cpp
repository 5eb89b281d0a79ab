/*
 * Copies the platform's process list into the uninstaller's own records, looks one up by name and
 * ends it on request. A lookup reads a fresh list, and the record it fills is what the kill later
 * identifies its target by.
 */
#include "uninstaller/Process.h"

#include "platform/Processes.h"

namespace Uninstaller {

QList<TProcess> GetProcessList()
{
    QList<TProcess> result;
    for (const Platform::TProcessInfo& info : Platform::ListProcesses()) {
        TProcess process;
        process.Module = info.name;
        process.FileName = info.exePath;
        process.Command = info.command;
        process.PID = static_cast<qint32>(info.pid);
        process.ParentPID = static_cast<qint32>(info.parentPid);
        process.Threads = info.threads;
        process.Priority = info.priority;
        process.Flags = static_cast<qint32>(info.flags);
        process.OwnerUID = info.ownerUid;
        process.StartTicks = info.startTicks;
        result.append(process);
    }
    return result;
}

bool FindProcessByModule(const QString& moduleName, TProcess& process)
{
    // An empty name would match an entry whose own name is empty.
    if (moduleName.isEmpty()) {
        return false;
    }
    for (const TProcess& entry : GetProcessList()) {
        if (entry.Module == moduleName) {
            // Written on a match only; otherwise the caller's record keeps its old content.
            process = entry;
            return true;
        }
    }
    return false;
}

bool KillProcess(const TProcess& process)
{
    // Stops a record that no lookup has filled, whose PID is still 0.
    if (process.PID <= 0 || process.Module.isEmpty()) {
        return false;
    }
    Platform::TProcessInfo expected;
    // A pid can be reused after a process ends, so the name and start time go along with it.
    expected.pid = process.PID;
    expected.name = process.Module;
    expected.startTicks = process.StartTicks;
    return Platform::KillOwnProcess(expected);
}

} // namespace Uninstaller
