#include "uninstaller/CommandLine.h"

#include "platform/Processes.h"

#include <QCoreApplication>

#include <utility>

namespace Uninstaller {

TCommandLine::TCommandLine(QStringList arguments)
    : m_arguments(std::move(arguments))
{
}

TCommandLine TCommandLine::FromProcess()
{
    QStringList arguments;
    if (QCoreApplication::instance()) {
        arguments = QCoreApplication::arguments();
    } else {
        arguments = Platform::OwnArguments();
    }
    if (!arguments.isEmpty()) {
        arguments.removeFirst();
    }
    return TCommandLine(arguments);
}

int TCommandLine::Count() const
{
    return static_cast<int>(m_arguments.size());
}

QString TCommandLine::GetParameter(int index) const
{
    if (index < 1 || index > Count()) {
        return {};
    }
    QString parameter = m_arguments.at(index - 1);
    if (parameter.startsWith(QLatin1Char('/'))) {
        parameter[0] = QLatin1Char('-');
    }
    return parameter;
}

int TCommandLine::FindSwitch(const QString& name) const
{
    for (int i = 1; i <= Count(); ++i) {
        const QString parameter = GetParameter(i);
        if (parameter.size() <= 1 || !parameter.startsWith(QLatin1Char('-'))) {
            continue;
        }
        if (parameter.mid(1).toLower() == name) {
            return i;
        }
    }
    return -1;
}

bool TCommandLine::HasSwitch(const QString& name) const
{
    return FindSwitch(name) != -1;
}

QString TCommandLine::GetSwitchValue(const QString& name) const
{
    return GetParameter(FindSwitch(name) + 1);
}

QStringList TCommandLine::GetParameterList() const
{
    QStringList result;
    for (int i = 1; i <= Count(); ++i) {
        result.append(GetParameter(i));
    }
    return result;
}

QString TCommandLine::GetAllParameters() const
{
    QStringList quoted;
    for (const QString& parameter : GetParameterList()) {
        quoted.append(parameter.contains(QLatin1Char(' ')) ? QLatin1Char('"') + parameter + QLatin1Char('"')
                                                           : parameter);
    }
    return quoted.join(QLatin1Char(' '));
}

} // namespace Uninstaller
