#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

// Starting other programs. Programs are always started with an argument
// vector, never through a command interpreter, so no argument can change what
// is run.

// Full path of this program's executable.
QString OwnExecutablePath();

// Starts `program` with `arguments` detached from this process (it outlives
// it). An empty working folder keeps the current one. Returns whether it started.
bool StartDetached(const QString& program, const QStringList& arguments, const QString& workingFolder = {});

// Starts `program` with administrator rights through pkexec, passing on only
// what a desktop program needs to reach the user's display and speak the
// user's language. Folders and the registry store are not passed on: a
// caller's environment must not steer what a root process reads or deletes.
bool StartElevated(const QString& program, const QStringList& arguments);

// Whether this process was started through pkexec.
bool StartedElevated();

// Drops the folder variables (XDG folders, TMPDIR, TAMBERLO_REGISTRY_ROOT) of
// whoever started this process and takes the home folder from this process's
// own account, so the folders are the account's, not the caller's.
void UseOwnAccountFolders();

// The argument vector StartElevated runs (pkexec first), for inspection.
QStringList ElevatedCommand(const QString& program, const QStringList& arguments);

} // namespace Platform
