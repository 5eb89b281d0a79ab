/*
 * Downloads from local HTTPS servers into a temporary folder and checks the file, the progress
 * reports and the reason text of each refusal. The tests share a fixture whose Download helper
 * passes the target path, the TLS options and the limits to DownloadFile and keeps the reason.
 * Failure tests then check that the folder is empty, and those about early refusals also that the
 * service saw no request. Tables of cases cover failed transfers and size limits. The last part
 * tests the private file and folder helpers directly.
 */
#include "Tamb/Internet/DownloadFile.h"
#include "platform/PrivateFile.h"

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
        // A failed ASSERT in SetUp makes the test framework skip the test body, so a missing
        // openssl or a dead service shows up as that and not as a failed download.
        ASSERT_FALSE(TestCertificates().CaFile.isEmpty()) << "openssl could not make the test certificates";
        ASSERT_TRUE(m_service.Started()) << "the update service did not start";
        ASSERT_TRUE(m_folder.isValid());
        // The downloader is told to accept the test authority. Servers with the SelfCert or
        // OtherCert certificates are still refused under this same setting.
        m_options.CaFile = TestCertificates().CaFile;
    }

    // The name is only computed, never created: DownloadFile refuses a target that already exists.
    QString Target() const { return m_folder.filePath(QStringLiteral("installer")); }

    bool Download(const QString& url, THTTPDownloadWorkGroup* progress = nullptr, const TDownloadLimits& limits = {})
    {
        // Some tests download several times in a loop. Clearing first keeps an old reason from
        // satisfying the check on a later call.
        m_reason.clear();
        return DownloadFile(url, Target(), progress, m_options, &m_reason, limits);
    }

    // Nothing of a failed download is left in the folder.
    void ExpectNothingLeft() const
    {
        // The System flag makes the listing include broken links and special files, which Qt
        // otherwise leaves out.
        EXPECT_TRUE(QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
    }

    // The test framework builds a new fixture for each test, so the request list and the folder
    // both start empty.
    TUpdateService m_service;
    QTemporaryDir m_folder;
    THttpsOptions m_options;
    QString m_reason;
};

TEST_F(DownloadFileTest, WritesAnnouncedFileExactlyForTheOwnerOnlyAndReportsProgress)
{
    THTTPDownloadWorkGroup progress;
    // No real report carries -1, so a callback that never ran can't pass for one that reported
    // zero.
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
    // The mask keeps only the bits that must be off, so an empty result means none of them is set.
    // The owner's read and write bits are left out of it.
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
    // Keeps the highest total seen, so a total that was nonzero only for a moment would still be
    // noticed.
    progress.P = [&](bool&, qint64, qint64 total) { maxTotal = std::max(maxTotal, total); };
    ASSERT_TRUE(Download(m_service.Url(QStringLiteral("/unsized/70000")), &progress)) << m_reason.toStdString();
    EXPECT_EQ(QFileInfo(Target()).size(), 70000);
    EXPECT_EQ(maxTotal, 0);
    EXPECT_EQ(progress.FTotal, 0);
}

TEST_F(DownloadFileTest, FollowsRedirectsWithinHttps)
{
    const QString target = m_service.Url(QStringLiteral("/file/1000"));
    // The target is percent-encoded so that its colons and slashes travel as one query value.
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
    // QString::arg replaces the lowest-numbered marker, here %1. The %2 and %3 inside %2F and %3A
    // therefore stay as they are and still decode to a slash and a colon. Paths without a marker
    // skip the call, since arg warns when it finds nothing to replace.
    if (path.contains(QStringLiteral("%1"))) {
        path = path.arg(m_service.Port());
    }
    EXPECT_FALSE(Download(m_service.Url(path)));
    EXPECT_TRUE(m_reason.contains(QString::fromLatin1(c.reason), Qt::CaseInsensitive)) << m_reason.toStdString();
    ExpectNothingLeft();
}

// An empty body counts as a failure even though the request itself succeeds. Each reason is only a
// fragment to look for, without regard to case.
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
    // The empty address must get the same refusal as a wrong scheme, and the http one names the
    // port of the running service.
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
        // Waits for the first body bytes, so the cancel interrupts a transfer under way and not
        // one that has yet to begin.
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
    // Opening the target in the ordinary way would follow this link and overwrite the victim.
    ASSERT_TRUE(QFile::link(victim, Target()));
    EXPECT_FALSE(Download(m_service.Url(QStringLiteral("/file/1000"))));
    EXPECT_TRUE(m_reason.contains(QStringLiteral("Could not create")));
    // The link must survive too: cleaning up after a failure may not remove something the download
    // did not create.
    EXPECT_TRUE(QFileInfo(Target()).isSymLink());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));
    EXPECT_TRUE(m_service.Requests().isEmpty());
}

