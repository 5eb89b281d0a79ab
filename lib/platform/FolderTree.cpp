#include "platform/FolderTree.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

// Each level of the walk holds one descriptor; deeper trees are reported
// instead of running out of descriptors or stack.
constexpr int kMaxDepth = 200;
// A tree that keeps thousands of entries would otherwise flood the report.
constexpr int kMaxProblems = 20;

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray ProcFdPath(int descriptor)
{
    return "/proc/self/fd/" + QByteArray::number(descriptor);
}

QString RealPathOf(int descriptor)
{
    QByteArray buffer(4096, '\0');
    const ssize_t length = ::readlink(ProcFdPath(descriptor).constData(), buffer.data(), buffer.size());
    if (length <= 0 || length >= buffer.size()) {
        return {};
    }
    buffer.truncate(length);
    if (!buffer.startsWith('/') || buffer.endsWith(" (deleted)")) {
        return {};
    }
    return QFile::decodeName(buffer);
}

// fchmod refuses O_PATH descriptors; the descriptor's /proc entry reaches the
// very same inode, never a path looked up again.
bool ChangeMode(int descriptor, mode_t mode)
{
    if (::fchmod(descriptor, mode) == 0) {
        return true;
    }
    return errno == EBADF && ::chmod(ProcFdPath(descriptor).constData(), mode) == 0;
}

// Which file system and which mount an entry belongs to.
struct TIdentity {
    quint32 devMajor = 0;
    quint32 devMinor = 0;
    quint64 inode = 0;
    quint64 mountId = 0;
    bool hasMountId = false;
    bool mountRoot = false;
    mode_t mode = 0;
};

