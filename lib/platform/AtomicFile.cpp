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

bool Fail(QString* error, const QString& text, int code)
{
    if (error != nullptr) {
        *error = code != 0 ? text + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code)) : text;
    }
    return false;
}

// Closes a descriptor when it goes out of scope.
struct TFd {
    int fd = -1;
    ~TFd()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

bool WriteAll(int fd, const QByteArray& data)
{
    const char* next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    const QFileInfo info(path);
    const QByteArray name = QFile::encodeName(info.fileName());
    if (name.isEmpty() || name == "." || name == "..") {
        return Fail(error, QStringLiteral("\"%1\" names no file").arg(path), 0);
    }
    TFd folder;
    folder.fd = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd < 0) {
        return Fail(error, QStringLiteral("Cannot open the folder of \"%1\"").arg(path), errno);
    }
    struct stat existing {};
    if (::fstatat(folder.fd, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(existing.st_mode)) {
        return Fail(error, QStringLiteral("\"%1\" is a folder").arg(path), 0);
    }

    QByteArray temporary;
    TFd file;
    for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
        temporary = "." + name + "." + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        file.fd = ::openat(folder.fd, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           0666);
        if (file.fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (file.fd < 0) {
        return Fail(error, QStringLiteral("Cannot create a file beside \"%1\"").arg(path), errno);
    }
    const auto discard = [&](const QString& text) {
        const int code = errno;
        ::unlinkat(folder.fd, temporary.constData(), 0);
        return Fail(error, text, code);
    };
    if (!WriteAll(file.fd, data) || ::fsync(file.fd) != 0) {
        return discard(QStringLiteral("Cannot write \"%1\"").arg(path));
    }
    const int closed = ::close(file.fd);
    file.fd = -1;
    if (closed != 0) {
        return discard(QStringLiteral("Cannot write \"%1\"").arg(path));
    }
    if (::renameat(folder.fd, temporary.constData(), folder.fd, name.constData()) != 0) {
        return discard(QStringLiteral("Cannot replace \"%1\"").arg(path));
    }
    ::fsync(folder.fd); // the rename itself reaches the disk
    return true;
}

} // namespace Platform
