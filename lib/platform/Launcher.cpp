#include "platform/Launcher.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace Platform {

QString OwnExecutablePath()
{
    // Before a QCoreApplication exists, /proc knows it as well.
    if (QCoreApplication::instance()) {
        return QCoreApplication::applicationFilePath();
    }
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

bool StartDetached(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    return QProcess::startDetached(program, arguments, workingFolder);
}

QStringList ElevatedCommand(const QString& program, const QStringList& arguments)
{
    // pkexec clears the environment; the elevated program still has to show
    // its window on the user's display and find the user's folders.
    static const char* const kept[] = {
        "DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "LANG", "LC_ALL", "LC_MESSAGES",
        "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_DESKTOP_DIR", "TMPDIR",
        "TAMBERLO_REGISTRY_ROOT",
    };
    QStringList command{QStringLiteral("pkexec"), QStringLiteral("/usr/bin/env")};
    for (const char* name : kept) {
        if (qEnvironmentVariableIsSet(name)) {
            command.append(QString::fromLatin1(name) + QLatin1Char('=') + qEnvironmentVariable(name));
        }
    }
    command.append(program);
    command.append(arguments);
    return command;
}

bool StartElevated(const QString& program, const QStringList& arguments)
{
    // env would take a program path holding "=" for a variable assignment.
    if (program.contains(QLatin1Char('='))) {
        return false;
    }
    QStringList command = ElevatedCommand(program, arguments);
    const QString pkexec = QStandardPaths::findExecutable(command.takeFirst());
    if (pkexec.isEmpty()) {
        return false;
    }
    return QProcess::startDetached(pkexec, command);
}

} // namespace Platform
