#pragma once

#include <QString>

namespace Platform {

// Whether no D-Bus session bus can be reached at all: none is named in the
// environment, there is no per-user bus socket in the runtime folder, and no
// dbus-launch on the search path that could start one. `path` is the
// search path (PATH), taken as given: an empty one finds nothing.
bool SessionBusUnreachable(const QString& address, const QString& runtimeDir, const QString& path);

// Qt's accessibility support connects to the session bus when the first
// window shows. Where there is none and none can be started, D-Bus still
// forks a process at every start to try (and fail); saying up front that
// there is no session bus spares that. Call before the application object.
void SkipUnreachableSessionBus();

} // namespace Platform
