#include "cli/CliArguments.h"

namespace Larkspan::Cli {
namespace {

const TOption* Find(const QList<TOption>& options, const QString& name)
{
    for (const TOption& option : options) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

const TOption* FindShort(const QList<TOption>& options, QChar shortName)
{
    for (const TOption& option : options) {
        if (!option.shortName.isNull() && option.shortName == shortName) {
            return &option;
        }
    }
    return nullptr;
}

} // namespace

QList<TOption> CommonOptions()
{
    return {
        {QStringLiteral("json"), {}, {}, QStringLiteral("one JSON object per line instead of text")},
        {QStringLiteral("config"), {}, QStringLiteral("FILE"),
         QStringLiteral("settings file to read instead of the program's config.ini")},
        {QStringLiteral("help"), QChar(u'h'), {}, QStringLiteral("this text")},
    };
}

QString HelpText(const TCommandSpec& spec)
{
    QString text = QStringLiteral("Usage: larkspan %1 %2\n%3\n\nOptions:\n").arg(spec.name, spec.usage, spec.summary);
    const QList<TOption> options = spec.options + CommonOptions();
    for (const TOption& option : options) {
        QString left = QStringLiteral("  ");
        left += option.shortName.isNull() ? QStringLiteral("    ") : QStringLiteral("-%1, ").arg(option.shortName);
        left += QStringLiteral("--") + option.name;
        if (!option.valueName.isEmpty()) {
            left += u' ' + option.valueName;
        }
        text += left.leftJustified(30) + u' ' + option.help + (option.repeatable ? QStringLiteral(" (repeatable)") : QString())
                + u'\n';
    }
    return text;
}

bool TArguments::Parse(const TCommandSpec& spec, const QStringList& arguments, QString& error)
{
    const QList<TOption> options = spec.options + CommonOptions();
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (optionsEnded || argument == u'-' || !argument.startsWith(u'-')) {
            m_positionals.append(argument);
            continue;
        }
        if (argument == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        const TOption* option = nullptr;
        std::optional<QString> inlineValue;
        if (argument.startsWith(QStringLiteral("--"))) {
            QString name = argument.mid(2);
            if (const qsizetype equals = name.indexOf(u'='); equals >= 0) {
                inlineValue = name.mid(equals + 1);
                name.truncate(equals);
            }
            option = Find(options, name);
        } else {
            option = FindShort(options, argument[1]);
            if (argument.size() > 2) {
                inlineValue = argument.mid(2);
            }
        }
        if (option == nullptr) {
            error = QStringLiteral("Unknown option %1.").arg(argument);
            return false;
        }
        QString value;
        if (option->valueName.isEmpty()) {
            if (inlineValue) {
                error = QStringLiteral("--%1 takes no value.").arg(option->name);
                return false;
            }
        } else if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            error = QStringLiteral("--%1 needs a value (%2).").arg(option->name, option->valueName);
            return false;
        }
        QStringList& values = m_values[option->name];
        if (!values.isEmpty() && !option->repeatable && !option->valueName.isEmpty()) {
            error = QStringLiteral("--%1 may be given once.").arg(option->name);
            return false;
        }
        values.append(value);
    }
    if (Has(QStringLiteral("help"))) {
        return true; // the help needs nothing else
    }
    if (m_positionals.size() < spec.minPositionals || m_positionals.size() > spec.maxPositionals) {
        error = QStringLiteral("Usage: larkspan %1 %2").arg(spec.name, spec.usage);
        return false;
    }
    return true;
}

QString TArguments::Value(const QString& name, const QString& fallback) const
{
    const auto found = m_values.constFind(name);
    return found == m_values.cend() || found->isEmpty() ? fallback : found->constLast();
}

std::optional<int> TArguments::Number(const QString& name, int minimum, int maximum, int fallback,
                                      QString& error) const
{
    if (!Has(name)) {
        return fallback;
    }
    bool ok = false;
    const int value = Value(name).toInt(&ok);
    if (!ok || value < minimum || value > maximum) {
        error = QStringLiteral("--%1 must be a whole number from %2 to %3.").arg(name).arg(minimum).arg(maximum);
        return std::nullopt;
    }
    return value;
}

std::optional<quint16> PortNumber(const QString& text, QString& error)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1 || value > 65535) {
        error = QStringLiteral("\"%1\" is no port number (1-65535).").arg(text);
        return std::nullopt;
    }
    return static_cast<quint16>(value);
}

} // namespace Larkspan::Cli
