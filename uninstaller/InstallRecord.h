#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace Platform {
class TOpenedFolder;
}

namespace Uninstaller {

// The record an installation keeps of itself: a small file in the
// installation folder written by the install script, holding a random
// installation id (also stored in the Uninstall key) and every path installed.
// A folder is the registered installation only when its record's id is the
// key's. The record goes last when the folder is removed, so a removal that
// stops part-way can still be recognised and finished.
//
//   TamberloInstallManifest 1
//   id 0f3c...(32 lower-case hex digits)
//   Larkspan
//   data/credits/0.txt
//   ...
struct TInstallManifest {
    QString Id;
    QStringList Paths; // relative, "/"-separated
};

// File name of the record inside the installation folder.
QString ManifestFileName();
// Name of the Uninstall key's value that holds the installation id.
QString InstallIdValueName();
// Records are small; anything larger is not one.
inline constexpr qint64 kMaxManifestBytes = 1024 * 1024;

QString NewInstallId();
bool IsInstallId(const QString& text);

QByteArray FormatManifest(const TInstallManifest& manifest);
// Nothing (with `error` set) when the bytes are not a record.
std::optional<TInstallManifest> ParseManifest(const QByteArray& bytes, QString* error = nullptr);

// Why a path given as raw bytes is no acceptable folder name (not valid UTF-8,
// control characters), or empty. Such names cannot be stored in the key
// without changing them.
QString PathBytesProblem(const QByteArray& path);
// The same for a path as read from the key, where undecodable bytes have
// already become U+FFFD.
QString PathTextProblem(const QString& path);

// What an installation folder holds, as far as recognising it goes.
struct TInstallationContents {
    enum class TKind {
        Empty,   // nothing at all
        Record,  // a valid record; Id holds its id
        Legacy,  // no record, and exactly what the install script put there before it wrote records
        Damaged, // a record that cannot be used; Why says why
        Foreign, // no record and something else; Why says what
    } Kind = TKind::Foreign;
    QString Id;
    QString Why;
};

// Looks at an opened folder (or the folder an opened link leads to).
TInstallationContents InspectInstallation(const Platform::TOpenedFolder& folder);

} // namespace Uninstaller
