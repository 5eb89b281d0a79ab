/*
 * Builds the text of a .desktop file and saves it as an executable file. The command passes
 * through two layers of escaping in a fixed order: each argument is quoted for the command line
 * first, then the joined line is escaped as a string value like the other fields. A reader undoes
 * the layers in reverse, so swapping them would change the arguments.
 */
#include "platform/DesktopEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace Platform {
namespace {

// String values may not hold line breaks; "\" is the escape character.
QString EscapeValue(QString text)
{
    // Goes first: the later steps insert backslashes of their own, which would otherwise be
    // doubled.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return text;
}

} // namespace

QString QuoteExecArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString text = argument;
    text.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // An empty argument is written as "", since without quotes it would vanish from the line.
    bool needsQuotes = text.isEmpty();
    for (const QChar c : text) {
        if (reserved.contains(c)) {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes) {
        return text;
    }
    QString quoted;
    for (const QChar c : text) {
        // Inside double quotes these four still need a backslash: a $b becomes "a \$b" here and "a
        // \\$b" in the file.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        }
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString DesktopEntryText(const TDesktopEntry& entry)
{
    QStringList exec{QuoteExecArgument(entry.Program)};
    for (const QString& argument : entry.Arguments) {
        exec.append(QuoteExecArgument(argument));
    }
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    text += QStringLiteral("Name=") + EscapeValue(entry.Name) + QLatin1Char('\n');
    if (!entry.Comment.isEmpty()) {
        text += QStringLiteral("Comment=") + EscapeValue(entry.Comment) + QLatin1Char('\n');
    }
    text += QStringLiteral("Exec=") + EscapeValue(exec.join(QLatin1Char(' '))) + QLatin1Char('\n');
    // A plain path and not a command line, so it is not quoted and a "%" in it is not doubled.
    text += QStringLiteral("TryExec=") + EscapeValue(entry.Program) + QLatin1Char('\n');
    if (!entry.WorkingFolder.isEmpty()) {
        text += QStringLiteral("Path=") + EscapeValue(entry.WorkingFolder) + QLatin1Char('\n');
    }
    if (!entry.Icon.isEmpty()) {
        text += QStringLiteral("Icon=") + EscapeValue(entry.Icon) + QLatin1Char('\n');
    }
    text += QStringLiteral("Terminal=false\n");
    return text;
}

bool WriteDesktopEntry(const QString& filePath, const TDesktopEntry& entry, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!QDir().mkpath(folder)) {
        return fail(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));
    }
    QSaveFile out(filePath);
    if (!out.open(QIODevice::WriteOnly)) {
        return fail(out.errorString());
    }
    // The result is not checked here: QSaveFile remembers a failed write, and commit() then fails
    // and leaves an existing file as it was.
    out.write(DesktopEntryText(entry).toUtf8());
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                       QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                       QFileDevice::ExeOther);
    if (!out.commit()) {
        return fail(out.errorString());
    }
    return true;
}

} // namespace Platform
