#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Uninstaller {

// The install script's side of the installation record, decided by the same
// code the uninstaller removes with, so that nothing is installed where the
// uninstaller would refuse to remove it.
struct TInstallTarget {
    bool Accepted = false;
    QString Id;  // the id to install under: the record's for an update in place, else a new one
    QString Why; // why not, when refused
};

// Whether the script may install into `path` (absolute, as raw bytes): a
// name that is valid UTF-8 without control characters, a folder the
// uninstaller would remove, and either missing, empty, holding a valid record
// (an update) or holding an installation of the older script.
TInstallTarget CheckInstallTarget(const QByteArray& path);

// Writes the record into the existing folder `path`.
bool WriteInstallManifest(const QByteArray& path, const QString& id, const QStringList& files, QString* error);

} // namespace Uninstaller
