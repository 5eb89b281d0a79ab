#pragma once

#include <QString>
#include <QStringList>

namespace Tamb {

// Shell folders by their registry value names ("Programs", "Desktop",
// "AppData", "Local AppData", "Start Menu" for the user; "Common Programs",
// "Common Desktop", "Common Start Menu" for all users).
// A value stored under
//   <hive>\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders
// wins, then one under "...\Explorer\Shell Folders"; otherwise this platform's
// stand-in (the XDG applications and desktop folders and so on) serves as the
// "Shell Folders" value. The result goes through ExpandPath. An unknown name
// gives an empty path.
QString GetUserShellFolder(const QString& ValueName);
QString GetCommonShellFolder(const QString& ValueName);

// The value names "Shell Folders" of a hive offers: the stored ones followed
// by the stand-ins not stored. `Common` selects HKEY_LOCAL_MACHINE.
QStringList ShellFolderNames(bool Common);
// The raw (unexpanded) "Shell Folders" value of that hive; empty when unknown.
QString ShellFolderValue(bool Common, const QString& ValueName);

// Expands a path: first "shell:<name>" for every shell-folder name (all users'
// names first, then the user's), ignoring case; then every %VAR% whose
// variable is set and not empty (first occurrence of the token, ignoring
// case). The Windows names APPDATA, LOCALAPPDATA, TEMP, TMP, USERPROFILE,
// SYSTEMROOT and WINDIR map to their stand-ins on this platform (any case:
// the XDG folders, $TMPDIR, $HOME, "/"); other names are looked up in the
// environment as written. A token whose variable is unset or empty stays as
// written; an inserted value is not scanned again.
// Finally "\" separators become "/", so Windows-style literals such as
// "%APPDATA%\Tamberlo Software\Larkspan" give a usable path.
QString ExpandPath(const QString& Path);

// File name extension of a shortcut on this platform (".desktop").
QString ShortcutExtension();

// The shortcut file of an application in a folder: folder, "/", the name with
// the characters not allowed in file names ("|<>\?":*, NUL and "/") replaced
// by "_", then ShortcutExtension().
QString ShortcutFilePath(const QString& Folder, const QString& AppName);

} // namespace Tamb
