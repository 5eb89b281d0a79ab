#include "TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace LarkspanTest {
namespace {

std::unique_ptr<QTemporaryDir>& Root()
{
    static std::unique_ptr<QTemporaryDir> root;
    return root;
}

void SetEnv(const char* name, const QString& folder)
{
    QDir().mkpath(folder);
    qputenv(name, QFile::encodeName(folder));
}

} // namespace

void IsolateEnvironment()
{
    if (Root()) {
        return;
    }
    Root() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/larkspan-test-XXXXXX"));
    const QString base = Root()->path();
    SetEnv("HOME", base + QStringLiteral("/home"));
    SetEnv("XDG_CONFIG_HOME", base + QStringLiteral("/home/.config"));
    SetEnv("XDG_DATA_HOME", base + QStringLiteral("/home/.local/share"));
    SetEnv("XDG_STATE_HOME", base + QStringLiteral("/home/.local/state"));
    SetEnv("XDG_CACHE_HOME", base + QStringLiteral("/home/.cache"));
    SetEnv("XDG_DESKTOP_DIR", base + QStringLiteral("/home/Desktop"));
    SetEnv("TMPDIR", base + QStringLiteral("/tmp"));
    SetEnv("TAMBERLO_REGISTRY_ROOT", base + QStringLiteral("/registry"));
    // Nor does a test reach the user's D-Bus session bus or start one of its
    // own (libdbus would launch one per test where dbus-launch is installed):
    // D-Bus does not know this transport, so connecting fails at once.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    // The update check never leaves the machine: nothing listens on the
    // discard port, so a check that a test did not set up fails at once.
    qputenv("LARKSPAN_UPDATE_ENDPOINT", "https://127.0.0.1:9/");
}

QString IsolatedRoot()
{
    return Root() ? Root()->path() : QString();
}

QString SourceDir()
{
    return QStringLiteral(LARKSPAN_SOURCE_DIR);
}

QString BinaryDir()
{
    return QStringLiteral(LARKSPAN_BINARY_DIR);
}

} // namespace LarkspanTest