bool Identify(int folder, const char* name, int flags, TIdentity& identity)
{
    struct statx result {};
    if (::statx(folder, name, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                STATX_TYPE | STATX_MODE | STATX_INO | STATX_MNT_ID, &result) != 0) {
        return false;
    }
    identity.devMajor = result.stx_dev_major;
    identity.devMinor = result.stx_dev_minor;
    identity.inode = result.stx_ino;
    identity.hasMountId = (result.stx_mask & STATX_MNT_ID) != 0;
    identity.mountId = result.stx_mnt_id;
    identity.mountRoot = (result.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0
                         && (result.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    identity.mode = result.stx_mode;
    return true;
}

bool SameInode(int descriptor, const TIdentity& expected)
{
    TIdentity actual;
    return Identify(descriptor, "", AT_EMPTY_PATH, actual) && actual.inode == expected.inode
           && actual.devMajor == expected.devMajor && actual.devMinor == expected.devMinor;
}

// A folder mounted inside (also a bind mount of the same file system).
bool OnAnotherMount(const TIdentity& entry, const TIdentity& top)
{
    if (entry.devMajor != top.devMajor || entry.devMinor != top.devMinor || entry.mountRoot) {
        return true;
    }
    return entry.hasMountId && top.hasMountId && entry.mountId != top.mountId;
}

// Opens the folder `name` in `parent` for listing, only when it is still the
// entry `expected` describes. A folder without the owner's rights gets them
// through its own descriptor first.
int OpenForReading(int parent, const char* name, const TIdentity& expected, int* error)
{
    int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0 && errno == EACCES) {
        const int handle = ::openat(parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (handle >= 0) {
            if (SameInode(handle, expected) && ChangeMode(handle, (expected.mode & 07777) | S_IRWXU)) {
                folder = ::openat(handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            }
            ::close(handle);
        }
    }
    if (folder < 0) {
        *error = errno;
        return -1;
    }
    if (!SameInode(folder, expected)) {
        ::close(folder);
        *error = ESTALE;
        return -1;
    }
    return folder;
}

QList<QByteArray> EntryNames(int folder)
{
    QList<QByteArray> names;
    const int copy = ::dup(folder);
    if (copy < 0) {
        return names;
    }
    DIR* listing = ::fdopendir(copy);
    if (!listing) {
        ::close(copy);
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") {
            names.append(name);
        }
    }
    ::closedir(listing);
    return names;
}

// Walks one removal; collects what stays behind.
class TTreeWalk final {
public:
    TTreeWalk(const QString& top, const TIdentity& topIdentity)
        : m_top(top), m_topIdentity(topIdentity) {}

    void RemoveContents(int folder, const QByteArray& relative, int depth)
    {
        struct stat own {};
        if (::fstat(folder, &own) == 0 && (own.st_mode & S_IRWXU) != S_IRWXU) {
            ::fchmod(folder, (own.st_mode & 07777) | S_IRWXU);
        }
        for (const QByteArray& name : EntryNames(folder)) {
            RemoveEntry(folder, name, relative.isEmpty() ? name : relative + '/' + name, depth);
        }
    }

    void Report(const QByteArray& relative, const QString& why)
    {
        if (m_problems.size() < kMaxProblems) {
            m_problems.append(QStringLiteral("\"%1\" stayed: %2").arg(Display(relative), why));
        }
        ++m_problemCount;
    }

    QStringList Problems() const
    {
        QStringList problems = m_problems;
        if (m_problemCount > m_problems.size()) {
            problems.append(QStringLiteral("%1 more entries stayed.").arg(m_problemCount - m_problems.size()));
        }
        return problems;
    }

private:
    QString Display(const QByteArray& relative) const
    {
        return relative.isEmpty() ? m_top : m_top + QLatin1Char('/') + QFile::decodeName(relative);
    }

    void RemoveEntry(int folder, const QByteArray& name, const QByteArray& relative, int depth)
    {
        TIdentity entry;
        if (!Identify(folder, name.constData(), 0, entry)) {
            if (errno != ENOENT) {
                Report(relative, ErrnoText(errno));
            }
            return;
        }
        if (S_ISDIR(entry.mode)) {
            if (OnAnotherMount(entry, m_topIdentity)) {
                Report(relative, QStringLiteral("another file system is mounted there; it was left alone"));
                return;
            }
            if (depth >= kMaxDepth) {
                Report(relative, QStringLiteral("folders nested too deeply"));
                return;
            }
            int error = 0;
            const int inner = OpenForReading(folder, name.constData(), entry, &error);
            if (inner < 0) {
                Report(relative, error == ESTALE ? QStringLiteral("it changed while it was being removed")
                                                 : ErrnoText(error));
                return;
            }
            RemoveContents(inner, relative, depth + 1);
            ::close(inner);
        }
        // Removes the entry itself, never what a link points to; a folder
        // swapped in meanwhile is removed only when empty.
        if (::unlinkat(folder, name.constData(), S_ISDIR(entry.mode) ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT) {
            Report(relative, ErrnoText(errno));
        }
    }

    QString m_top;
    TIdentity m_topIdentity;
    QStringList m_problems;
    int m_problemCount = 0;
};

QByteArray WithoutTrailingParts(QByteArray path)
{
    for (;;) {
        if (path.size() > 1 && path.endsWith('/')) {
            path.chop(1);
        } else if (path.size() > 2 && path.endsWith("/.")) {
            path.chop(2);
        } else {
            return path;
        }
    }
}

} // namespace

TOpenedFolder TOpenedFolder::Open(const QString& path)
{
    TOpenedFolder result;
    const QByteArray bytes = WithoutTrailingParts(QFile::encodeName(path));
    result.m_path = QFile::decodeName(bytes);
    const qsizetype slash = bytes.lastIndexOf('/');
    if (!bytes.startsWith('/') || slash < 0 || bytes == "/") {
        result.m_error = QStringLiteral("\"%1\" is not an absolute path below the root folder.").arg(result.m_path);
        return result;
    }
    result.m_name = bytes.mid(slash + 1);
    if (result.m_name == "." || result.m_name == "..") {
        result.m_error = QStringLiteral("\"%1\" does not name a folder of its own.").arg(result.m_path);
        return result;
    }
    const QByteArray parent = slash == 0 ? QByteArray("/") : bytes.left(slash);
    result.m_parent = ::open(parent.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (result.m_parent < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            result.m_state = TState::Missing;
        } else {
            result.m_error = QStringLiteral("\"%1\" cannot be opened: %2").arg(result.m_path, ErrnoText(errno));
        }
        return result;
    }
    TIdentity entry;
    if (!Identify(result.m_parent, result.m_name.constData(), 0, entry)) {
        if (errno == ENOENT) {
            result.m_state = TState::Missing;
        } else {
            result.m_error = QStringLiteral("\"%1\" cannot be opened: %2").arg(result.m_path, ErrnoText(errno));
        }
        return result;
    }
    if (S_ISLNK(entry.mode)) {
        result.m_state = TState::Link;
        return result;
    }
    if (!S_ISDIR(entry.mode)) {
        result.m_state = TState::NotAFolder;
        return result;
    }
    result.m_folder = ::openat(result.m_parent, result.m_name.constData(),
                               O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (result.m_folder < 0) {
        // Swapped for something else since it was looked at.
        result.m_error = errno == ENOTDIR || errno == ELOOP
                             ? QStringLiteral("\"%1\" changed while it was being opened.").arg(result.m_path)
                             : QStringLiteral("\"%1\" cannot be opened: %2").arg(result.m_path, ErrnoText(errno));
        return result;
    }
    result.m_state = TState::Opened;
    return result;
}

TOpenedFolder::TOpenedFolder(TOpenedFolder&& other) noexcept
    : m_state(other.m_state), m_path(std::move(other.m_path)), m_error(std::move(other.m_error)),
      m_name(std::move(other.m_name)), m_parent(std::exchange(other.m_parent, -1)),
      m_folder(std::exchange(other.m_folder, -1))
{
}

TOpenedFolder& TOpenedFolder::operator=(TOpenedFolder&& other) noexcept
{
    if (this != &other) {
        Close();
        m_state = other.m_state;
        m_path = std::move(other.m_path);
        m_error = std::move(other.m_error);
        m_name = std::move(other.m_name);
        m_parent = std::exchange(other.m_parent, -1);
        m_folder = std::exchange(other.m_folder, -1);
    }
    return *this;
}

TOpenedFolder::~TOpenedFolder()
{
    Close();
}

void TOpenedFolder::Close()
{
    if (m_folder >= 0) {
        ::close(m_folder);
        m_folder = -1;
    }
    if (m_parent >= 0) {
        ::close(m_parent);
        m_parent = -1;
    }
}

QString TOpenedFolder::RealPath() const
{
    if (m_state == TState::Opened) {
        return RealPathOf(m_folder);
    }
    if (m_state == TState::Link) {
        const QString parent = RealPathOf(m_parent);
        if (parent.isEmpty()) {
            return {};
        }
        return (parent == QLatin1String("/") ? parent : parent + QLatin1Char('/')) + QFile::decodeName(m_name);
    }
    return {};
}

QString TOpenedFolder::LinkTargetRealPath() const
{
    if (m_state != TState::Link) {
        return {};
    }
    const int target = ::openat(m_parent, m_name.constData(), O_PATH | O_CLOEXEC);
    if (target < 0) {
        return {};
    }
    const QString real = RealPathOf(target);
    ::close(target);
    return real;
}

bool TOpenedFolder::HoldsFile(const QString& name) const
{
    int folder = -1;
    if (m_state == TState::Opened) {
        folder = ::dup(m_folder);
    } else if (m_state == TState::Link) {
        folder = ::openat(m_parent, m_name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    if (folder < 0) {
        return false;
    }
    struct stat entry {};
    const bool found = ::fstatat(folder, QFile::encodeName(name).constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0
                       && S_ISREG(entry.st_mode);
    ::close(folder);
    return found;
}

bool TOpenedFolder::RemoveLink(QString* error)
{
    struct stat entry {};
    if (m_state != TState::Link || ::fstatat(m_parent, m_name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0
        || !S_ISLNK(entry.st_mode)) {
        if (error) {
            *error = QStringLiteral("\"%1\" is no longer a link.").arg(m_path);
        }
        return false;
    }
    if (::unlinkat(m_parent, m_name.constData(), 0) != 0 && errno != ENOENT) {
        if (error) {
            *error = QStringLiteral("The link \"%1\" could not be removed: %2").arg(m_path, ErrnoText(errno));
        }
        return false;
    }
    return true;
}

TOpenedFolder::TRemoval TOpenedFolder::RemoveTree()
{
    TRemoval result;
    TIdentity top;
    if (m_state != TState::Opened || !Identify(m_folder, "", AT_EMPTY_PATH, top)) {
        result.Problems.append(QStringLiteral("\"%1\" is not an open folder.").arg(m_path));
        return result;
    }
    TTreeWalk walk(m_path, top);
    int error = 0;
    const int folder = OpenForReading(m_parent, m_name.constData(), top, &error);
    if (folder < 0) {
        walk.Report({}, error == ESTALE ? QStringLiteral("it changed while it was being removed") : ErrnoText(error));
    } else {
        walk.RemoveContents(folder, {}, 0);
        ::close(folder);
        TIdentity now;
        if (Identify(m_parent, m_name.constData(), 0, now) && now.inode == top.inode
            && ::unlinkat(m_parent, m_name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
            walk.Report({}, ErrnoText(errno));
        }
    }
    struct stat left {};
    result.Gone = ::fstatat(m_parent, m_name.constData(), &left, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
    result.Problems = walk.Problems();
    if (!result.Gone && result.Problems.isEmpty()) {
        result.Problems.append(QStringLiteral("\"%1\" is still there.").arg(m_path));
    }
    return result;
}

} // namespace Platform
