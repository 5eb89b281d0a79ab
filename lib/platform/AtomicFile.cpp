#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

constexpr int kNameAttempts = 32;

// Closes a descriptor when it goes out of scope.
class TFd {
public:
    explicit TFd(int fd) : m_fd(fd) {}
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    ~TFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int Get() const { return m_fd; }
    // Closes now, reporting whether the close succeeded (a write error can
    // surface only here on some file systems).
    bool Close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool Fail(QString* error, const QString& what)
{
    if (error)
        *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool WriteAll(int fd, QByteArrayView data)
{
    const char* p = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, p, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += written;
        left -= written;
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const QString& path, QByteArrayView data, bool syncToDisk, QString* error)
{
    return WriteFileAtomically(path, [data](const TAtomicWrite& write) { return write(data); }, syncToDisk, error);
}

bool WriteFileAtomically(const QString& path, const std::function<bool(const TAtomicWrite& write)>& produce,
                         bool syncToDisk, QString* error)
{
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray name = QFile::encodeName(info.fileName());
    if (name.isEmpty()) {
        errno = EISDIR;
        return Fail(error, QStringLiteral("Cannot write \"%1\"").arg(path));
    }

    TFd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0)
        return Fail(error, QStringLiteral("Cannot open the folder of \"%1\"").arg(path));

    // A file being replaced keeps its permissions; a link is not looked through.
    mode_t mode = 0666;
    struct stat present {};
    const bool replacing = ::fstatat(dir.Get(), name.constData(), &present, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing && S_ISDIR(present.st_mode)) {
        errno = EISDIR;
        return Fail(error, QStringLiteral("Cannot write \"%1\"").arg(path));
    }

    QByteArray tempName;
    int fd = -1;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        tempName = '.' + name + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
        fd = ::openat(dir.Get(), tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return Fail(error, QStringLiteral("Cannot create a temporary file beside \"%1\"").arg(path));
    TFd temp(fd);
    const auto discard = [&](const QString& what) {
        const int saved = errno;
        temp.Close();
        ::unlinkat(dir.Get(), tempName.constData(), 0);
        errno = saved;
        return Fail(error, what);
    };

    if (replacing && S_ISREG(present.st_mode) && ::fchmod(temp.Get(), present.st_mode & 07777) != 0)
        return discard(QStringLiteral("Cannot keep the permissions of \"%1\"").arg(path));
    bool written = true;
    const bool produced = produce([&](QByteArrayView piece) { return written = written && WriteAll(temp.Get(), piece); });
    if (!written)
        return discard(QStringLiteral("Cannot write \"%1\"").arg(path));
    if (!produced) {
        errno = ECANCELED;
        return discard(QStringLiteral("Cannot write \"%1\"").arg(path));
    }
    if (syncToDisk && ::fsync(temp.Get()) != 0)
        return discard(QStringLiteral("Cannot flush \"%1\" to the disk").arg(path));
    if (!temp.Close())
        return discard(QStringLiteral("Cannot write \"%1\"").arg(path));
    if (::renameat(dir.Get(), tempName.constData(), dir.Get(), name.constData()) != 0)
        return discard(QStringLiteral("Cannot replace \"%1\"").arg(path));
    // The rename itself reaches the disk with the folder.
    if (syncToDisk)
        ::fsync(dir.Get());
    return true;
}

} // namespace Platform
