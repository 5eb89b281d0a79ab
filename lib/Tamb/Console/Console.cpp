/*
 * Decides whether this run's notices go to standard output, from what the run that handed over
 * said or else from the parent process's name. TakeInheritedConsole has to come first, since later
 * answers depend on the value it stores. QuickOutput then connects by itself when needed and drops
 * the text when neither source names a shell.
 */
#include "Tamb/Console/Console.h"

#include "platform/Processes.h"

#include <QLocale>

#include <array>
#include <cstdio>

namespace Tamb {

bool sysconsole::s_connected = false;
int sysconsole::s_inherited = -1;

void sysconsole::TakeInheritedConsole()
{
    if (!qEnvironmentVariableIsSet(InheritedConsoleVariable)) {
        return;
    }
    // Any value other than "1" counts as no.
    s_inherited = qgetenv(InheritedConsoleVariable) == "1" ? 1 : 0;
    qunsetenv(InheritedConsoleVariable);
}

QString sysconsole::GetParentProcessName()
{
    return Platform::ParentProcessName();
}

bool sysconsole::IsCommandShell(const QString& executableName)
{
    static const std::array<QLatin1StringView, 6> shells = {
        QLatin1StringView("sh"),  QLatin1StringView("bash"), QLatin1StringView("dash"),
        QLatin1StringView("zsh"), QLatin1StringView("ksh"),  QLatin1StringView("fish"),
    };
    // The whole name has to match: "Bash" does, "bash5" does not.
    const QString name = QLocale().toLower(executableName);
    for (const QLatin1StringView shell : shells) {
        if (name == shell) {
            return true;
        }
    }
    return false;
}

bool sysconsole::ConsoleCalled()
{
    if (s_inherited >= 0) {
        return s_inherited == 1;
    }
    return IsCommandShell(GetParentProcessName());
}

bool sysconsole::Connect(bool force)
{
    // The result is false for a console already connected as well as for one refused; Connected
    // tells the two apart.
    if (!s_connected && (force || ConsoleCalled())) {
        s_connected = true;
        return true;
    }
    return false;
}

void sysconsole::Disconnect()
{
    if (s_connected) {
        std::fflush(stdout);
    }
    s_connected = false;
}

bool sysconsole::Connected()
{
    return s_connected;
}

void sysconsole::QuickOutput(const QString& text)
{
    if (!s_connected && !Connect(false)) {
        return;
    }
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}

} // namespace Tamb