TEST_F(DownloadFileTest, AFullDiskFailsAndLeavesNothing)
{
    // A file size limit makes writes fail the way a full disk does.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the
    // process. The 300000-byte body runs into the limit at 100000.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Starting from a copy leaves the hard limit alone. Lowering that as well would keep an
    // unprivileged process from raising the soft limit again.
    rlimit small = old;
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool downloaded = Download(m_service.Url(QStringLiteral("/file/300000")));
    // The limit holds for the whole process, so it is lifted before any check can write output or
    // leave the test. Later tests write far larger files.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(downloaded);
    EXPECT_TRUE(m_reason.startsWith(QStringLiteral("Could not write the file"))) << m_reason.toStdString();
    ExpectNothingLeft();
}

TEST_F(DownloadFileTest, RefusesServersThatCannotProveWhoTheyAre)
{
    const auto& certs = TestCertificates();
    // Each certificate needs a server of its own, and both must fail in the TLS step with nothing
    // written.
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
    // 64 rounds of 1 MiB, so the payload is never held in memory as a whole.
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
    // Compares block by block and stops at the first difference. The loop follows the served file,
    // so only the atEnd check after it would notice extra bytes in the download.
    while (!served.atEnd()) {
        ASSERT_EQ(got.read(1024 * 1024), served.read(1024 * 1024));
    }
    EXPECT_TRUE(got.atEnd());
}

struct TLimitCase {
    const char* name;
    const char* path;
    qint64 expectedSize; // -1: none given
    qint64 maxBytes;
    const char* reason; // empty: the download succeeds
};

class DownloadFileLimits : public DownloadFileTest, public ::testing::WithParamInterface<TLimitCase> {};

TEST_P(DownloadFileLimits, HoldTheSizeToWhatWasPromised)
{
    const TLimitCase& c = GetParam();
    TDownloadLimits limits;
    limits.ExpectedSize = c.expectedSize;
    limits.MaxBytes = c.maxBytes;
    const bool downloaded = Download(m_service.Url(QString::fromLatin1(c.path)), nullptr, limits);
    // An empty reason marks a row that must succeed.
    if (*c.reason == 0) {
        ASSERT_TRUE(downloaded) << m_reason.toStdString();
        // With -1 there is no size to hold the file to, so the comparison is with itself and the
        // row tests only that the download succeeded.
        EXPECT_EQ(QFileInfo(Target()).size(), c.expectedSize >= 0 ? c.expectedSize : QFileInfo(Target()).size());
        return;
    }
    EXPECT_FALSE(downloaded);
    EXPECT_TRUE(m_reason.contains(QString::fromLatin1(c.reason), Qt::CaseInsensitive)) << m_reason.toStdString();
    ExpectNothingLeft();
}

constexpr qint64 kDefaultCap = TDownloadLimits::kDefaultMaxBytes;

