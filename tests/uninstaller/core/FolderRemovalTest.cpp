#include "uninstaller/FolderRemoval.h"

#include "FakeInstallation.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Uninstaller::TFolderRemoval;

namespace {

TEST(FolderRemoval, RefusesPathsWhoseRemovalWouldHarmTheSystemOrTheHome)
{
    const QString home = QDir::homePath();
    const QStringList refused = {
        QString(),           QStringLiteral("   "),     QStringLiteral("Larkspan"), QStringLiteral("./x"),
        QStringLiteral("/"), QStringLiteral("//"),      QStringLiteral("/usr"),     QStringLiteral("/usr/"),
        QStringLiteral("/usr/local"), QStringLiteral("/usr/bin"), QStringLiteral("/etc"), QStringLiteral("/etc/ssh"),
        QStringLiteral("/bin"), QStringLiteral("/var"),  QStringLiteral("/var/lib"), QStringLiteral("/home"),
        QStringLiteral("/home/someone"), QStringLiteral("/opt"), QStringLiteral("/tmp"), QStringLiteral("/usr/local/.."),
        home,                home + QStringLiteral("/"), home + QStringLiteral("/.config"),
        home + QStringLiteral("/Desktop"), QFileInfo(home).absolutePath(),
    };
    for (const QString& path : refused) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(TFolderRemoval::RefusalReason(path).isEmpty());
        EXPECT_EQ(TFolderRemoval::DeleteFolderTree(path), TFolderRemoval::TResult::Refused);
    }
    const QStringList allowed = {
        QStringLiteral("/opt/Larkspan"),
        QStringLiteral("/usr/local/lib/Larkspan"),
        home + QStringLiteral("/.local/share/Larkspan"),
        home + QStringLiteral("/.config/Tamberlo Software/Larkspan"),
        QStringLiteral("/tmp/Larkspan"),
    };
    for (const QString& path : allowed) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(TFolderRemoval::RefusalReason(path).isEmpty()) << TFolderRemoval::RefusalReason(path).toStdString();
    }
}

TEST(FolderRemoval, APathThatLeadsThroughALinkIntoASystemFolderIsRefused)
{
    QTemporaryDir root(LarkspanTest::IsolatedRoot() + QStringLiteral("/rm-XXXXXX"));
    const QString link = root.filePath(QStringLiteral("usr-link"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr"), link));
    EXPECT_FALSE(TFolderRemoval::RefusalReason(link + QStringLiteral("/local")).isEmpty());
    // The link itself may go: only the link is removed.
    EXPECT_TRUE(TFolderRemoval::RefusalReason(link).isEmpty());
    EXPECT_EQ(TFolderRemoval::DeleteFolderTree(link), TFolderRemoval::TResult::Removed);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(QStringLiteral("/usr/bin")).isDir());
}

TEST(FolderRemoval, DeletesEverythingInsideButNeverFollowsLinks)
{
    QTemporaryDir root(LarkspanTest::IsolatedRoot() + QStringLiteral("/rm-XXXXXX"));
    const QString folder = root.filePath(QStringLiteral("Larkspan"));
    const QString outside = root.filePath(QStringLiteral("outside"));
    UninstallerTest::WriteFile(outside + QStringLiteral("/keep.txt"));
    UninstallerTest::WriteFile(folder + QStringLiteral("/a/b/c.txt"));
    UninstallerTest::WriteFile(folder + QStringLiteral("/.hidden"));
    UninstallerTest::WriteFile(folder + QStringLiteral("/readonly/file.txt"));
    QFile::setPermissions(folder + QStringLiteral("/readonly/file.txt"), QFile::ReadOwner);
    QFile::setPermissions(folder + QStringLiteral("/readonly"), QFile::ReadOwner | QFile::ExeOwner);
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/a/to-outside")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/keep.txt"), folder + QStringLiteral("/file-link")));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("missing")), folder + QStringLiteral("/dangling")));

    EXPECT_EQ(TFolderRemoval::DeleteFolderTree(folder), TFolderRemoval::TResult::Removed);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/keep.txt")));
}

TEST(FolderRemoval, AMissingFolderIsReported)
{
    QTemporaryDir root(LarkspanTest::IsolatedRoot() + QStringLiteral("/rm-XXXXXX"));
    QString error;
    EXPECT_EQ(TFolderRemoval::DeleteFolderTree(root.filePath(QStringLiteral("none")), &error),
              TFolderRemoval::TResult::NotAFolder);
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
