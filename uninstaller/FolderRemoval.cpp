#include "uninstaller/FolderRemoval.h"

#include "platform/KnownFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <array>

namespace Uninstaller {
namespace {

// System folders that are refused together with everything directly in them
// (/usr and /usr/local alike).
constexpr std::array<QLatin1StringView, 18> kSystemTrees = {
    QLatin1StringView("/bin"),  QLatin1StringView("/boot"),  QLatin1StringView("/dev"),
    QLatin1StringView("/etc"),  QLatin1StringView("/home"),  QLatin1StringView("/lib"),
    QLatin1StringView("/lib32"), QLatin1StringView("/lib64"), QLatin1StringView("/libx32"),
    QLatin1StringView("/proc"), QLatin1StringView("/root"),  QLatin1StringView("/run"),
    QLatin1StringView("/sbin"), QLatin1StringView("/srv"),   QLatin1StringView("/sys"),
    QLatin1StringView("/usr"),  QLatin1StringView("/var"),   QLatin1StringView("/snap"),
};

// Folders refused themselves; programs are installed directly in them.
constexpr std::array<QLatin1StringView, 4> kSystemRoots = {
    QLatin1StringView("/opt"), QLatin1StringView("/tmp"), QLatin1StringView("/mnt"), QLatin1StringView("/media"),
};

bool IsSameOrAncestor(const QString& path, const QString& of)
{
    if (of.isEmpty()) {
        return false;
    }
    return of == path || of.startsWith(path + QLatin1Char('/'));
}

QString SystemReason(const QString& clean)
{
    if (clean == QLatin1String("/")) {
        return QStringLiteral("the root folder");
    }
    const QString parent = QFileInfo(clean).path();
    for (const QLatin1StringView tree : kSystemTrees) {
        if (clean == tree || parent == tree) {
            return QStringLiteral("a system folder");
        }
    }
    for (const QLatin1StringView root : kSystemRoots) {
        if (clean == root) {
            return QStringLiteral("a system folder");
        }
    }
    // The user's home and its standard folders (and anything above them).
    const QString userFolders[] = {
        QDir::cleanPath(QDir::homePath()),
        Platform::KnownFolderPath(Platform::TKnownFolder::Home),
        Platform::KnownFolderPath(Platform::TKnownFolder::RoamingAppData),
        Platform::KnownFolderPath(Platform::TKnownFolder::LocalAppData),
        Platform::KnownFolderPath(Platform::TKnownFolder::LocalLow),
        Platform::KnownFolderPath(Platform::TKnownFolder::Temp),
        Platform::KnownFolderPath(Platform::TKnownFolder::Programs),
        Platform::KnownFolderPath(Platform::TKnownFolder::Desktop),
    };
    for (const QString& folder : userFolders) {
        if (IsSameOrAncestor(clean, folder)) {
            return QStringLiteral("the home folder or one of its standard folders");
        }
    }
    return {};
}

void MakeWritable(const QString& path)
{
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadOwner);
}

// Removes what is inside `folder`, never entering symbolic links. Entries that
// cannot be removed stay.
void RemoveContents(const QString& folder)
{
    MakeWritable(folder);
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        const QString path = entry.filePath();
        if (entry.isDir() && !entry.isSymLink()) {
            RemoveContents(path);
            QDir().rmdir(path);
        } else {
            QFile::remove(path);
        }
    }
}

} // namespace

QString TFolderRemoval::RefusalReason(const QString& path)
{
    if (path.trimmed().isEmpty()) {
        return QStringLiteral("The folder path is empty.");
    }
    if (!QDir::isAbsolutePath(path)) {
        return QStringLiteral("The folder path \"%1\" is not absolute.").arg(path);
    }
    QString reason = SystemReason(QDir::cleanPath(path));
    const QFileInfo info(path);
    // Through a link somewhere above it, the path may really name a system
    // folder; a link at the path itself is only removed as a link.
    if (reason.isEmpty() && info.exists()) {
        const QString real = info.isSymLink() ? QFileInfo(info.absolutePath()).canonicalFilePath()
                                                    + QLatin1Char('/') + info.fileName()
                                              : info.canonicalFilePath();
        reason = SystemReason(QDir::cleanPath(real));
    }
    if (!reason.isEmpty()) {
        return QStringLiteral("Refusing to delete \"%1\": it is %2.").arg(path, reason);
    }
    return {};
}

TFolderRemoval::TResult TFolderRemoval::DeleteFolderTree(const QString& path, QString* error)
{
    const QString reason = RefusalReason(path);
    if (!reason.isEmpty()) {
        if (error) {
            *error = reason;
        }
        return TResult::Refused;
    }
    const QFileInfo info(path);
    if (info.isSymLink()) {
        QFile::remove(path);
        return TResult::Removed;
    }
    if (!info.isDir()) {
        if (error) {
            *error = QStringLiteral("The folder \"%1\" does not exist.").arg(path);
        }
        return TResult::NotAFolder;
    }
    RemoveContents(path);
    QDir().rmdir(path);
    return TResult::Removed;
}

} // namespace Uninstaller
