#include "platform/Launcher.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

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
    // its window on the user's display. Nothing that names folders goes along.
    static const char* const kept[] = {
        "DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "LANG", "LC_ALL", "LC_MESSAGES",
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

bool StartedElevated()
{
    return qEnvironmentVariableIsSet("PKEXEC_UID");
}

void UseOwnAccountFolders()
{
    static const char* const dropped[] = {
        "TAMBERLO_REGISTRY_ROOT", "TMPDIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
        "XDG_CACHE_HOME", "XDG_DESKTOP_DIR", "XDG_DOCUMENTS_DIR", "XDG_DOWNLOAD_DIR", "XDG_MUSIC_DIR",
        "XDG_PICTURES_DIR", "XDG_PUBLICSHARE_DIR", "XDG_TEMPLATES_DIR", "XDG_VIDEOS_DIR",
        "XDG_DATA_DIRS", "XDG_CONFIG_DIRS",
    };
    for (const char* name : dropped) {
        qunsetenv(name);
    }
    if (const passwd* account = ::getpwuid(::geteuid()); account && account->pw_dir && account->pw_dir[0] == '/') {
        qputenv("HOME", account->pw_dir);
    } else {
        qputenv("HOME", "/");
    }
}

} // namespace Platform
