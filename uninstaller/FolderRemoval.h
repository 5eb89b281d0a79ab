#pragma once

#include "platform/SystemFolders.h"

#include <QList>
#include <QString>
#include <QStringList>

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

    // Deletes `path` with everything in it. When `markerFiles` is not empty
    // the folder must hold one of these files (regular files, not links),
    // else it is refused as not being what it claims to be.
    TOutcome Remove(const QString& path, const QStringList& markerFiles = {}) const;

private:
    struct TProtected {
        QString Path;
        Platform::TSystemFolder::TCovers Covers;
    };

    void Protect(const QString& path, Platform::TSystemFolder::TCovers covers);
    QString ProtectionReason(const QString& realPath) const;
    // The reason for refusing what `folder` opened, or empty.
    QString FolderRefusal(const Platform::TOpenedFolder& folder, const QStringList& markerFiles) const;

    QList<TProtected> m_protected;
};

} // namespace Uninstaller
