#include "tools/ui/UINewVersion.h"

#include "tools/UpdateSettings.h"

#include "shell/Prompts.h"
#include "shell/Shell.h"
#include "shell/ui/Artwork.h"
#include "shell/ui/ProductInfo.h"
#include "shell/ui/shared/NamedControls.h"

#include "Tamb/SystemThreads/HandOff.h"
#include "platform/gui/DesktopShell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace Larkspan {
namespace {

const QString kErrorStatus = QStringLiteral("an error occured");

QLabel* BoldValue(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("0.0.0.0"), parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QPushButton* MakeButton(const QString& caption, const QString& name, QWidget* parent)
{
    QPushButton* button = NamedControls::Button(caption, name, parent);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TFormNewVersion::TFormNewVersion(IShell& shell, TOffer offer, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_shell(shell)
    , m_offer(std::move(offer))
{
    setObjectName(QStringLiteral("FormNewVersion"));
    setWindowTitle(QStringLiteral("New version avalabile!"));
    setFixedSize(kWidth, kHeight);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("NewVersionPicture"));
    picture->setPixmap(Artwork::LarkspanLogo(64));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    m_headline = new QLabel(QStringLiteral("There's a new version of Larkspan avalabile"), this);
    m_headline->setObjectName(QStringLiteral("NewVersionHeadline"));
    QFont headlineFont = m_headline->font();
    headlineFont.setPointSizeF(headlineFont.pointSizeF() * 1.2);
    headlineFont.setBold(true);
    m_headline->setFont(headlineFont);
    m_headline->setWordWrap(true);

    auto* versions = new QGridLayout;
    auto* thisCaption = new QLabel(QStringLiteral("This version:"), this);
    auto* serverCaption = new QLabel(QStringLiteral("Server version:"), this);
    QLabel* thisValue = BoldValue(QStringLiteral("ThisVersionValue"), this);
    QLabel* serverValue = BoldValue(QStringLiteral("ServerVersionValue"), this);
    thisValue->setText(m_offer.ThisVersion.ToString());
    serverValue->setText(m_offer.ServerVersion.ToString());
    thisValue->setAccessibleName(thisCaption->text());
    serverValue->setAccessibleName(serverCaption->text());
    versions->addWidget(thisCaption, 0, 0);
    versions->addWidget(thisValue, 0, 1);
    versions->addWidget(serverCaption, 1, 0);
    versions->addWidget(serverValue, 1, 1);
    versions->setColumnStretch(1, 1);

    m_statusPanel = new QWidget(this);
    m_statusPanel->setObjectName(QStringLiteral("StatusPanel"));
    auto* statusCaption = new QLabel(QStringLiteral("Status:"), m_statusPanel);
    m_status = new QLabel(QStringLiteral("work..."), m_statusPanel);
    m_status->setObjectName(QStringLiteral("StatusText"));
    m_status->setAccessibleName(statusCaption->text());
    // A failed download's reason can be a sentence; it wraps rather than
    // running out of the fixed window.
    m_status->setWordWrap(true);
    m_bar = new QProgressBar(m_statusPanel);
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    m_bar->setAccessibleName(QStringLiteral("Progress"));
    m_bar->setRange(0, 0); // marquee
    m_bar->setTextVisible(false);
    auto* statusLayout = new QHBoxLayout(m_statusPanel);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->addWidget(statusCaption);
    statusLayout->addWidget(m_status);
    statusLayout->addWidget(m_bar, 1);
    m_statusPanel->hide();

    m_install = MakeButton(QStringLiteral("&Install now"), QStringLiteral("InstallNowButton"), this);
    m_install->setDefault(true);
    m_remind = MakeButton(QStringLiteral("&Remind me later"), QStringLiteral("RemindLaterButton"), this);
    m_cancel = MakeButton(QStringLiteral("&Cancel"), QStringLiteral("CancelButton"), this);
    m_cancel->hide();
    m_skip = MakeButton(QStringLiteral("Skip this version"), QStringLiteral("SkipVersionButton"), this);
    QPushButton* website = MakeButton(QStringLiteral("Website"), QStringLiteral("WebsiteButton"), this);
    connect(m_install, &QPushButton::clicked, this, &TFormNewVersion::InstallNowClick);
    connect(m_remind, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cancel, &QPushButton::clicked, this, &TFormNewVersion::CancelClick);
    connect(m_skip, &QPushButton::clicked, this, [this] {
        m_skipRequested = true;
        reject();
    });
    connect(website, &QPushButton::clicked, this, [this] {
        if (!Platform::OpenUrl(QUrl(ProductInfo::ProductPageUrl()))) {
            m_shell.AddLog(QStringLiteral("Could not open the product page."), TLogLevel::Warning);
        }
    });

    m_autoClose = new QTimer(this);
    m_autoClose->setObjectName(QStringLiteral("AutoClose"));
    m_autoClose->setInterval(kAutoCloseMs);
    m_autoClose->setSingleShot(false);
    connect(m_autoClose, &QTimer::timeout, this, &TFormNewVersion::AutoCloseTimer);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(website);
    buttons->addStretch(1);
    buttons->addWidget(m_install);
    buttons->addWidget(m_remind);
    buttons->addWidget(m_skip);
    buttons->addWidget(m_cancel);

    auto* text = new QVBoxLayout;
    text->addWidget(m_headline);
    text->addLayout(versions);
    text->addWidget(m_statusPanel);
    text->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addLayout(text, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
}

TFormNewVersion::~TFormNewVersion()
{
    if (m_download) {
        m_downloadCancelRequested.store(true);
        m_closing = true;
        WaitForDownload();
    }
}

QString TFormNewVersion::StatusText() const
{
    return m_status->text();
}

QString TFormNewVersion::Headline() const
{
    return m_headline->text();
}

void TFormNewVersion::InstallNowClick()
{
    if (m_download) {
        return;
    }
    m_downloadCancelRequested.store(false);
    m_lastProgressPercent = -1;
    m_headline->setText(QStringLiteral("Downloading and installing new version from server..."));
    m_statusPanel->show();
    m_install->hide();
    m_remind->hide();
    m_skip->hide();
    m_cancel->show();
    SetStatusText(QStringLiteral("downloading"));
    try {
        m_download = std::make_unique<TDownloadThread>(m_offer.UpdateUrl, UpdateDownloadOptions(), m_offer.Sha256,
                                                       m_offer.Size);
    } catch (const std::exception& error) {
        m_shell.AddLog(QStringLiteral("Could not download the installer. Error: ") + QString::fromUtf8(error.what()),
                       TLogLevel::Warning);
        DoError(kErrorStatus);
        return;
    }
    m_download->Start([this](bool& cancel, qint64 done, qint64 total) { Progress(cancel, done, total); },
                      [this](TDownloadThread::TOutcome outcome, const QString& reason) {
                          try {
                              Tamb::HandOff::RunOnUiThread([&] { Finished(outcome, reason); });
                          } catch (const Tamb::EHandOffClosed&) {
                              // The program is closing; nobody looks at the window.
                          }
                      });
}

void TFormNewVersion::Progress(bool& cancel, qint64 done, qint64 total)
{
    if (m_downloadCancelRequested.load()) {
        cancel = true;
        return;
    }
    const int percent = total > 0 ? static_cast<int>(std::lround(static_cast<double>(done) * 100.0 / total)) : 0;
    if (percent == m_lastProgressPercent) {
        return;
    }
    m_lastProgressPercent = percent;
    try {
        Tamb::HandOff::RunOnUiThread(
            [this, percent] { SetStatusText(QStringLiteral("downloading installer %1%").arg(percent)); });
    } catch (const Tamb::EHandOffClosed&) {
        cancel = true;
    }
}

void TFormNewVersion::Finished(TDownloadThread::TOutcome outcome, const QString& reason)
{
    if (outcome != TDownloadThread::TOutcome::Downloaded) {
        m_shell.AddLog(QStringLiteral("Could not download the installer. Error: ") + reason, TLogLevel::Warning);
        // A wrong file is an error; a failed transfer shows why it failed, so
        // that it does not read as if the user had cancelled it.
        if (outcome == TDownloadThread::TOutcome::Mismatch) {
            DoError(kErrorStatus);
        } else {
            DoError(m_downloadCancelRequested.load() ? QStringLiteral("cancelled") : reason);
        }
        return;
    }
    const QString path = m_download->DestPath();
    if (m_closing) {
        // Closed while the last bytes came in: nobody asked to install any more.
        QFile::remove(path);
        QDir().rmdir(QFileInfo(path).path());
        DoError(QStringLiteral("cancelled"));
        return;
    }
    if (!Platform::OpenDocument(path)) {
        m_shell.AddLog(QStringLiteral("Could not start the installer \"%1\".").arg(path), TLogLevel::Warning);
        DoError(kErrorStatus);
        return;
    }
    DoDone();
}

void TFormNewVersion::DoDone()
{
    SetStatusText(QStringLiteral("download finalised"));
    SetBarState(TBarState::Paused);
    m_cancel->setText(QStringLiteral("&Close"));
    m_autoClose->start();
}

void TFormNewVersion::DoError(const QString& reason)
{
    SetStatusText(reason);
    SetBarState(TBarState::Error);
    m_cancel->setText(QStringLiteral("&Close"));
}

void TFormNewVersion::CancelClick()
{
    if (m_barState != TBarState::Normal) {
        close();
        return;
    }
    if (m_shell.Prompts().Question(QStringLiteral("Are you sure"), TPromptButtons::YesNo) != TPromptAnswer::Yes) {
        return;
    }
    if (m_barState != TBarState::Normal) {
        return; // the download ended while the question was open
    }
    SetStatusText(QStringLiteral("canceling..."));
    m_downloadCancelRequested.store(true);
}

void TFormNewVersion::AutoCloseTimer()
{
    m_autoClose->stop();
    m_autoClosed = true;
    accept();
}

void TFormNewVersion::done(int result)
{
    if (Downloading()) {
        m_closing = true;
        m_downloadCancelRequested.store(true);
        SetStatusText(QStringLiteral("canceling..."));
        WaitForDownload();
    }
    m_autoClose->stop();
    QDialog::done(result);
}

void TFormNewVersion::WaitForDownload()
{
    Tamb::HandOff::WaitOnUiThread([this] { return m_download->Done(); });
    m_download->Join();
}

void TFormNewVersion::SetStatusText(const QString& text)
{
    m_status->setText(text);
    m_status->setToolTip(text);
    Q_EMIT StatusChanged(text);
}

void TFormNewVersion::SetBarState(TBarState state)
{
    m_barState = state;
    if (state == TBarState::Normal) {
        m_bar->setRange(0, 0);
        m_bar->setStyleSheet({});
        return;
    }
    m_bar->setRange(0, 100);
    m_bar->setValue(100);
    // Paused bars are yellow and failed ones red, as the desktop shows them.
    m_bar->setStyleSheet(state == TBarState::Paused ? QStringLiteral("QProgressBar::chunk { background: #D8B600; }")
                                                    : QStringLiteral("QProgressBar::chunk { background: #C42B1C; }"));
}

} // namespace Larkspan
