#include "platform/SpillFile.h"

#include "platform/KnownFolders.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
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

std::unique_ptr<TSpillFile> TSpillFile::CreateInMemory(QString& error)
{
    const int descriptor = ::memfd_create("larkspan-packets", MFD_CLOEXEC);
    if (descriptor >= 0) {
        return std::unique_ptr<TSpillFile>(new TSpillFile(descriptor));
    }
    return Create({}, error);
}

qint64 TSpillFile::Append(const QByteArray& data, QString& error)
{
    const qint64 offset = m_size;
    if (!WriteAt(offset, data.constData(), data.size(), error)) {
        // Whatever went in is no longer wanted.
        [[maybe_unused]] const int trimmed = ::ftruncate(m_descriptor, static_cast<off_t>(offset));
        m_size = offset;
        return -1;
    }
    return offset;
}

qint64 TSpillFile::Reserve(qint64 size)
{
    constexpr qint64 Page = 4096;
    const qint64 offset = (m_size + Page - 1) / Page * Page;
    m_size = offset + size;
    return offset;
}

bool TSpillFile::WriteAt(qint64 offset, const char* data, qint64 size, QString& error)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t written =
            ::pwrite(m_descriptor, data + done, static_cast<size_t>(size - done), static_cast<off_t>(offset + done));
        if (written > 0) {
            done += written;
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        error = qt_error_string(written < 0 ? errno : ENOSPC);
        return false;
    }
    m_size = std::max(m_size, offset + size);
    return true;
}

QByteArray TSpillFile::Read(qint64 offset, qint64 size) const
{
    QByteArray data(size, Qt::Uninitialized);
    return ReadInto(offset, data.data(), size) ? data : QByteArray();
}

bool TSpillFile::ReadInto(qint64 offset, char* into, qint64 size) const
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t got =
            ::pread(m_descriptor, into + done, static_cast<size_t>(size - done), static_cast<off_t>(offset + done));
        if (got > 0) {
            done += got;
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return false;
    }
    return true;
}

void TSpillFile::Clear()
{
    m_size = 0;
    [[maybe_unused]] const int trimmed = ::ftruncate(m_descriptor, 0);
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
