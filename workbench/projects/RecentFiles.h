#pragma once

#include <QString>
#include <QStringList>

// The recently used projects in "recents.txt": one path a line, oldest first.
namespace Larkspan::RecentFiles {

// Lines kept after an addition.
inline constexpr int kMaximum = 21;

// Whether two paths name the same file as the file system compares names:
// without regard to case on Windows, exactly elsewhere.
bool SamePath(const QString& a, const QString& b);

// The paths of `recentsPath`, oldest first; empty when it does not exist.
// Blank lines and lines that cannot be paths (control characters) are
// skipped, and only the newest kMaximum are kept, whatever the file holds.
QStringList List(const QString& recentsPath);

// Moves or adds `file` to the newest end, keeping at most kMaximum, and
// writes the file as one step. False, with `error`, when it cannot be written.
bool Add(const QString& recentsPath, const QString& file, QString* error = nullptr);
// Writes an empty list.
bool Clear(const QString& recentsPath, QString* error = nullptr);

// The file's bytes for `paths`: the 8-bit code page, or UTF-8 with a
// byte-order mark when a path needs it.
QByteArray Encode(const QStringList& paths);

} // namespace Larkspan::RecentFiles
