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

// Starts `program` with administrator rights through pkexec, passing on the
// variables a desktop program needs to reach the user's display and folders.
bool StartElevated(const QString& program, const QStringList& arguments);

// The argument vector StartElevated runs (pkexec first), for inspection.
QStringList ElevatedCommand(const QString& program, const QStringList& arguments);

} // namespace Platform
