#include "tools/DownloadThread.h"

#include "Tamb/SystemThreads/HandOff.h"
#include "platform/KnownFolders.h"
#include "platform/PrivateFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <stdexcept>

namespace Larkspan {
namespace {

bool IsPlainWord(const QString& text)
{
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        if (c.unicode() > 127 || !c.isLetterOrNumber()) {
            return false;
        }
    }
    return true;
}

QString MakePrivateFolder()
{
    QString error;
    const QString folder = Platform::MakePrivateFolder(Platform::KnownFolderPath(Platform::TKnownFolder::Temp),
                                                       QStringLiteral("larkspan-update-"), &error);
    if (folder.isEmpty()) {
        throw std::runtime_error("Could not make a folder for the download: " + error.toStdString());
    }
    return folder;
}

} // namespace

QString InstallerFileName(const QString& sourceUrl)
{
    const QString fileName = QUrl(sourceUrl).fileName();
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1);
    QString name = QStringLiteral("installer_larkspan");
    if (IsPlainWord(extension)) {
        name += u'.' + extension;
    }
    return name;
}

TDownloadThread::TDownloadThread(QString sourceUrl, Tamb::THttpsOptions options, QString sha256, qint64 size)
    : m_sourceUrl(std::move(sourceUrl)), m_options(std::move(options)), m_sha256(std::move(sha256)), m_size(size),
      m_folder(MakePrivateFolder()),
      m_destPath(m_folder + u'/' + InstallerFileName(m_sourceUrl))
{
}

TDownloadThread::~TDownloadThread()
{
    Join();
}

void TDownloadThread::Start(Tamb::THTTPDownloadWorkProc progress, TFinished finished)
{
    m_thread = std::thread([this, progress = std::move(progress), finished = std::move(finished)] {
        Run(progress, finished);
    });
}

void TDownloadThread::Join()
{
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void TDownloadThread::Run(const Tamb::THTTPDownloadWorkProc& progress, const TFinished& finished)
{
    Tamb::THTTPDownloadWorkGroup group;
    group.P = progress;
    QString reason;
    TOutcome outcome = TOutcome::Downloaded;
    Tamb::TDownloadLimits limits;
    limits.ExpectedSize = m_size;
    if (!Tamb::DownloadFile(m_sourceUrl, m_destPath, &group, m_options, &reason, limits)) {
        outcome = TOutcome::Failed;
    } else if (!Matches()) {
        outcome = TOutcome::Mismatch;
        reason = QStringLiteral("The installer does not match its SHA-256 checksum.");
    }
    if (outcome != TOutcome::Downloaded) {
        RemoveAll();
    }
    try {
        finished(outcome, reason);
    } catch (...) {
        // Nobody is left to tell (the program is closing).
    }
    m_done.store(true);
    Tamb::HandOff::WakeUiThread();
}

bool TDownloadThread::Matches() const
{
    if (m_sha256.isEmpty()) {
        return true;
    }
    QFile file(m_destPath);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        return false;
    }
    return QString::fromLatin1(hash.result().toHex()).compare(m_sha256.trimmed(), Qt::CaseInsensitive) == 0;
}

void TDownloadThread::RemoveAll() const
{
    QFile::remove(m_destPath);
    QDir().rmdir(m_folder);
}

} // namespace Larkspan
