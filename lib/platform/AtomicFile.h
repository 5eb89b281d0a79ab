#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// Replaces the file at `path` with `data` in one step: a new file beside it
// receives the bytes, goes to disk, and is renamed over the target, so a
// reader finds the old file or the new one, never half of one. A link at
// `path` is replaced by the file, never followed; a folder there is an error.
// On failure the target is untouched, no temporary file stays behind, and
// `error` (when given) says why.
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

} // namespace Platform
