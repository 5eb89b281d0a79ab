#pragma once

#include <QChar>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace Larkspan::Cli {

// Exit codes of every subcommand.
enum TExitCode : int { ExitDone = 0, ExitFailed = 1, ExitBadInput = 2 };

// One option of a subcommand: a switch without `valueName`, else it takes a value.
struct TOption {
    QString name;       // long name, without the dashes
    QChar shortName;    // null for none
    QString valueName;  // empty for a switch
    QString help;
    bool repeatable = false;
};

// What a subcommand accepts, for parsing and for its --help.
struct TCommandSpec {
    QString name;
    QString usage; // what follows "larkspan NAME"
    QString summary;
    QList<TOption> options;
    int minPositionals = 0;
    int maxPositionals = 0;
};

// The options every subcommand takes besides its own.
QList<TOption> CommonOptions();
QString HelpText(const TCommandSpec& spec);

// A subcommand's arguments, parsed by its spec: options anywhere, "--" ends
// them, "--name=value" and "-Xvalue" as well as separate values.
class TArguments {
public:
    // False, with `error`, for an unknown option, a missing value, a repeated
    // single option or a wrong number of positional arguments.
    bool Parse(const TCommandSpec& spec, const QStringList& arguments, QString& error);

    bool Has(const QString& name) const { return m_values.contains(name); }
    // The value given, or `fallback` without one.
    QString Value(const QString& name, const QString& fallback = {}) const;
    QStringList Values(const QString& name) const { return m_values.value(name); }
    const QStringList& Positionals() const { return m_positionals; }

    // The option's value as a whole number within [minimum, maximum];
    // `fallback` when absent; nothing, with `error`, when it is no such number.
    std::optional<int> Number(const QString& name, int minimum, int maximum, int fallback, QString& error) const;

private:
    QMap<QString, QStringList> m_values;
    QStringList m_positionals;
};

// A positional port number (1-65535); nothing, with `error`, otherwise.
std::optional<quint16> PortNumber(const QString& text, QString& error);

} // namespace Larkspan::Cli
