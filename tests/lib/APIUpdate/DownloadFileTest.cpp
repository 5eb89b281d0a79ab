#include "Tamb/Internet/DownloadFile.h"

#include "QStringPrinter.h"
#include "TestEnvironment.h"
#include "UpdatePeers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace Tamb;
using LarkspanTest::TestCertificates;
using LarkspanTest::TOpenSslServer;
using LarkspanTest::TUpdateService;

namespace {

class DownloadFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(TestCertificates().CaFile.isEmpty()) << "openssl could not make the test certificates";
        ASSERT_TRUE(m_service.Started()) << "the update service did not start";
        ASSERT_TRUE(m_folder.isValid());
        m_options.CaFile = TestCertificates().CaFile;
    }

    QString Target() const { return m_folder.filePath(QStringLiteral("installer")); }

    bool Download(const QString& url, THTTPDownloadWorkGroup* progress = nullptr)
    {
        m_reason.clear();
        return DownloadFile(url, Target(), progress, m_options, &m_reason);
    }

    // Nothing of a failed download is left in the folder.
    void ExpectNothingLeft() const
    {
        EXPECT_TRUE(QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
    }

    TUpdateService m_service;
    QTemporaryDir m_folder;
    THttpsOptions m_options;
    QString m_reason;
};

TEST_F(DownloadFileTest, WritesAnnouncedFileExactlyForTheOwnerOnlyAndReportsProgress)
{
    THTTPDownloadWorkGroup progress;
    qint64 lastDone = -1;
    qint64 lastTotal = -1;
    int calls = 0;
    progress.P = [&](bool&, qint64 done, qint64 total) {
        ++calls;
        lastDone = done;
        lastTotal = total;
    };
    ASSERT_TRUE(Download(m_service.Url(QStringLiteral("/file/300000")), &progress)) << m_reason.toStdString();
    QFile file(Target());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), TUpdateService::Payload(300000));
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::ExeOwner
                                    | QFileDevice::ExeGroup | QFileDevice::ExeOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_GT(calls, 0);
    EXPECT_EQ(lastDone, 300000);
    EXPECT_EQ(lastTotal, 300000);
    EXPECT_EQ(progress.FTotal, 300000);
}

TEST_F(DownloadFileTest, AFileWithoutAnnouncedLengthKeepsTheTotalAtZero)
{
    THTTPDownloadWorkGroup progress;
    qint64 maxTotal = 0;
    progress.P = [&](bool&, qint64, qint64 total) { maxTotal = std::max(maxTotal, total); };
    ASSERT_TRUE(Download(m_service.Url(QStringLiteral("/unsized/70000")), &progress)) << m_reason.toStdString();
    EXPECT_EQ(QFileInfo(Target()).size(), 70000);
    EXPECT_EQ(maxTotal, 0);
    EXPECT_EQ(progress.FTotal, 0);
}

TEST_F(DownloadFileTest, FollowsRedirectsWithinHttps)
{
    const QString target = m_service.Url(QStringLiteral("/file/1000"));
    ASSERT_TRUE(Download(m_service.Url(QStringLiteral("/redirect?to=") + QString::fromLatin1(QUrl::toPercentEncoding(target)))))
        << m_reason.toStdString();
    EXPECT_EQ(QFileInfo(Target()).size(), 1000);
}

struct TFailCase {
    const char* name;
    const char* path; // on the service; "%1" is its port
    const char* reason;
};

class DownloadFileFailures : public DownloadFileTest, public ::testing::WithParamInterface<TFailCase> {};

