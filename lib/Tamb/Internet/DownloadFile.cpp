#include "Tamb/Internet/DownloadFile.h"

#include "platform/PrivateFile.h"

namespace Tamb {
namespace {

QString Megabytes(qint64 bytes)
{
    return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024));
}

// Watches what the server sends against the limits: the size, and the room
// left on the file system, looked at again after every few megabytes.
class TDownloadGuard final {
public:
    TDownloadGuard(const TDownloadLimits& limits, Platform::TPrivateFile& file) : m_limits(limits), m_file(file) {}

    // Before the request and once the length is announced: is there room?
    bool HasRoomFor(qint64 bytes)
    {
        const qint64 free = m_file.FreeSpace();
        if (free >= 0 && free - m_limits.KeepFree < bytes) {
            m_error = QStringLiteral("Not enough free space for the download in the temporary folder (%1 MB needed, "
                                     "%2 MB free).")
                          .arg(Megabytes(bytes + m_limits.KeepFree), Megabytes(free));
            return false;
        }
        return true;
    }

    bool Announced(qint64 total)
    {
        if (total <= 0 || total == m_announced) {
            return true;
        }
        // A redirect's own small body may be announced first; a length that
        // differs from the expected one is caught at the end.
        m_announced = total;
        if (total > Limit()) {
            return TooLarge();
        }
        return HasRoomFor(total - m_written);
    }

    bool Write(const char* data, qsizetype size)
    {
        if (m_written + size > Limit()) {
            return TooLarge();
        }
        if (!m_file.Write(data, size)) {
            m_error = m_file.Error();
            return false;
        }
        m_written += size;
        if (m_written - m_checkedAt >= kCheckEvery) {
            m_checkedAt = m_written;
            return HasRoomFor(0);
        }
        return true;
    }

    const QString& Error() const { return m_error; }

private:
    static constexpr qint64 kCheckEvery = 4 * 1024 * 1024;

    qint64 Limit() const { return m_limits.ExpectedSize >= 0 ? m_limits.ExpectedSize : m_limits.MaxBytes; }

    bool TooLarge()
    {
        m_error = m_limits.ExpectedSize >= 0
                      ? QStringLiteral("The server sends more than the %1 bytes the file has.").arg(m_limits.ExpectedSize)
                      : QStringLiteral("The download is larger than %1 MB.").arg(Megabytes(m_limits.MaxBytes));
        return false;
    }

    const TDownloadLimits& m_limits;
    Platform::TPrivateFile& m_file;
    qint64 m_announced = -1;
    qint64 m_written = 0;
    qint64 m_checkedAt = 0;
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
                  const THttpsOptions& options, QString* reason, const TDownloadLimits& limits)
{
    try {
        RequireHttps(url);
        THttpsOptions download = options;
        download.FollowRedirects = true;
        THttpsClient client(download);
        Platform::TPrivateFile target(path);
        if (!target.IsOpen()) {
            return Fail(reason, target.Error());
        }
        TDownloadGuard guard(limits, target);
        if (!guard.HasRoomFor(std::max<qint64>(limits.ExpectedSize, 0))) {
            return Fail(reason, guard.Error());
        }
        bool refused = false;
        const auto onProgress = [progress, &guard, &refused](qint64 done, qint64 total) {
            if (!guard.Announced(total)) {
                refused = true;
                return false;
            }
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
            url, [&guard](const char* data, qsizetype size) { return guard.Write(data, size); }, onProgress, stopped);
        if (progress != nullptr && progress->FCancel) {
            return Fail(reason, QStringLiteral("The download was cancelled."));
        }
        if (stopped || refused) {
            return Fail(reason, guard.Error());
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
        if (limits.ExpectedSize >= 0 && result.Received != limits.ExpectedSize) {
            return Fail(reason, QStringLiteral("The download ended after %1 of %2 bytes.")
                                    .arg(result.Received)
                                    .arg(limits.ExpectedSize));
        }
        if (!target.Keep()) {
            return Fail(reason, target.Error());
        }
        return true;
    } catch (const EHttpsError& error) {
        return Fail(reason, error.Message());
    } catch (const std::exception& error) {
        return Fail(reason, QString::fromUtf8(error.what()));
    }
}

} // namespace Tamb
