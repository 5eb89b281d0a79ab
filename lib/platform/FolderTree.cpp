/*
 * Opens a folder by descriptor and then inspects, lists, reads, writes or removes it relative to
 * that descriptor, so a path swapped in the meantime does not redirect the work.
 * TOpenedFolder::Open keeps two descriptors, one for the parent and one for the folder itself, and
 * sets the state that the other methods check first. Removal compares the inode and device seen
 * earlier with what it has opened before it goes on, and TTreeWalk recurses depth first while
 * collecting what could not be removed. Both descriptors are O_PATH, so listing a folder means
 * opening it once more for reading.
 */
#include "platform/FolderTree.h"

#include "platform/BoundedRead.h"

#include <QFile>
#include <QRandomGenerator>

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

// Names the inode behind an open descriptor; it is valid only in this process and while the
// descriptor stays open.
QByteArray ProcFdPath(int descriptor)
{
    return "/proc/self/fd/" + QByteArray::number(descriptor);
}

QString RealPathOf(int descriptor)
{
    QByteArray buffer(4096, '\0');
    const ssize_t length = ::readlink(ProcFdPath(descriptor).constData(), buffer.data(), buffer.size());
    // readlink adds no terminator and cuts long targets silently, so a result that fills the
    // buffer counts as truncated.
    if (length <= 0 || length >= buffer.size()) {
        return {};
    }
    buffer.truncate(length);
    // The kernel appends " (deleted)" once the name is gone, and descriptors without a path give
    // targets that do not start with "/". Neither is a usable path, so the result is empty.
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
    // False when the kernel does not report mount numbers; `mountId` must then not be compared.
    bool hasMountId = false;
    bool mountRoot = false;
    // File type and permission bits together, as in st_mode.
    mode_t mode = 0;
};

