#pragma once

#include <QString>
#include <QStringList>

namespace Uninstaller {

// The program's switches: "-name" or "/name", matched without regard to case.
// Arguments are numbered from 1; argument 0 (the program) is not part of it.
class TCommandLine final {
public:
    TCommandLine() = default;
    explicit TCommandLine(QStringList arguments);

    // The arguments this process was started with (without the program).
    static TCommandLine FromProcess();

    int Count() const;

    // Argument `index` (1-based) with a leading "/" turned into "-"; empty
    // outside the range.
    QString GetParameter(int index) const;

    // Index of the switch `name` (given in lower case), or -1.
    int FindSwitch(const QString& name) const;
    bool HasSwitch(const QString& name) const;
    // The argument after the switch; ask only after HasSwitch.
    QString GetSwitchValue(const QString& name) const;

    // All arguments through GetParameter, those holding a space wrapped in
    // double quotes, joined by single spaces. For display and logs: restarts
    // pass GetParameterList as an argument vector instead.
    QString GetAllParameters() const;
    QStringList GetParameterList() const;

private:
    QStringList m_arguments;
};

} // namespace Uninstaller
