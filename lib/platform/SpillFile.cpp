#include "platform/SpillFile.h"

#include "platform/KnownFolders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

TSpillFile::TSpillFile(int descriptor)
    : m_descriptor(descriptor)
{
}

TSpillFile::~TSpillFile()
{
    ::close(m_descriptor);
}

std::unique_ptr<TSpillFile> TSpillFile::Create(const QString& folder, QString& error)
{
    const QString base = folder.isEmpty() ? KnownFolderPath(TKnownFolder::Temp) : folder;
    const QByteArray path = base.toLocal8Bit();
    // An unnamed file where the file system has them; else a private named one
    // that is unlinked at once.
    int descriptor = ::open(path.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0) {
        QByteArray pattern = path + "/larkspan-packets-XXXXXX";
        descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (descriptor >= 0) {
            ::unlink(pattern.constData());
        }
    }
    if (descriptor < 0) {
        error = QStringLiteral("Could not create a temporary file in \"%1\": %2").arg(base, qt_error_string(errno));
        return nullptr;
    }
    return std::unique_ptr<TSpillFile>(new TSpillFile(descriptor));
}

qint64 TSpillFile::Append(const QByteArray& data, QString& error)
{
    const qint64 offset = m_size;
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t written = ::pwrite(m_descriptor, data.constData() + done, static_cast<size_t>(data.size() - done),
                                         static_cast<off_t>(offset + done));
        if (written > 0) {
            done += written;
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        error = qt_error_string(written < 0 ? errno : ENOSPC);
        // Whatever went in is no longer wanted.
        [[maybe_unused]] const int trimmed = ::ftruncate(m_descriptor, static_cast<off_t>(offset));
        return -1;
    }
    m_size += data.size();
    return offset;
}

QByteArray TSpillFile::Read(qint64 offset, qint64 size) const
{
    QByteArray data(size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::pread(m_descriptor, data.data() + done, static_cast<size_t>(size - done),
                                    static_cast<off_t>(offset + done));
        if (got > 0) {
            done += got;
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return {};
    }
    return data;
}

void TSpillFile::Discard(qint64 offset, qint64 size)
{
    if (size <= 0) {
        return;
    }
    if (offset + size >= m_size) {
        // The tail: the file simply gets shorter.
        m_size = offset;
        [[maybe_unused]] const int trimmed = ::ftruncate(m_descriptor, static_cast<off_t>(offset));
        return;
    }
    // Elsewhere a hole, where the file system can make one; without, the
    // space comes back when the file closes.
    [[maybe_unused]] const int punched =
        ::fallocate(m_descriptor, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                    static_cast<off_t>(size));
}

} // namespace Platform
