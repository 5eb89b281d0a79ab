#pragma once

#include "Tamb/Internet/DownloadFile.h"

#include <QString>

#include <atomic>
#include <functional>
#include <thread>

namespace Larkspan {

// The installer's file name: "installer_larkspan" with the extension of the
// address's file name when that is plain letters and digits.
QString InstallerFileName(const QString& sourceUrl);

// Downloads the installer on a thread of its own into a new folder only this
// user can enter, under the temporary folder (a fixed name in a shared folder
// could be taken or swapped by someone else first). The file is never made
// executable; a failed download leaves neither file nor folder behind.
class TDownloadThread final {
public:
    enum class TOutcome {
        Downloaded, // the file is at DestPath
        Failed,     // the transfer failed or was cancelled
        Mismatch,   // the file did not match the expected SHA-256 and was removed
    };
    // How it ended, reported on the download thread, with the reason.
    using TFinished = std::function<void(TOutcome outcome, const QString& reason)>;

    // Makes the folder; throws std::runtime_error when it cannot. With
    // `sha256` (hex) given, a file that does not match it is removed again;
    // with `size` (bytes) given, the file must have exactly that size, else
    // it may have at most Tamb::TDownloadLimits::kDefaultMaxBytes.
    TDownloadThread(QString sourceUrl, Tamb::THttpsOptions options, QString sha256 = {}, qint64 size = -1);
    // Waits for the thread: call Cancel first to make that quick.
    ~TDownloadThread();
    TDownloadThread(const TDownloadThread&) = delete;
    TDownloadThread& operator=(const TDownloadThread&) = delete;

    void Start(Tamb::THTTPDownloadWorkProc progress, TFinished finished);
    bool Done() const { return m_done.load(); }
    void Join();

    const QString& DestPath() const { return m_destPath; }
    const QString& SourceURL() const { return m_sourceUrl; }
    std::thread::id ThreadId() const { return m_thread.get_id(); }

private:
    void Run(const Tamb::THTTPDownloadWorkProc& progress, const TFinished& finished);

    bool Matches() const;
    void RemoveAll() const;

    QString m_sourceUrl;
    Tamb::THttpsOptions m_options;
    QString m_sha256;
    qint64 m_size = -1;
    QString m_folder;
    QString m_destPath;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace Larkspan