TEST_P(DownloadFileFailures, LeaveNoFile)
{
    const TFailCase& c = GetParam();
    QString path = QString::fromLatin1(c.path);
    if (path.contains(QStringLiteral("%1"))) {
        path = path.arg(m_service.Port());
    }
    EXPECT_FALSE(Download(m_service.Url(path)));
    EXPECT_TRUE(m_reason.contains(QString::fromLatin1(c.reason), Qt::CaseInsensitive)) << m_reason.toStdString();
    ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DownloadFileFailures,
    ::testing::Values(TFailCase{"CutShort", "/short/100000/50000", "transfer"},
                      TFailCase{"NotFound", "/status/404", "HTTP error 404"},
                      TFailCase{"ServerError", "/status/500", "HTTP error 500"},
                      TFailCase{"Empty", "/file/0", "empty"},
                      TFailCase{"RedirectToHttp", "/redirect?to=http%3A%2F%2F127.0.0.1%3A%1%2Ffile%2F10", "http"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadFileTest, ARedirectToAnotherSchemeFetchesNothingThere)
{
    EXPECT_FALSE(Download(m_service.Url(QStringLiteral("/redirect?to=http%3A%2F%2F127.0.0.1%3A%1%2Ffile%2F10")
                                            .arg(m_service.Port()))));
    ASSERT_EQ(m_service.Requests().size(), 1); // the redirect only
    ExpectNothingLeft();
}

TEST_F(DownloadFileTest, OnlyHttpsAddressesAreFetched)
{
    for (const QString& url : {QStringLiteral("http://127.0.0.1:%1/file/10").arg(m_service.Port()),
                               QStringLiteral("file:///etc/passwd"), QString()}) {
        EXPECT_FALSE(Download(url)) << url.toStdString();
        EXPECT_TRUE(m_reason.startsWith(QStringLiteral("Only https addresses are accepted"))) << m_reason.toStdString();
    }
    EXPECT_TRUE(m_service.Requests().isEmpty());
    ExpectNothingLeft();
}

TEST_F(DownloadFileTest, CancelAbandonsTheTransferAndDeletesThePartialFile)
{
    THTTPDownloadWorkGroup progress;
    progress.P = [](bool& cancel, qint64 done, qint64) {
        if (done > 0) {
            cancel = true;
        }
    };
    EXPECT_FALSE(Download(m_service.Url(QStringLiteral("/slow/4000000")), &progress));
    EXPECT_TRUE(progress.FCancel);
    EXPECT_EQ(m_reason, QStringLiteral("The download was cancelled."));
    ExpectNothingLeft();
}

TEST_F(DownloadFileTest, NeverWritesThroughAnExistingFileOrLink)
{
    QTemporaryDir victimFolder;
    const QString victim = victimFolder.filePath(QStringLiteral("victim"));
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    ASSERT_TRUE(QFile::link(victim, Target()));
    EXPECT_FALSE(Download(m_service.Url(QStringLiteral("/file/1000"))));
    EXPECT_TRUE(m_reason.contains(QStringLiteral("Could not create")));
    EXPECT_TRUE(QFileInfo(Target()).isSymLink());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));
    EXPECT_TRUE(m_service.Requests().isEmpty());
}

TEST_F(DownloadFileTest, AFullDiskFailsAndLeavesNothing)
{
    // A file size limit makes writes fail the way a full disk does.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool downloaded = Download(m_service.Url(QStringLiteral("/file/300000")));
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(downloaded);
    EXPECT_TRUE(m_reason.startsWith(QStringLiteral("Could not write the file"))) << m_reason.toStdString();
    ExpectNothingLeft();
}

TEST_F(DownloadFileTest, RefusesServersThatCannotProveWhoTheyAre)
{
    const auto& certs = TestCertificates();
    for (const auto& [cert, key] : {std::pair{certs.SelfCert, certs.SelfKey}, std::pair{certs.OtherCert, certs.OtherKey}}) {
        TOpenSslServer server(cert, key);
        ASSERT_TRUE(server.Started());
        EXPECT_FALSE(Download(server.Url(QStringLiteral("/"))));
        EXPECT_TRUE(m_reason.contains(QStringLiteral("SSL"), Qt::CaseInsensitive)) << m_reason.toStdString();
        ExpectNothingLeft();
    }
}

TEST_F(DownloadFileTest, ALargeInstallerFromNginxArrivesWhole)
{
    QTemporaryDir root;
    constexpr qint64 kSize = 64 * 1024 * 1024;
    QFile served(root.filePath(QStringLiteral("installer.exe")));
    ASSERT_TRUE(served.open(QIODevice::WriteOnly));
    for (int i = 0; i < kSize / (1024 * 1024); ++i) {
        served.write(TUpdateService::Payload(1024 * 1024));
    }
    served.close();
    LarkspanTest::TNginxServer nginx(root.path(), TestCertificates().ServerCert, TestCertificates().ServerKey);
    ASSERT_TRUE(nginx.Started()) << "nginx did not start";
    THTTPDownloadWorkGroup progress;
    int reports = 0;
    progress.P = [&reports](bool&, qint64, qint64) { ++reports; };
    ASSERT_TRUE(Download(nginx.Url(QStringLiteral("/installer.exe")), &progress)) << m_reason.toStdString();
    EXPECT_EQ(progress.FTotal, kSize);
    EXPECT_GT(reports, 1);
    QFile got(Target());
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    ASSERT_TRUE(served.open(QIODevice::ReadOnly));
    while (!served.atEnd()) {
        ASSERT_EQ(got.read(1024 * 1024), served.read(1024 * 1024));
    }
    EXPECT_TRUE(got.atEnd());
}

// HTTP/1.1 ends the body at the announced length; what a server sends beyond
// it belongs to no answer and never reaches the file.
TEST_F(DownloadFileTest, MoreThanTheAnnouncedLengthIsNeverWritten)
{
    ASSERT_TRUE(Download(m_service.Url(QStringLiteral("/long/1000/5000")))) << m_reason.toStdString();
    QFile file(Target());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), TUpdateService::Payload(1000));
}

} // namespace
