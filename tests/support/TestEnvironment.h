#pragma once

#include <QString>

namespace LarkspanTest {

// Points HOME, the XDG folders, TMPDIR, the registry store
// (TAMBERLO_REGISTRY_ROOT) at a fresh temporary folder that is removed at exit,
// the D-Bus session bus nowhere, and the update service
// (LARKSPAN_UPDATE_ENDPOINT) at a closed loopback port,
// so no test reads or writes the real user's files. Call before anything
// touches those folders; the test mains do it first thing.
void IsolateEnvironment();

// The temporary root made by IsolateEnvironment.
QString IsolatedRoot();

// Folder of the test's source files and of the built programs (bin/).
QString SourceDir();
QString BinaryDir();

} // namespace LarkspanTest