// Describes `name` in `folder`, or the descriptor itself when `name` is empty and `flags` holds
// AT_EMPTY_PATH. Links are described and not followed. On failure errno is left for the caller to
// read.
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
    // The mask tells which of the requested fields were really filled in.
    identity.hasMountId = (result.stx_mask & STATX_MNT_ID) != 0;
    identity.mountId = result.stx_mnt_id;
    // An attribute bit means something only when the attributes mask says that it is supported;
    // otherwise the entry counts as no mount root.
    identity.mountRoot = (result.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0
                         && (result.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    identity.mode = result.stx_mode;
    return true;
}

// Inode numbers repeat across file systems, so the device numbers have to match too. A failed
// lookup counts as a different inode.
bool SameInode(int descriptor, const TIdentity& expected)
{
    TIdentity actual;
    return Identify(descriptor, "", AT_EMPTY_PATH, actual) && actual.inode == expected.inode
           && actual.devMajor == expected.devMajor && actual.devMinor == expected.devMinor;
}

// A folder mounted inside (also a bind mount of the same file system).
bool OnAnotherMount(const TIdentity& entry, const TIdentity& top)
{
    // Different devices reveal an ordinary mount. A bind mount of the same file system has equal
    // device numbers, so the mount root flag and, below, the mount number have to reveal it.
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
    // With O_NOFOLLOW and O_DIRECTORY, a link or a file swapped in under this name makes the call
    // fail.
    int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0 && errno == EACCES) {
        // O_PATH needs no read permission on the folder itself, so it gives a handle where the
        // call above was refused.
        const int handle = ::openat(parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (handle >= 0) {
            // The identity is checked before the mode is changed, so a folder swapped in keeps its
            // permissions. Owner rights are added to the existing bits: 0055 becomes 0755.
            if (SameInode(handle, expected) && ChangeMode(handle, (expected.mode & 07777) | S_IRWXU)) {
                // Opens "." through the handle and not the name again, so it is the inode whose
                // mode was just changed.
                folder = ::openat(handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            }
            ::close(handle);
        }
    }
    if (folder < 0) {
        *error = errno;
        return -1;
    }
    // Covers both ways of opening. ESTALE is the signal that RemoveEntry and RemoveTree turn into
    // the "it changed" message.
    if (!SameInode(folder, expected)) {
        ::close(folder);
        *error = ESTALE;
        return -1;
    }
    return folder;
}

// Collects the names before the caller touches anything, so deleting entries cannot disturb a
// listing in progress.
QList<QByteArray> EntryNames(int folder)
{
    QList<QByteArray> names;
    // closedir closes the descriptor given to fdopendir; the copy lets the caller go on using
    // `folder`.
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

    // `skip`: an entry of the top folder left for the caller.
    void RemoveContents(int folder, const QByteArray& relative, int depth, const QByteArray& skip = {})
    {
        // Removing entries needs write and search rights on the folder that holds them. A folder
        // with mode 0555 opens without trouble in OpenForReading, so its missing write right is
        // added here and it becomes 0755.
        struct stat own {};
        if (::fstat(folder, &own) == 0 && (own.st_mode & S_IRWXU) != S_IRWXU) {
            ::fchmod(folder, (own.st_mode & 07777) | S_IRWXU);
        }
        for (const QByteArray& name : EntryNames(folder)) {
            // Applies to the top level alone; an entry of the same name further down is removed
            // like the others.
            if (depth == 0 && !skip.isEmpty() && name == skip) {
                continue;
            }
            // The relative path serves the report only; the removal itself works with the
            // descriptor and the bare name.
            RemoveEntry(folder, name, relative.isEmpty() ? name : relative + '/' + name, depth);
        }
    }

    bool Clean() const { return m_problemCount == 0; }

    void Report(const QByteArray& relative, const QString& why)
    {
        // The text is capped but the count goes on: 25 reports give 20 lines and "5 more entries
        // stayed."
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

    // Handles one entry and calls RemoveContents for a folder, which calls back here for each name
    // inside. `depth` is that of the containing folder, 0 for the top.
    void RemoveEntry(int folder, const QByteArray& name, const QByteArray& relative, int depth)
    {
        TIdentity entry;
        // An entry that has already disappeared is what the caller wanted, so ENOENT is not
        // reported.
        if (!Identify(folder, name.constData(), 0, entry)) {
            if (errno != ENOENT) {
                Report(relative, ErrnoText(errno));
            }
            return;
        }
        if (S_ISDIR(entry.mode)) {
            // Checked before the folder is opened, so nothing inside a mounted file system is
            // touched.
            if (OnAnotherMount(entry, m_topIdentity)) {
                Report(relative, QStringLiteral("another file system is mounted there; it was left alone"));
                return;
            }
            // Stops at folders found at depth 200; files at that depth are still removed.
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
            // Problems inside do not stop the walk. The folder is then not empty, so its own
            // removal below fails and is reported as well: a file kept in a/b accounts for reports
            // on a/b/file, a/b and a.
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
    // Counts reports past the cap too; Clean relies on it.
    int m_problemCount = 0;
};

// Strips "/" and "/." from the end until neither is left: "/a/b/./" becomes "/a/b/." and then
// "/a/b". The size checks keep "/" and "/." whole, and Open refuses both.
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

// Splits the path into parent and last name, opens the parent, looks at the name without following
// it and opens it only when it is a folder. Early returns leave either a state that tells what was
// found or a message in `m_error`.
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
    // Such a name stands for a folder known by another name in another parent, so it could not be
    // removed through this one.
    if (result.m_name == "." || result.m_name == "..") {
        result.m_error = QStringLiteral("\"%1\" does not name a folder of its own.").arg(result.m_path);
        return result;
    }
    // For "/data" the slash is at 0 and the part before it is empty, so the root is named
    // explicitly.
    const QByteArray parent = slash == 0 ? QByteArray("/") : bytes.left(slash);
    // Links in the parent path are followed; only the last name is examined as a link. From here
    // on that name is looked up in this descriptor.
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
    // The link itself is the result: `m_folder` stays unset and later methods follow the link only
    // where they mean to.
    if (S_ISLNK(entry.mode)) {
        result.m_state = TState::Link;
        return result;
    }
    if (!S_ISDIR(entry.mode)) {
        result.m_state = TState::NotAFolder;
        return result;
    }
    // O_NOFOLLOW holds the earlier finding: if the name has become a link since, the call fails
    // instead of opening its target.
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

// The source is left with -1 for both descriptors, so its destructor closes nothing that now
// belongs to this object.
TOpenedFolder::TOpenedFolder(TOpenedFolder&& other) noexcept
    : m_state(other.m_state), m_path(std::move(other.m_path)), m_error(std::move(other.m_error)),
      m_name(std::move(other.m_name)), m_parent(std::exchange(other.m_parent, -1)),
      m_folder(std::exchange(other.m_folder, -1))
{
}

TOpenedFolder& TOpenedFolder::operator=(TOpenedFolder&& other) noexcept
{
    // Without this check a self-assignment would close the very descriptors it is about to keep.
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

// Resets each descriptor after closing it, so a second call does nothing.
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
    // For a link this is the place of the link itself, with the parent resolved;
    // LinkTargetRealPath gives where it leads.
    if (m_state == TState::Link) {
        const QString parent = RealPathOf(m_parent);
        if (parent.isEmpty()) {
            return {};
        }
        // Avoids a double slash for a link directly below the root.
        return (parent == QLatin1String("/") ? parent : parent + QLatin1Char('/')) + QFile::decodeName(m_name);
    }
    return {};
}

QString TOpenedFolder::LinkTargetRealPath() const
{
    if (m_state != TState::Link) {
        return {};
    }
    // Follows the link on purpose. A link whose target is missing cannot be opened and gives an
    // empty path.
    const int target = ::openat(m_parent, m_name.constData(), O_PATH | O_CLOEXEC);
    if (target < 0) {
        return {};
    }
    const QString real = RealPathOf(target);
    ::close(target);
    return real;
}

// Returns a new descriptor that the caller has to close, or -1. A link is followed to the folder
// it names. The descriptor is O_PATH: fit as a base for lookups, not for reading or listing.
int TOpenedFolder::ContentFolder() const
{
    if (m_state == TState::Opened) {
        return ::fcntl(m_folder, F_DUPFD_CLOEXEC, 0);
    }
    if (m_state == TState::Link) {
        return ::openat(m_parent, m_name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    return -1;
}

bool TOpenedFolder::HoldsFile(const QString& name) const
{
    const int folder = ContentFolder();
    if (folder < 0) {
        return false;
    }
    struct stat entry {};
    // Only a regular file counts; a link to a file does not.
    const bool found = ::fstatat(folder, QFile::encodeName(name).constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0
                       && S_ISREG(entry.st_mode);
    ::close(folder);
    return found;
}

bool TOpenedFolder::RemoveLink(QString* error)
{
    struct stat entry {};
    // Looks again right before removing, because the name may have been given to something else
    // since Open.
    if (m_state != TState::Link || ::fstatat(m_parent, m_name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0
        || !S_ISLNK(entry.st_mode)) {
        if (error) {
            *error = QStringLiteral("\"%1\" is no longer a link.").arg(m_path);
        }
        return false;
    }
    // Without AT_REMOVEDIR this call cannot remove a folder, and a link already gone counts as
    // removed.
    if (::unlinkat(m_parent, m_name.constData(), 0) != 0 && errno != ENOENT) {
        if (error) {
            *error = QStringLiteral("The link \"%1\" could not be removed: %2").arg(m_path, ErrnoText(errno));
        }
        return false;
    }
    return true;
}

// Empties the folder, then removes `last` if one is named, then the folder itself. `Gone` comes
// from a final look at the name and not from the steps before it.
TOpenedFolder::TRemoval TOpenedFolder::RemoveTree(const QByteArray& last)
{
    TRemoval result;
    TIdentity top;
    // Identifies the folder through the descriptor held since Open; the checks below compare the
    // name with this inode.
    if (m_state != TState::Opened || !Identify(m_folder, "", AT_EMPTY_PATH, top)) {
        result.Problems.append(QStringLiteral("\"%1\" is not an open folder.").arg(m_path));
        return result;
    }
    TTreeWalk walk(m_path, top);
    int error = 0;
    // `m_folder` is O_PATH and cannot be listed, so the name is opened again and has to lead to
    // the same inode.
    const int folder = OpenForReading(m_parent, m_name.constData(), top, &error);
    if (folder < 0) {
        walk.Report({}, error == ESTALE ? QStringLiteral("it changed while it was being removed") : ErrnoText(error));
    } else {
        walk.RemoveContents(folder, {}, 0, last);
        // The entry kept for last goes only when nothing else stayed, so a
        // removal that stops can be recognised and finished later.
        if (!last.isEmpty() && walk.Clean() && ::unlinkat(folder, last.constData(), 0) != 0 && errno != ENOENT) {
            walk.Report(last, ErrnoText(errno));
        }
        ::close(folder);
        TIdentity now;
        // The name is removed only while it still leads to the emptied folder; another folder put
        // in its place stays, even an empty one.
        if (Identify(m_parent, m_name.constData(), 0, now) && now.inode == top.inode
            && ::unlinkat(m_parent, m_name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
            walk.Report({}, ErrnoText(errno));
        }
    }
    struct stat left {};
    // Only ENOENT proves that the name is gone; other errors leave `Gone` false.
    result.Gone = ::fstatat(m_parent, m_name.constData(), &left, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
    result.Problems = walk.Problems();
    // Makes sure that a folder still present comes with at least one reason.
    if (!result.Gone && result.Problems.isEmpty()) {
        result.Problems.append(QStringLiteral("\"%1\" is still there.").arg(m_path));
    }
    return result;
}

// Looks at the entry, opens it, and compares the two before reading, so the bytes come from the
// regular file that was examined. Works for an opened folder and through a link to one.
TOpenedFolder::TFileRead TOpenedFolder::ReadFile(const QByteArray& name, qint64 maxBytes) const
{
    TFileRead result;
    const int folder = ContentFolder();
    if (folder < 0) {
        result.Error = QStringLiteral("\"%1\" is not an open folder.").arg(m_path);
        return result;
    }
    struct stat before {};
    if (::fstatat(folder, name.constData(), &before, AT_SYMLINK_NOFOLLOW) != 0) {
        result.State = errno == ENOENT ? TFileRead::TState::Missing : TFileRead::TState::Failed;
        result.Error = ErrnoText(errno);
        ::close(folder);
        return result;
    }
    if (!S_ISREG(before.st_mode)) {
        result.State = TFileRead::TState::NotAFile;
        ::close(folder);
        return result;
    }
    // Non-blocking and without following a link: what was looked at may have
    // been swapped for a pipe or a link meanwhile.
    const int file = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    ::close(folder);
    if (file < 0) {
        // With O_NOFOLLOW, ELOOP means that the last name is now a link.
        result.State = errno == ELOOP ? TFileRead::TState::NotAFile : TFileRead::TState::Failed;
        result.Error = ErrnoText(errno);
        return result;
    }
    struct stat opened {};
    // Same inode and device as before the open, or the name was given to another file in between.
    if (::fstat(file, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_ino != before.st_ino
        || opened.st_dev != before.st_dev) {
        result.State = TFileRead::TState::NotAFile;
        ::close(file);
        return result;
    }
    // Turns away a file known to be too large without reading it.
    if (opened.st_size > maxBytes) {
        result.State = TFileRead::TState::TooLarge;
        ::close(file);
        return result;
    }
    QByteArray data;
    int error = 0;
    const bool read = ReadAtMost(file, maxBytes, data, error);
    ::close(file);
    if (!read) {
        result.Error = ErrnoText(error);
        return result;
    }
    // The file may have grown since its size was taken. With a limit of 100, ReadAtMost stops at
    // 101 bytes, and that extra byte shows the excess.
    if (data.size() > maxBytes) {
        result.State = TFileRead::TState::TooLarge;
        return result;
    }
    result.State = TFileRead::TState::Read;
    result.Data = data;
    return result;
}

// Writes a temporary file in the same folder, flushes it and renames it over `name`, so a reader
// finds either the old content or the complete new one.
bool TOpenedFolder::WriteFile(const QByteArray& name, const QByteArray& data, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error) {
            *error = QStringLiteral("\"%1/%2\" could not be written: %3").arg(m_path, QFile::decodeName(name), why);
        }
        return false;
    };
    if (m_state != TState::Opened) {
        return fail(QStringLiteral("the folder is not open"));
    }
    const QByteArray temporary =
        '.' + name + ".new-" + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    // O_EXCL refuses a name that already exists, so no other file is overwritten.
    const int file = ::openat(m_folder, temporary.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file < 0) {
        return fail(ErrnoText(errno));
    }
    qsizetype written = 0;
    // write may take only part of the data, so the loop goes on from where it stopped and repeats
    // a call interrupted by a signal.
    while (written < data.size()) {
        const ssize_t put = ::write(file, data.constData() + written, size_t(data.size() - written));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            break;
        }
        written += put;
    }
    const int saved = written == data.size() ? 0 : (errno ? errno : EIO);
    const bool synced = saved == 0 && ::fsync(file) == 0;
    // Kept at once, because close may overwrite errno before it is reported.
    const int syncError = errno;
    ::close(file);
    // The rename comes after a successful fsync only, so incomplete data never replaces the old
    // file.
    if (!synced || ::renameat(m_folder, temporary.constData(), m_folder, name.constData()) != 0) {
        // Reports the first step that failed: the write, then the fsync, then the rename.
        const int why = saved ? saved : (synced ? errno : syncError);
        ::unlinkat(m_folder, temporary.constData(), 0);
        return fail(ErrnoText(why));
    }
    return true;
}

bool TOpenedFolder::RemoveFile(const QByteArray& name, QString* error)
{
    if (m_state != TState::Opened) {
        return false;
    }
    // Flag 0 keeps this from removing a folder; a file that is already missing counts as success.
    if (::unlinkat(m_folder, name.constData(), 0) != 0 && errno != ENOENT) {
        if (error) {
            *error = QStringLiteral("\"%1/%2\" could not be removed: %3")
                         .arg(m_path, QFile::decodeName(name), ErrnoText(errno));
        }
        return false;
    }
    return true;
}

namespace {

// Appends a folder before its contents, with paths relative to the top. False means that the
// listing is incomplete; what was gathered so far stays in `entries`.
bool ListInto(int folder, const QByteArray& relative, int depth, QList<TOpenedFolder::TEntry>& entries,
              int maxEntries)
{
    using TKind = TOpenedFolder::TEntry::TKind;
    for (const QByteArray& name : EntryNames(folder)) {
        // Checked before adding, so exactly `maxEntries` entries still count as complete: with a
        // limit of 2, the third name gives false.
        if (entries.size() >= maxEntries) {
            return false;
        }
        struct stat entry {};
        if (::fstatat(folder, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            return false;
        }
        const QByteArray path = relative.isEmpty() ? name : relative + '/' + name;
        // Links are not followed, so a link to a folder is Other and is not descended into.
        const TKind kind = S_ISREG(entry.st_mode) ? TKind::File : S_ISDIR(entry.st_mode) ? TKind::Folder : TKind::Other;
        entries.append({kind, path});
        if (kind != TKind::Folder) {
            continue;
        }
        if (depth >= kMaxDepth) {
            return false;
        }
        const int inner = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0) {
            return false;
        }
        const bool complete = ListInto(inner, path, depth + 1, entries, maxEntries);
        ::close(inner);
        if (!complete) {
            return false;
        }
    }
    return true;
}

} // namespace

bool TOpenedFolder::List(QList<TEntry>& entries, int maxEntries) const
{
    entries.clear();
    const int handle = ContentFolder();
    if (handle < 0) {
        return false;
    }
    // Turns the O_PATH handle into a descriptor that can be listed, by way of "." and not the
    // path.
    const int folder = ::openat(handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(handle);
    if (folder < 0) {
        return false;
    }
    const bool complete = ListInto(folder, {}, 0, entries, maxEntries);
    ::close(folder);
    return complete;
}

// Looks for a reason why the folder itself could not be removed and returns the first one found.
// Empty means that none was found or that no folder is open; the contents are not examined.
QString TOpenedFolder::RemovalObstacle() const
{
    if (m_state != TState::Opened) {
        return {};
    }
    struct statx self {};
    struct statx parent {};
    const unsigned mask = STATX_TYPE | STATX_MODE | STATX_UID;
    if (::statx(m_folder, "", AT_EMPTY_PATH, mask, &self) != 0
        || ::statx(m_parent, "", AT_EMPTY_PATH, mask, &parent) != 0) {
        return ErrnoText(errno);
    }
    // An attribute counts only when the file system reports that it supports it.
    const auto has = [](const struct statx& entry, quint64 attribute) {
        return (entry.stx_attributes_mask & attribute) != 0 && (entry.stx_attributes & attribute) != 0;
    };
    const QString parentPath = RealPathOf(m_parent);
    if (has(self, STATX_ATTR_MOUNT_ROOT)) {
        return QStringLiteral("a file system is mounted on it");
    }
    if (has(self, STATX_ATTR_IMMUTABLE) || has(self, STATX_ATTR_APPEND)) {
        return QStringLiteral("it is marked immutable or append-only");
    }
    if (has(parent, STATX_ATTR_IMMUTABLE) || has(parent, STATX_ATTR_APPEND)) {
        return QStringLiteral("its parent folder \"%1\" is marked immutable or append-only").arg(parentPath);
    }
    // Removing a folder changes its parent, which takes write and search rights there. AT_EACCESS
    // tests the effective user, as the removal itself would.
    if (::faccessat(m_parent, ".", W_OK | X_OK, AT_EACCESS) != 0) {
        return QStringLiteral("there is no right to change its parent folder \"%1\" (%2)")
            .arg(parentPath, ErrnoText(errno));
    }
    const uid_t user = ::geteuid();
    // In a sticky parent an entry can be removed by its owner, the parent's owner or root. User
    // 1000 is stopped at a folder of user 1001 in a parent owned by root with mode 1777.
    if ((parent.stx_mode & S_ISVTX) && user != 0 && user != self.stx_uid && user != parent.stx_uid) {
        return QStringLiteral("its parent folder \"%1\" only lets the owners remove what is in it").arg(parentPath);
    }
    return {};
}

} // namespace Platform
