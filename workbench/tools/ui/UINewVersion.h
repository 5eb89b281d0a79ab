#pragma once

#include "tools/DownloadThread.h"

#include "Tamb/Version/Version.h"

#include <QDialog>

#include <atomic>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

namespace Larkspan {

class IShell;

// "New version avalabile!": offers the newer version, downloads the installer
// on Install now and hands it to the desktop's opener; two seconds after a
// successful download the window closes and asks the main window to close.
class TFormNewVersion final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormNewVersion)

public:
    static constexpr int kWidth = 488;
    static constexpr int kHeight = 187;
    static constexpr int kAutoCloseMs = 2000;

    // The status bar's states: running (normal), done (paused), failed (error).
    enum class TBarState { Normal, Paused, Error };

    struct TOffer {
        Tamb::TVersion ThisVersion;
        Tamb::TVersion ServerVersion;
        QString UpdateUrl;
        // Expected SHA-256 of the installer (hex), empty when none was given.
        QString Sha256;
        // The installer's size in bytes, -1 when none was given.
        qint64 Size = -1;
    };

    TFormNewVersion(IShell& shell, TOffer offer, QWidget* parent = nullptr);
    ~TFormNewVersion() override;

    // The buttons' handlers, also the hooks tests drive the window through.
    void InstallNowClick();
    void CancelClick();
    void DoDone();
    void DoError(const QString& reason);
    // What the AutoClose timer does when it fires.
    void AutoCloseTimer();

    // Set once AutoClose closed the window: the main window is to close next.
    bool AutoClosed() const { return m_autoClosed; }
    // Set when the user chose "Skip this version" (which closes the window).
    bool SkipRequested() const { return m_skipRequested; }
    bool Downloading() const { return m_download && !m_download->Done(); }
    TBarState BarState() const { return m_barState; }
    QString StatusText() const;
    QString Headline() const;
    // The installer's path while downloading and after a download.
    QString DownloadPath() const { return m_download ? m_download->DestPath() : QString(); }
    QTimer* AutoClose() const { return m_autoClose; }

    // Closing mid-download acts as Cancel and waits for the download to end.
    void done(int result) override;

Q_SIGNALS:
    // Every status text shown, in order.
    void StatusChanged(const QString& text);

private:
    void Progress(bool& cancel, qint64 done, qint64 total);
    void Finished(TDownloadThread::TOutcome outcome, const QString& reason);
    void SetStatusText(const QString& text);
    void SetBarState(TBarState state);
    void WaitForDownload();

    IShell& m_shell;
    TOffer m_offer;

    QLabel* m_headline = nullptr;
    QWidget* m_statusPanel = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_install = nullptr;
    QPushButton* m_remind = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_skip = nullptr;
    QTimer* m_autoClose = nullptr;

    TBarState m_barState = TBarState::Normal;
    bool m_autoClosed = false;
    bool m_skipRequested = false;
    bool m_closing = false;
    // Written by the user-interface thread, read by the download thread.
    std::atomic<bool> m_downloadCancelRequested{false};
    // Download thread only (after the start).
    int m_lastProgressPercent = -1;
    std::unique_ptr<TDownloadThread> m_download;
};

} // namespace Larkspan
