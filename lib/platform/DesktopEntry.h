#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

// A desktop shortcut: a .desktop file of type Application, the stand-in for a
// Windows .lnk file in the applications folder or on the desktop.
struct TDesktopEntry {
    QString Name;
    QString Program;       // absolute path of the executable
    QStringList Arguments; // passed one by one, never through a shell
    QString Icon;          // icon path or theme name; may be empty
    QString Comment;       // may be empty
    QString WorkingFolder; // may be empty
};

// The file's text. Exec quotes every argument that needs it and escapes
// "%" so no argument can turn into a field code or split into two.
QString DesktopEntryText(const TDesktopEntry& entry);

// Quotes one Exec argument (before the string-value escaping of the file).
QString QuoteExecArgument(const QString& argument);

// Writes the file atomically (folders created), executable so desktops treat
// it as a trusted launcher. On failure returns false with the reason.
bool WriteDesktopEntry(const QString& filePath, const TDesktopEntry& entry, QString* error = nullptr);

} // namespace Platform
