#pragma once

#include "Tamb/Languages/ListID.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace Tamb {

// Builds a language bundle: a zip archive whose entries (name, content) keep
// the given order, every entry deflate-compressed and stamped with one fixed
// time so that the same sources always give the same bytes.
// Returns nothing with `error` set when the archive cannot be built.
std::optional<QByteArray> WriteLanguageBundle(const QList<TListID<QByteArray>>& entries, QString* error = nullptr);

} // namespace Tamb
