/*
 * Decides whether a folder may receive an installation and writes the record that identifies it
 * afterwards. The check goes from the raw path bytes to the folder removal's own rules, then to
 * the state and contents of the opened folder, and the first objection ends it with a reason. An
 * accepted answer carries an id, either taken from the record on disk or new, and the writer puts
 * such an id and the file list into the folder.
 */
#include "uninstaller/InstallTarget.h"

#include "uninstaller/FolderRemoval.h"
#include "uninstaller/InstallRecord.h"
#include "uninstaller/InstallerShared.h"

#include "platform/FolderTree.h"

#include <QFile>

namespace Uninstaller {
namespace {

// A refusal leaves Id empty, so Id has a meaning only together with Accepted.
TInstallTarget Refuse(const QString& why)
{
    return {false, {}, why};
}

} // namespace

TInstallTarget CheckInstallTarget(const QByteArray& path)
{
    // Checked before decoding: fromUtf8 replaces invalid bytes, so the text would name another
    // folder than the bytes do.
    const QString problem = PathBytesProblem(path);
    if (!problem.isEmpty()) {
        return Refuse(problem);
    }
    const QString text = QString::fromUtf8(path);
    const QString refusal = TFolderRemoval::ForInstallations(AppDataFolderPath()).RefusalReason(text);
    if (!refusal.isEmpty()) {
        return Refuse(QStringLiteral("the uninstaller deletes the whole folder and would refuse this one (%1)").arg(refusal));
    }
    const Platform::TOpenedFolder folder = Platform::TOpenedFolder::Open(text);
    switch (folder.State()) {
    case Platform::TOpenedFolder::TState::Missing:
        // Nothing to inspect yet, and the folder is not created here.
        return {true, NewInstallId(), {}};
    case Platform::TOpenedFolder::TState::Failed:
        return Refuse(folder.Error());
    case Platform::TOpenedFolder::TState::NotAFolder:
        return Refuse(QStringLiteral("it exists and is not a folder"));
    case Platform::TOpenedFolder::TState::Link:
        return Refuse(QStringLiteral("it is a symbolic link"));
    case Platform::TOpenedFolder::TState::Opened:
        break;
    }
    const TInstallationContents contents = InspectInstallation(folder);
    QString id;
    switch (contents.Kind) {
    case TInstallationContents::TKind::Record:
        // An update keeps the id that is already on disk.
        id = contents.Id;
        break;
    case TInstallationContents::TKind::Empty:
    case TInstallationContents::TKind::Legacy:
        id = NewInstallId();
        break;
    case TInstallationContents::TKind::Damaged:
        return Refuse(QStringLiteral("its installation record \"%1\" cannot be used: %2").arg(ManifestFileName(), contents.Why));
    case TInstallationContents::TKind::Foreign:
        return Refuse(QStringLiteral("it is not empty and holds no Larkspan installation (%1); choose a folder of its own")
                          .arg(contents.Why));
    }
    const QString obstacle = folder.RemovalObstacle();
    if (!obstacle.isEmpty()) {
        return Refuse(QStringLiteral("the uninstaller could not remove it later: %1").arg(obstacle));
    }
    return {true, id, {}};
}

bool WriteInstallManifest(const QByteArray& path, const QString& id, const QStringList& files, QString* error)
{
    if (!IsInstallId(id)) {
        *error = QStringLiteral("\"%1\" is no installation id").arg(id);
        return false;
    }
    TInstallManifest manifest{id, files};
    QString why;
    // The record is parsed back before the folder is touched, so a file list the format cannot
    // carry leaves an earlier record as it was.
    if (!ParseManifest(FormatManifest(manifest), &why)) {
        *error = QStringLiteral("the record would not be valid: %1").arg(why);
        return false;
    }
    Platform::TOpenedFolder folder = Platform::TOpenedFolder::Open(QString::fromUtf8(path));
    // A missing folder, a link and a failed open all end here; the folder must exist beforehand.
    if (folder.State() != Platform::TOpenedFolder::TState::Opened) {
        *error = QStringLiteral("\"%1\" is not a folder").arg(QString::fromUtf8(path));
        return false;
    }
    return folder.WriteFile(QFile::encodeName(ManifestFileName()), FormatManifest(manifest), error);
}

} // namespace Uninstaller