// AnnouncedBeyondTheSize breaks both limits at once, and its reason must speak of the expected
// size and not of the cap. LessThanTheSize shows the other direction: a complete answer of 4000
// bytes still fails when 5000 were promised.
INSTANTIATE_TEST_SUITE_P(
    Limits, DownloadFileLimits,
    ::testing::Values(TLimitCase{"SizeMatches", "/file/5000", 5000, kDefaultCap, ""},
                      TLimitCase{"MoreThanTheSize", "/file/6000", 5000, kDefaultCap, "more than the 5000 bytes"},
                      TLimitCase{"LessThanTheSize", "/file/4000", 5000, kDefaultCap, "after 4000 of 5000"},
                      TLimitCase{"UnsizedMoreThanTheSize", "/unsized/600000", 5000, kDefaultCap, "more than the 5000"},
                      TLimitCase{"UnsizedWithinTheCap", "/unsized/70000", -1, 100000, ""},
                      TLimitCase{"UnsizedBeyondTheCap", "/unsized/300000", -1, 100000, "larger than"},
                      // An absurd announced length ends the transfer before anything is written.
                      TLimitCase{"AnnouncedBeyondTheCap", "/long/1000000000000000/10", -1, kDefaultCap, "larger than 512 MB"},
                      TLimitCase{"AnnouncedBeyondTheSize", "/long/1000000000000000/10", 5000, kDefaultCap, "more than"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadFileTest, TooLittleFreeSpaceBeforehandAsksTheServerNothing)
{
    const qint64 free = Platform::FreeSpace(m_folder.path());
    ASSERT_GT(free, 0);
    TDownloadLimits limits;
    // Asks for 1 GiB more than there is, so the shortage remains even if other programs free some
    // space in the meantime.
    limits.KeepFree = free + 1024LL * 1024 * 1024;
    EXPECT_FALSE(Download(m_service.Url(QStringLiteral("/file/1000")), nullptr, limits));
    EXPECT_TRUE(m_reason.startsWith(QStringLiteral("Not enough free space"))) << m_reason.toStdString();
    EXPECT_TRUE(m_service.Requests().isEmpty());
    ExpectNothingLeft();
}

TEST_F(DownloadFileTest, FreeSpaceRunningOutWhileWritingEndsTheDownload)
{
    // Room for 2 MB more than the reserve; the body has no announced length,
    // so only the checks while writing can see the disk fill.
    const qint64 free = Platform::FreeSpace(m_folder.path());
    // Keeps the reserve computed below well above zero.
    ASSERT_GT(free, 8LL * 1024 * 1024);
    TDownloadLimits limits;
    // The check beforehand passes, as 2 MiB are to spare. The body of 30000000 bytes exceeds that
    // by about 28 million, enough to absorb small changes in free space made by others.
    limits.KeepFree = free - 2LL * 1024 * 1024;
    EXPECT_FALSE(Download(m_service.Url(QStringLiteral("/unsized/30000000")), nullptr, limits));
    EXPECT_TRUE(m_reason.startsWith(QStringLiteral("Not enough free space"))) << m_reason.toStdString();
    ExpectNothingLeft();
}

TEST_F(DownloadFileTest, AStalledTransferEndsAfterTheStallTime)
{
    // Shortens the wait for this test only, since the options belong to the fixture.
    m_options.StallTimeout = std::chrono::seconds(2);
    EXPECT_FALSE(Download(m_service.Url(QStringLiteral("/stall/100000/1000"))));
    EXPECT_TRUE(m_reason.contains(QStringLiteral("too slow"), Qt::CaseInsensitive)) << m_reason.toStdString();
    ExpectNothingLeft();
}

TEST(PrivateFile, IsTheOwnersOnlyAndGoneUnlessKept)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("file"));
    {
        Platform::TPrivateFile file(path);
        ASSERT_TRUE(file.IsOpen()) << file.Error().toStdString();
        EXPECT_TRUE(file.Write("abc", 3));
        EXPECT_GT(file.FreeSpace(), 0);
        // In Qt's permission flags each hex digit is one class of user, and the last two are group
        // and others. The mask 0x0077 thus covers read, write and execute for both.
        EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, QFileDevice::Permissions());
    }
    // The object went out of scope without Keep, so its destructor removed the file.
    EXPECT_FALSE(QFileInfo::exists(path));
    {
        Platform::TPrivateFile file(path);
        ASSERT_TRUE(file.Write("abcd", 4));
        ASSERT_TRUE(file.Keep());
        // Opened while the first object is still alive. Both destructors run at the end of this
        // block, and neither may delete the kept file.
        Platform::TPrivateFile again(path); // never onto an existing file
        EXPECT_FALSE(again.IsOpen());
        EXPECT_TRUE(again.Error().startsWith(QStringLiteral("Could not create")));
    }
    EXPECT_EQ(QFileInfo(path).size(), 4); // the refused second one removed nothing
    QString error;
    const QString made = Platform::MakePrivateFolder(folder.path(), QStringLiteral("p-"), &error);
    ASSERT_FALSE(made.isEmpty()) << error.toStdString();
    EXPECT_TRUE(QFileInfo(made).fileName().startsWith(QStringLiteral("p-")));
    EXPECT_EQ(QFileInfo(made).permissions() & 0x0077, QFileDevice::Permissions());
    // The parent must exist already: the call doesn't create it, but returns an empty path and
    // fills in the error.
    EXPECT_TRUE(Platform::MakePrivateFolder(folder.filePath(QStringLiteral("missing")), {}, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

// HTTP/1.1 ends the body at the announced length; what a server sends beyond
// it belongs to no answer and never reaches the file.
TEST_F(DownloadFileTest, MoreThanTheAnnouncedLengthIsNeverWritten)
{
    // This succeeds, unlike the MoreThanTheSize case, because the caller gave no expected size and
    // the body ends at the announced 1000 bytes.
    ASSERT_TRUE(Download(m_service.Url(QStringLiteral("/long/1000/5000")))) << m_reason.toStdString();
    QFile file(Target());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), TUpdateService::Payload(1000));
}

} // namespace
