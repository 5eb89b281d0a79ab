#include "platform/SystemFolders.h"

#include <QDir>

namespace Platform {
namespace {

using TCovers = TSystemFolder::TCovers;

struct TEntry {
    const char* path;
    TCovers covers;
};

// The file-system hierarchy of Debian and its relatives. Folders where any
// entry is the system's or another user's are whole (Children, Tree); folders
// that also hold products' own folders are listed by themselves.
constexpr TEntry kLayout[] = {
    {"/", TCovers::Children},
    {"/usr", TCovers::Children},
    {"/var", TCovers::Children},
    {"/var/lib", TCovers::Children},
    {"/home", TCovers::Children},
    {"/root", TCovers::Children},
    {"/mnt", TCovers::Children},
    {"/media", TCovers::Children},
    {"/snap", TCovers::Children},
    {"/proc", TCovers::Tree},
    {"/sys", TCovers::Tree},
    {"/dev", TCovers::Tree},
    {"/run", TCovers::Tree},
    {"/boot", TCovers::Tree},
    {"/etc", TCovers::Tree},
    {"/usr/bin", TCovers::Tree},
    {"/usr/sbin", TCovers::Tree},
    {"/usr/include", TCovers::Tree},
    {"/var/lib/dpkg", TCovers::Tree},
    {"/var/lib/apt", TCovers::Tree},
    {"/var/log", TCovers::Tree},
    {"/var/cache", TCovers::Tree},
    {"/var/spool", TCovers::Tree},
    {"/var/mail", TCovers::Tree},
    {"/var/backups", TCovers::Tree},
    {"/bin", TCovers::Itself},
    {"/sbin", TCovers::Itself},
    {"/lib", TCovers::Itself},
    {"/lib32", TCovers::Itself},
    {"/lib64", TCovers::Itself},
    {"/libx32", TCovers::Itself},
    {"/opt", TCovers::Itself},
    {"/srv", TCovers::Itself},
    {"/tmp", TCovers::Itself},
    {"/var/tmp", TCovers::Itself},
    {"/var/opt", TCovers::Itself},
    {"/var/local", TCovers::Itself},
    {"/var/games", TCovers::Itself},
    {"/var/www", TCovers::Itself},
    {"/usr/lib", TCovers::Itself},
    {"/usr/lib32", TCovers::Itself},
    {"/usr/lib64", TCovers::Itself},
    {"/usr/libx32", TCovers::Itself},
    {"/usr/libexec", TCovers::Itself},
    {"/usr/lib/modules", TCovers::Itself},
    {"/usr/lib/firmware", TCovers::Itself},
    {"/usr/lib/systemd", TCovers::Itself},
    {"/usr/lib/udev", TCovers::Itself},
    {"/usr/share", TCovers::Itself},
    {"/usr/share/applications", TCovers::Itself},
    {"/usr/share/desktop-directories", TCovers::Itself},
    {"/usr/share/doc", TCovers::Itself},
    {"/usr/share/man", TCovers::Itself},
    {"/usr/share/info", TCovers::Itself},
    {"/usr/share/icons", TCovers::Itself},
    {"/usr/share/pixmaps", TCovers::Itself},
    {"/usr/share/fonts", TCovers::Itself},
    {"/usr/share/locale", TCovers::Itself},
    {"/usr/share/mime", TCovers::Itself},
    {"/usr/share/metainfo", TCovers::Itself},
    {"/usr/share/misc", TCovers::Itself},
    {"/usr/share/zoneinfo", TCovers::Itself},
    {"/usr/share/common-licenses", TCovers::Itself},
    {"/usr/share/dbus-1", TCovers::Itself},
    {"/usr/share/polkit-1", TCovers::Itself},
    {"/usr/src", TCovers::Itself},
    {"/usr/games", TCovers::Itself},
    {"/usr/local", TCovers::Itself},
    {"/usr/local/bin", TCovers::Itself},
    {"/usr/local/sbin", TCovers::Itself},
    {"/usr/local/etc", TCovers::Itself},
    {"/usr/local/games", TCovers::Itself},
    {"/usr/local/include", TCovers::Itself},
    {"/usr/local/lib", TCovers::Itself},
    {"/usr/local/libexec", TCovers::Itself},
    {"/usr/local/man", TCovers::Itself},
    {"/usr/local/share", TCovers::Itself},
    {"/usr/local/share/applications", TCovers::Itself},
    {"/usr/local/share/man", TCovers::Itself},
    {"/usr/local/share/doc", TCovers::Itself},
    {"/usr/local/share/icons", TCovers::Itself},
    {"/usr/local/share/fonts", TCovers::Itself},
    {"/usr/local/src", TCovers::Itself},
};

// Multiarch folders are named after the machine's triplets
// ("x86_64-linux-gnu", "arm-linux-gnueabihf").
constexpr const char* kMultiarchParents[] = {"/usr/lib", "/usr/local/lib", "/usr/include"};

} // namespace

QList<TSystemFolder> SystemFolders()
{
    QList<TSystemFolder> folders;
    for (const TEntry& entry : kLayout) {
        folders.append({QString::fromLatin1(entry.path), entry.covers});
    }
    for (const char* parent : kMultiarchParents) {
        const QDir folder(QString::fromLatin1(parent));
        for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
            if (name.contains(QLatin1String("-linux-"))) {
                folders.append({folder.filePath(name), TCovers::Itself});
            }
        }
    }
    return folders;
}

} // namespace Platform
