/*
 * Exercises a function that replaces a whole file in one step, on real files in a temporary
 * folder. Each test prepares a target, calls the function, then looks at the content and usually
 * at the folder listing, where a leftover temporary file would appear. The targets are new and
 * existing files, links, a folder and a path whose parent does not exist.
 */
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestFiles.h"

namespace {

using LarkspanTest::ReadFileBytes;
using LarkspanTest::WriteFileBytes;

class AtomicFile : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each one starts with an empty folder,
    // which is removed with its contents afterwards.
    QTemporaryDir m_dir;

    QString PathOf(const QString& name) const { return m_dir.filePath(name); }

    // Every entry of the folder, hidden ones included.
    QStringList Entries(const QString& folder = {}) const
    {
        return QDir(folder.isEmpty() ? m_dir.path() : folder)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
};

TEST_F(AtomicFile, WritesNewFilesAndReplacesOldOnesWithoutLeftovers)
{
    const QString path = PathOf("status.ini");
    QString error;
    // All six writes go to the same path, so the first creates the file and the other five replace
    // it. The content goes from five bytes to none and then to 300000, with and without sync.
    for (const QByteArray& content : {QByteArray("first"), QByteArray(), QByteArray(300000, 'x')}) {
        for (const bool sync : {true, false}) {
            ASSERT_TRUE(Platform::WriteFileAtomically(path, content, sync, &error)) << error.toStdString();
            EXPECT_EQ(ReadFileBytes(path), content);
            EXPECT_EQ(Entries(), QStringList{"status.ini"});
        }
    }
}

TEST_F(AtomicFile, ReplacedFileKeepsItsPermissions)
{
    const QString path = PathOf("private.ini");
    ASSERT_TRUE(WriteFileBytes(path, "old"));
    // Owner access alone is the telling case: a replacement created with usual default permissions
    // would open the file to others.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(Platform::WriteFileAtomically(path, "new"));
    const QFile::Permissions permissions = QFile::permissions(path);
    EXPECT_TRUE(permissions.testFlags(QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_FALSE(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    EXPECT_EQ(ReadFileBytes(path), QByteArray("new"));
}

TEST_F(AtomicFile, ALinkIsReplacedAndWhatItPointsAtStaysIntact)
{
    ASSERT_TRUE(QDir().mkpath(PathOf("victim")));
    const QString victim = PathOf("victim/keep.txt");
    ASSERT_TRUE(WriteFileBytes(victim, "keep me"));
    const QString link = PathOf("form.ini");
    ASSERT_TRUE(QFile::link(victim, link));
    const QString dangling = PathOf("dangling.ini");
    // The target does not exist, so writing through this link would create not-there.txt; the
    // listing of the victim folder below rules that out.
    ASSERT_TRUE(QFile::link(PathOf("victim/not-there.txt"), dangling));

    ASSERT_TRUE(Platform::WriteFileAtomically(link, "placement"));
    ASSERT_TRUE(Platform::WriteFileAtomically(dangling, "other"));
    EXPECT_EQ(ReadFileBytes(victim), QByteArray("keep me"));
    EXPECT_EQ(Entries(PathOf("victim")), QStringList{"keep.txt"});
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(ReadFileBytes(link), QByteArray("placement"));
    EXPECT_EQ(ReadFileBytes(dangling), QByteArray("other"));
}

TEST_F(AtomicFile, FailureLeavesEverythingAsItWasAndSaysWhy)
{
    const QString folder = PathOf("config.ini");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Content inside the folder lets the test see that the failed write neither removed nor
    // emptied it.
    ASSERT_TRUE(WriteFileBytes(folder + QStringLiteral("/inside"), "inside"));
    QString error;
    EXPECT_FALSE(Platform::WriteFileAtomically(folder, "x", true, &error));
    EXPECT_TRUE(error.contains(folder)) << error.toStdString();
    EXPECT_EQ(ReadFileBytes(folder + QStringLiteral("/inside")), QByteArray("inside"));

    // Cleared so that the message of the first failure cannot satisfy the next check.
    error.clear();
    EXPECT_FALSE(Platform::WriteFileAtomically(PathOf("missing/x.ini"), "x", true, &error));
    EXPECT_FALSE(error.isEmpty());
    // Neither a temporary file nor the missing parent folder may have been created.
    EXPECT_EQ(Entries(), QStringList{"config.ini"});
}

} // namespace
