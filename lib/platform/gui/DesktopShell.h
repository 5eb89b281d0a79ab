#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace Platform {

// The desktop's "open" verb: hands a web address or a file to the program the
// user chose for it. Returns whether the desktop accepted it.
bool OpenUrl(const QUrl& url);
bool OpenDocument(const QString& path);

// Starts another copy of this program, detached, with `arguments` as an
// argument vector (never through a command interpreter).
bool StartOwnCopy(const QStringList& arguments = {});

} // namespace Platform
