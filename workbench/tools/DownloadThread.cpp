#include "tools/DownloadThread.h"

#include "Tamb/SystemThreads/HandOff.h"
#include "platform/KnownFolders.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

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

// mkdtemp makes the folder with mode 0700 and a name nobody could have taken.
QString MakePrivateFolder()
{
    QByteArray pattern = QFile::encodeName(Platform::KnownFolderPath(Platform::TKnownFolder::Temp)
                                           + QStringLiteral("/larkspan-update-XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error(std::string("Could not make a folder for the download: ") + std::strerror(errno));
    }
    return QFile::decodeName(pattern);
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

TDownloadThread::TDownloadThread(QString sourceUrl, Tamb::THttpsOptions options, QString sha256)
    : m_sourceUrl(std::move(sourceUrl)), m_options(std::move(options)), m_sha256(std::move(sha256)),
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
    if (!Tamb::DownloadFile(m_sourceUrl, m_destPath, &group, m_options, &reason)) {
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
    ::unlink(QFile::encodeName(m_destPath).constData());
    ::rmdir(QFile::encodeName(m_folder).constData());
}

} // namespace Larkspan
