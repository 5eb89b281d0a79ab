#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

namespace Platform {

// Replaces the file at `path` with `data` as one step: the bytes go to a new
// file in the same folder, which is flushed to the disk (when `syncToDisk` is
// set) and then renamed over `path`. A link at `path` is replaced itself, never
// followed, so whatever it points at stays as it is. A file being replaced
// keeps its permissions. On failure the old file is untouched, no temporary
// file is left behind, the result is false and `error` says why.
bool WriteFileAtomically(const QString& path, QByteArrayView data, bool syncToDisk = true,
                         QString* error = nullptr);

// The same for content made piece by piece, so it never has to be in memory
// whole: `produce` hands each piece to the writer it is given, which returns
// false once writing failed; `produce` returns false to give up (nothing is
// replaced then).
using TAtomicWrite = std::function<bool(QByteArrayView piece)>;
bool WriteFileAtomically(const QString& path, const std::function<bool(const TAtomicWrite& write)>& produce,
                         bool syncToDisk = true, QString* error = nullptr);

} // namespace Platform
