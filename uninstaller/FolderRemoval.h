#pragma once

#include "platform/SystemFolders.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Platform {
class TOpenedFolder;
}

namespace Uninstaller {

// Decides whether a folder named from outside (the registration key, the
// environment) may be deleted, and deletes it through Platform::TOpenedFolder
// so that the decision holds for what is really removed.
//
// Refused: the system folders, the user's home and XDG folders, the
// temporary folder, the registry store, the caller's extra folders, every
// folder above one of them, and what the system layout owns below them. The
// comparison is made on real paths, with links resolved, and for the folder
// itself on where the opened folder really is. A path whose last component
// is a link loses only the link.
class TFolderRemoval final {
public:
    enum class TResult {
        Removed, // the folder (or the link at the path) is gone
        Missing, // there was nothing at the path
        Refused, // the folder must not be deleted; nothing was touched
        Failed,  // the removal began but something stayed, or the folder could not be looked at
    };
    struct TOutcome {
        TResult Result = TResult::Failed;
        QString Message; // why, for Refused and Failed
    };

    // `extraProtected`: further folders that must survive, with everything above them.
    explicit TFolderRemoval(const QStringList& extraProtected = {});

    // The decision alone: why `path` must not be deleted, or empty when it
    // may. Nothing is changed.
    QString RefusalReason(const QString& path) const;

    // Deletes `path` with everything in it.
    TOutcome Remove(const QString& path) const;

    // Stores the id of an installation made before installations kept a
    // record; returns why it could not, or empty.
    using TAdoptRecord = std::function<QString(const QString& id)>;

    // Deletes the installation folder `path` only when it is the registered
    // installation: its record carries `expectedId`, or (with no id in the
    // registration) it holds exactly what the older install script put there,
    // in which case it first gets a record whose id `adopt` stores. The record
    // goes last; anything that stays keeps it, so a later run can finish. A
    // folder that could not be removed itself once empty is not touched.
    TOutcome RemoveInstallation(const QString& path, const QString& expectedId, const TAdoptRecord& adopt) const;

    // The removal the uninstaller and the install script both judge folders
    // by: everything above protected, and the folder holding the data folder.
    static TFolderRemoval ForInstallations(const QString& appDataPath);

private:
    struct TProtected {
        QString Path;
        Platform::TSystemFolder::TCovers Covers;
    };

    void Protect(const QString& path, Platform::TSystemFolder::TCovers covers);
    QString ProtectionReason(const QString& realPath) const;
    // The reason for refusing what `folder` opened, or empty.
    QString FolderRefusal(const Platform::TOpenedFolder& folder) const;
    // Opens `path` and applies the protection; Opened or Link only when the
    // outcome is still open.
    std::optional<TOutcome> OpenChecked(const QString& path, Platform::TOpenedFolder& folder) const;

    QList<TProtected> m_protected;
};

} // namespace Uninstaller
