#include "Tamb/Internet/DownloadFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Tamb {
namespace {

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The file being written; removed again unless Keep() was called.
class TDownloadTarget final {
public:
    explicit TDownloadTarget(const QString& path) : m_path(QFile::encodeName(path))
    {
        // Never through a link and never onto an existing file.
        m_fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            throw EHttpsError(QStringLiteral("Could not create \"%1\": %2").arg(path, SystemError(errno)));
        }
    }
    ~TDownloadTarget()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        if (!m_kept) {
            ::unlink(m_path.constData());
        }
    }
    TDownloadTarget(const TDownloadTarget&) = delete;
    TDownloadTarget& operator=(const TDownloadTarget&) = delete;

    bool Write(const char* data, qsizetype size)
    {
        while (size > 0) {
            const ssize_t written = ::write(m_fd, data, static_cast<size_t>(size));
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                m_error = QStringLiteral("Could not write the file: %1").arg(SystemError(written < 0 ? errno : ENOSPC));
                return false;
            }
            data += written;
            size -= written;
        }
        return true;
    }

    void Keep()
    {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) {
            throw EHttpsError(QStringLiteral("Could not write the file: %1").arg(SystemError(errno)));
        }
        m_kept = true;
    }

    const QString& Error() const { return m_error; }

private:
    QByteArray m_path;
    int m_fd = -1;
    bool m_kept = false;
    QString m_error;
};

bool Fail(QString* reason, const QString& text)
{
    if (reason != nullptr) {
        *reason = text;
    }
    return false;
}

} // namespace

bool DownloadFile(const QString& url, const QString& path, THTTPDownloadWorkGroup* progress,
                  const THttpsOptions& options, QString* reason)
{
    try {
        RequireHttps(url);
        THttpsOptions download = options;
        download.FollowRedirects = true;
        THttpsClient client(download);
        TDownloadTarget target(path);
        const auto onProgress = [progress](qint64 done, qint64 total) {
            if (progress == nullptr) {
                return true;
            }
            progress->FTotal = total > 0 ? total : 0;
            if (progress->P) {
                progress->P(progress->FCancel, done, progress->FTotal);
            }
            return !progress->FCancel;
        };
        bool stopped = false;
        const THttpsClient::TResult result = client.Get(
            url, [&target](const char* data, qsizetype size) { return target.Write(data, size); }, onProgress,
            stopped);
        if (progress != nullptr && progress->FCancel) {
            return Fail(reason, QStringLiteral("The download was cancelled."));
        }
        if (stopped) {
            return Fail(reason, target.Error());
        }
        if (result.Status < 200 || result.Status > 299) {
            return Fail(reason, QStringLiteral("HTTP error %1").arg(result.Status));
        }
        if (result.Received == 0) {
            return Fail(reason, QStringLiteral("The server sent an empty file."));
        }
        if (result.Announced >= 0 && result.Received != result.Announced) {
            return Fail(reason, QStringLiteral("The download ended after %1 of %2 bytes.")
                                    .arg(result.Received)
                                    .arg(result.Announced));
        }
        target.Keep();
        return true;
    } catch (const EHttpsError& error) {
        return Fail(reason, error.Message());
    } catch (const std::exception& error) {
        return Fail(reason, QString::fromUtf8(error.what()));
    }
}

} // namespace Tamb
