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
    // How it ended, reported on the download thread: downloaded (the file is
    // at DestPath), or not, with the reason.
    using TFinished = std::function<void(bool downloaded, const QString& reason)>;

    // Makes the folder; throws std::runtime_error when it cannot.
    TDownloadThread(QString sourceUrl, Tamb::THttpsOptions options);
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

    QString m_sourceUrl;
    Tamb::THttpsOptions m_options;
    QString m_folder;
    QString m_destPath;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace Larkspan
